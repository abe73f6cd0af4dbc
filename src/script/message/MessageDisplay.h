// The pictures of the message windows and their drawing each frame: fades, frames, the text revealed cell
// by cell, the name plate, the click-wait icon and the face picture.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "graphics/DirectDrawSurface.h"
#include "script/message/MessageRenderer.h"
#include "script/message/MessageWindowRecord.h"
#include "script/message/NamePlates.h"

// How window 0's built-in frame is made from "win.BMP" (settings record offsets 4..7).
struct FrameLook {
  TextColour tint{119, 119, 119};  // replaces pure magenta
  uint8_t alpha = 153;             // replaces alpha 93
};

// What the windows' drawing reads from the interpreter and the settings each frame.
struct WindowsFrameState {
  bool windowHidden = false;  // the player has hidden the windows
  bool clickWait = false;
  bool skipping = false;
  int textSpeed = 6;        // 0..9 (settings offset 88)
  int opacityPercent = 60;  // 0..100 (settings offset 416)
  // The face picture, drawn with its bottom at y = 600; null for none.
  CDirectDrawSurface* face = nullptr;
};

// ---- Steps of the drawing, on their own for the interpreter and the tests ----

inline constexpr int kFadeStepPerFrame = 80;
inline constexpr int kRevealShown = 10;

// One frame of a window's fade: the step drops by 80, not below 0.
void StepFade(WindowSettings& settings);
// The window's opacity this frame: percent of 255, times the fade's progress while it fades.
int WindowOpacity(const WindowSettings& settings, bool windowHidden, int opacityPercent);
// How far a fading window (and its name plate and face) is drawn: 255 - step while it fades in, step while
// it fades out; 255 when it does not fade.
int FadeLevel(const WindowSettings& settings, bool windowHidden);
// Starts revealing `count` more cells (step 1); with `all` every hidden cell is shown at once (step 10).
// Line breaks cost nothing. True when this revealed the page's last cell.
bool RevealCells(MessageWindowRecord& record, int count, bool all);
// The player's hide/show: windowHidden flips and every window that is not hidden starts a fade. Returns the
// new windowHidden; the caller hides or shows the system buttons.
bool ToggleWindowHidden(int32_t& windowHidden, std::span<MessageWindowRecord> windows);
// Window 0's frame from "win.BMP": pure magenta becomes the tint, pure green is left out (transparent),
// alpha 93 becomes the frame alpha. False when the source has no pixels or the frame cannot be made.
bool MakeWindowFrame(CDirectDrawSurface& source, CDirectDrawSurface& frame, const FrameLook& look);
// The click-wait icon's frame for a counter value 0..149: an 18-step animation, then a pause.
int ClickWaitIconFrame(int counter);

class CMessageDisplay {
 public:
  static constexpr int kWindowCount = 3;
  static constexpr int kTextWidth = 1024;
  static constexpr int kTextHeight = 768;
  static constexpr int kNameWidth = 640;
  static constexpr int kNameHeight = 36;
  static constexpr int kNameX = 40;
  static constexpr int kNameY = 544;
  static constexpr int kIconX = 936;
  static constexpr int kIconY = 688;
  static constexpr int kIconFrameWidth = 48;
  static constexpr int kIconFrameHeight = 40;
  static constexpr int kIconCounterPeriod = 150;
  static constexpr int kFaceBottom = 600;
  static constexpr const char* kFramePicture = "win.BMP";
  static constexpr const char* kClickWaitPicture = "icon.bmp";

  // When a game starts: the text surfaces (re)made at 1024 x 768 and the name surface at 640 x 36, all
  // transparent; window 0's frame made from "win.BMP"; the name plates and the click-wait icon read.
  // Every picture or table that is missing is reported and left out.
  void StartGame(const FrameLook& look);
  // Releases every picture.
  void EndGame();
  // WinImage: the window's frame picture is released and `file` read into it; false when it cannot be
  // (the caller reports it, at the command).
  bool SetFramePicture(int window, const char* file);
  // The frame of window 0 made again from "win.BMP" with a new look (the config screen's tint and opacity).
  void RebuildBuiltInFrame(const FrameLook& look);

  CDirectDrawSurface& Frame(int window) { return m_frame[Index(window)]; }
  CDirectDrawSurface& TextSurface(int window) { return m_text[Index(window)]; }
  CDirectDrawSurface& NameSurface() { return m_name; }
  CNamePlates& Plates() { return m_plates; }
  CDirectDrawSurface& ClickWaitIcon() { return m_icon; }
  // The page geometry of a window with its frame, as the text surface was rendered with it.
  PageGeometry GeometryOf(int window, const WindowSettings& settings);
  // The renderer takes the window's settings with the size of the window's frame picture.
  void ApplyWindowSettings(MessageRenderer& renderer, int window, const WindowSettings& settings);

  // Windows 2, 1, 0 (so that window 0 is on top): fade, frame, the text copied cell by cell from the text
  // surface at each cell's reveal step, then the reveal at the text speed; for window 0 the name plate and
  // the click-wait icon; then the face picture.
  void DrawWindows(CDirectDrawSurface& target, std::span<MessageWindowRecord, kWindowCount> windows,
                   MessageRenderer& renderer, const WindowsFrameState& state) {
    DrawWindows(&target, windows, renderer, state);
  }
  // Without a target nothing is drawn, but the fades and the reveal go on as they would on the screen.
  void DrawWindows(CDirectDrawSurface* target, std::span<MessageWindowRecord, kWindowCount> windows,
                   MessageRenderer& renderer, const WindowsFrameState& state);

  // Called when a window's last cell has been revealed (the auto mode restarts its timer).
  std::function<void()> onPageRevealed;

  int RevealCounter() const { return m_revealCounter; }
  int IconCounter() const { return m_iconCounter; }

 private:
  static int Index(int window) { return window >= 0 && window < kWindowCount ? window : 0; }
  void DrawWindow(CDirectDrawSurface* target, int window, MessageWindowRecord& record, MessageRenderer& renderer,
                  const WindowsFrameState& state, bool revealTick);
  void DrawNamePlate(CDirectDrawSurface& target, const MessageWindowRecord& record, const WindowsFrameState& state);
  void DrawClickWaitIcon(CDirectDrawSurface& target, const MessageWindowRecord& record, const WindowsFrameState& state);

  CDirectDrawSurface m_frame[kWindowCount];
  CDirectDrawSurface m_text[kWindowCount];
  CDirectDrawSurface m_name;
  CDirectDrawSurface m_winBmp;  // the picture window 0's frame is made from
  CDirectDrawSurface m_icon;
  CNamePlates m_plates;
  PagePlacement m_placement;
  int m_revealCounter = 0;
  int m_iconCounter = 0;
};
