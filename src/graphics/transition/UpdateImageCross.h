// CUpdateImageCross: a soft fade in two halves through a grey mask: the first brings every pixel up to
// its mask value, the second from there to wholly new.
#pragma once

#include "graphics/AlphaPlane.h"
#include "graphics/transition/UpdateTransition.h"

class CUpdateImageCross : public CUpdateTransition {
 public:
  CUpdateImageCross() : CUpdateTransition("CUpdateImageCross") {}
  // `mask` is read where it covers the screen (outside it counts as 0); it must live until the end.
  void Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask, TransitionCaller caller);

  // The position p (0..511) `elapsed` ms after the start.
  int PositionAt(uint32_t elapsed) const;
  const CAlphaPlane& WorkPlane() const { return m_work; }

 protected:
  void Step() override;
  void ReleasePlanes() override { m_work.Destroy(); }

 private:
  const CAlphaPlane* m_mask = nullptr;
  CAlphaPlane m_work;
  StepTiming m_timing;
};
