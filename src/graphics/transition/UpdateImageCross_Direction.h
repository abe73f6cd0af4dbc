// CUpdateImageCross_Direction: the mask slides in from one side of the screen and out at the other;
// what it has passed shows the new picture, what it has yet to reach the old one.
#pragma once

#include "graphics/AlphaPlane.h"
#include "graphics/transition/UpdateTransition.h"

class CUpdateImageCross_Direction : public CUpdateTransition {
 public:
  // The side the mask comes from.
  enum Direction : int { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
  static constexpr int kPixelsPerStep = 8;

  CUpdateImageCross_Direction() : CUpdateTransition("CUpdateImageCross_Direction") {}
  // `mask` is read where it covers the screen (outside it counts as 0); it must live until the end.
  void Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask, int direction,
             TransitionCaller caller);

  // N: 3 E / 8 steps, E the screen's extent along the direction, so the slide covers 3 E pixels.
  int TotalSteps() const { return m_total; }
  int StepAt(uint32_t elapsed) const;
  const CAlphaPlane& WorkPlane() const { return m_work; }

 protected:
  void Step() override;
  void ReleasePlanes() override { m_work.Destroy(); }

 private:
  void PlaceMask(int step);

  const CAlphaPlane* m_mask = nullptr;
  int m_direction = kLeft;
  CAlphaPlane m_work;
  StepTiming m_timing;
  int m_total = 1;
};
