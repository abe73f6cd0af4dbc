// CUpdateImageBlind: each pixel switches hard from the old picture to the new one at its turn in the
// mask's order, bright mask values first.
#pragma once

#include "graphics/AlphaPlane.h"
#include "graphics/transition/UpdateTransition.h"

class CUpdateImageBlind : public CUpdateTransition {
 public:
  CUpdateImageBlind() : CUpdateTransition("CUpdateImageBlind") {}
  // `mask` is read where it covers the screen (outside it counts as 0); it must live until the end.
  void Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask, TransitionCaller caller);

  int LevelAt(uint32_t elapsed) const;
  const CAlphaPlane& WorkPlane() const { return m_work; }

 protected:
  void Step() override;
  void ReleasePlanes() override { m_work.Destroy(); }

 private:
  const CAlphaPlane* m_mask = nullptr;
  CAlphaPlane m_work;
  StepTiming m_timing;
};
