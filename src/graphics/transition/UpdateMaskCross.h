// CUpdateMaskCross: a soft threshold wipe along a grey mask (low mask values change first, or high ones
// in reverse), on exactly the 1024 x 768 pixels of the logical screen.
#pragma once

#include "graphics/transition/UpdateTransition.h"

class CAlphaPlane;

class CUpdateMaskCross : public CUpdateTransition {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  // Weights of the old pixel across the soft band of eight mask values above the threshold.
  static constexpr uint8_t kRamp[8] = {0, 36, 72, 108, 144, 180, 216, 252};

  CUpdateMaskCross() : CUpdateTransition("CUpdateMaskCross") {}
  // `mask` is read where it covers the screen; outside it counts as 0. It must live until the end.
  void Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask, bool reverse,
             TransitionCaller caller);

  // The threshold c `elapsed` ms after the start.
  int ThresholdAt(uint32_t elapsed) const;
  // One frame at threshold c into the target, as the pixel code does it (no dirty rectangle).
  static void Draw(const TransitionTarget& target, const CAlphaPlane* mask, int c, bool reverse);

 protected:
  void Step() override;

 private:
  const CAlphaPlane* m_mask = nullptr;
  bool m_reverse = false;
};
