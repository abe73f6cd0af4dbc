// The backlog screen: four read pages at a time over a dimmed copy of the game screen, scrolled by the
// wheel, Page Up/Down or the scroll bar, a page's voices replayed when it is clicked.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/Mouse.h"
#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"
#include "script/transition/TransitionFamily.h"

class CBacklog;
class CGameMain;
class CTransitions;

// Where a row's voices are played (the sound channels, wired by the application).
class IVoiceReplay {
 public:
  virtual ~IVoiceReplay() = default;
  // Voice k of a row on system channel 4 + k.
  virtual void PlayVoice(int channel, std::string_view file) = 0;
  // Every voice channel (system channels 4..35) stopped.
  virtual void StopVoices() = 0;
};

class CHistory final : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kDefault;  // 0x80000000
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  static constexpr int kRows = 4;
  static constexpr int kRowPitch = 184;
  static constexpr int kFadeMs = 500;
  static constexpr int kFirstVoiceChannel = 4;
  static constexpr int kLastVoiceChannel = 35;
  // The scroll bar: the track, the thumb's travel and size.
  static constexpr int kTrackX = 948;
  static constexpr int kTrackY = 44;
  static constexpr int kTrackHeight = 656;
  static constexpr int kThumbSize = 40;
  static constexpr int kThumbTravel = 616;
  static constexpr int kReturnX = 942, kReturnY = 708, kReturnWidth = 72, kReturnHeight = 32;

  enum Phase : int32_t { kOpening = 0, kOpen = 1, kClosing = 2, kEnded = 3 };

  // One visible row of the text layer.
  struct Row {
    bool shown = false;
    int slot = 0;    // the ring slot it shows
    int y = 0;       // top of its strip of the text layer
    int height = 0;  // the strip's height (the last row's is cut above y = 737)
    bool hasVoices = false;
  };

  CHistory();
  ~CHistory() override;

  // ---- Wiring
  // The frame drawn into and the transition runner of the cross-fades (without one the screen changes
  // at once).
  void SetTarget(CDirectDrawSurface* backBuffer, CTransitions* runner);
  void SetVoiceReplay(IVoiceReplay* replay) { m_replay = replay; }
  // The pointer in logical coordinates (the application's mouse unless a test sets another).
  std::function<MousePoint()> pointer = [] { return GetMousePosition(); };

  // ---- OpenBacklog / CloseBacklog
  // Opens over the game of `game` (its windows' backlog ring): nothing when the ring is empty, the
  // screen is already open or the game-main task is not running (a transition or another screen holds
  // the story). The game-main task leaves the task list until the screen ends.
  [[nodiscard]] bool Open(CGameMain& game);
  void Close();
  // Scrolls to a position (held within 0..maximum) and draws the text layer again.
  void ScrollTo(int position);

  // ---- State
  Phase CurrentPhase() const { return m_phase; }
  int Scroll() const { return m_scroll; }
  int Maximum() const { return m_maximum; }
  const Row& VisibleRow(int i) const { return m_rows[i < 0 || i >= kRows ? 0 : i]; }
  // The thumb's top for the current scroll position.
  int ThumbTop() const;
  CDirectDrawSurface& TextLayer() { return m_text; }

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t DrawPass();
  void PrepareBackdrop();
  void RenderText();
  void DrawScreen(CDirectDrawSurface& target, bool interactive);
  // Scroll by one entry; past the newest the screen closes.
  void Step(int delta);
  void SetScrollFromPointer(int y);
  // Cross-fades the back buffer from `from` to `to`; false when no fade could start.
  bool CrossFade(CDirectDrawSurface& from, CDirectDrawSurface& to, std::function<void()> onEnd);
  void Finish();
  void ReleaseSurfaces();
  static bool Inside(MousePoint p, int x, int y, int w, int h);

  CGameMain* m_game = nullptr;
  CBacklog* m_ring = nullptr;
  CDirectDrawSurface* m_backBuffer = nullptr;
  CTransitions* m_runner = nullptr;
  IVoiceReplay* m_replay = nullptr;
  CTransitionScreen m_presenter;

  Phase m_phase = kEnded;
  bool m_firstFrame = false;
  int32_t m_scroll = 0;
  int32_t m_maximum = 0;
  bool m_clicked = false;
  bool m_pressed = false;
  int32_t m_dragging = 0;
  MousePoint m_pressAt;
  bool m_drawTaskSuspended = false;

  CDirectDrawSurface m_gameScreen;  // the frame as it was when the screen opened
  CDirectDrawSurface m_backdrop;
  CDirectDrawSurface m_text;
  CDirectDrawSurface m_strip;  // one entry, clipped to its own row
  CDirectDrawSurface m_parts;  // "log_parts.BMP"
  CDirectDrawSurface m_frame;  // the screen as drawn, the cross-fades' other picture
  CDirectDrawSurface m_fadeScreen;
  Row m_rows[kRows];
};
