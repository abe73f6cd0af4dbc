// A cross-fade of the whole frame over everything the tasks draw (the story's windows and icons
// included): from the frame as it was before a change (a load) to the first frame drawn after it. The
// story waits while it runs.
#pragma once

#include <cstdint>

#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"

class CGameMain;

class CScreenCrossFade final : public CTask {
 public:
  // Over the dialogs, under the panic cover.
  static constexpr uint32_t kPriority = TaskPriority::kPanic - 1;
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;

  CScreenCrossFade();
  ~CScreenCrossFade() override;

  void SetTarget(CDirectDrawSurface* backBuffer) { m_backBuffer = backBuffer; }
  // Keeps the frame as it is now (or `from`, a picture of the screen's size); the first frame drawn
  // after this call is the one faded to, over `ms`, and the story of `game` waits from then until the
  // end. False (nothing happens) without a frame.
  [[nodiscard]] bool Begin(CGameMain& game, uint32_t ms, CDirectDrawSurface* from = nullptr);
  bool Fading() const { return IsRunning(); }

 private:
  uint32_t Draw();
  void Finish();

  CDirectDrawSurface* m_backBuffer = nullptr;
  CGameMain* m_game = nullptr;
  uint32_t m_duration = 0;
  uint32_t m_start = 0;
  bool m_captured = false;
  CDirectDrawSurface m_old;
  CDirectDrawSurface m_new;
};
