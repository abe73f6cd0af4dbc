// The message display task: each frame, over the composed image objects, the eye animations, the zoom
// windows, the message windows, the open choice and the zap bar, in that order.
#pragma once

#include <functional>

#include "core/Task.h"

class CDirectDrawSurface;

class CDrawMessage final : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kOverlay;  // 0x90000000
  using Part = std::function<void(CDirectDrawSurface& target)>;

  CDrawMessage();

  // Where the parts draw (the presentation's back buffer); null draws nothing.
  void SetTarget(CDirectDrawSurface* target) { m_target = target; }
  CDirectDrawSurface* Target() const { return m_target; }

  // The parts, each set by the family that owns what it draws; an empty part is left out. The zoom
  // windows, the choice and the zap bar are set by their families once those exist.
  Part eyeAnimations;
  Part zoomWindows;
  // The windows run without a target too (null), so that fades and the reveal go on.
  std::function<void(CDirectDrawSurface* target)> windows;
  Part choice;
  Part zapBar;

  // One frame of drawing (the task's draw pass).
  void DrawFrame();

 private:
  CDirectDrawSurface* m_target = nullptr;
};
