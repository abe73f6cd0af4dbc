// The zoom-window family: ZoomCreate … ZoomFade on the game's zoom windows, their drawing each frame
// over the composed objects, and their part of a save (an int32 count, then one 328-byte record each).
#pragma once

#include "script/CommandFamily.h"
#include "script/zoom/ZoomWindows.h"

class CDirectDrawSurface;
class CGameMain;

class CZoomFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kZoom;

  explicit CZoomFamily(CGameMain& game) : m_game(game) {}

  int Execute(Command command, const ParsedTag& tag) override;
  // 5 windows.
  void StartGame() override { m_windows.Create(CZoomWindows::kInitialCount); }
  void EndGame() override { m_windows.Destroy(); }
  void SaveState(StateWriter& out) const override;
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  // The frame's zoom windows onto `target`, from the image objects' cached composition; then their moves
  // and fades advance. Drawn after the eye animations and before the message windows: the image family's
  // draw pass calls it today, the message layer once it draws the overlays.
  void Draw(CDirectDrawSurface& target);

  CZoomWindows& Windows() { return m_windows; }
  const CZoomWindows& Windows() const { return m_windows; }

 private:
  int Create(const ParsedTag& tag);
  int Init(const ParsedTag& tag);
  int Visible(const ParsedTag& tag);
  int SetRect(const ParsedTag& tag, bool destination);
  int Move(const ParsedTag& tag);
  int Fade(const ParsedTag& tag);
  ZoomWindow* Target(const ParsedTag& tag);

  CGameMain& m_game;
  CZoomWindows m_windows;
};
