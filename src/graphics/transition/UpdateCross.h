// CUpdateCross: the cross-fade of the old picture into the new one over a rectangle, 256 levels.
#pragma once

#include "graphics/Clip.h"
#include "graphics/transition/UpdateTransition.h"

class CUpdateCross : public CUpdateTransition {
 public:
  CUpdateCross() : CUpdateTransition("CUpdateCross") {}
  // `area` empty: the whole destination.
  void Start(const TransitionTarget& target, uint32_t duration, TransitionCaller caller, pixel::SurfaceRect area = {});

  // The level shown `elapsed` ms after the start (255: the new picture).
  int LevelAt(uint32_t elapsed) const;

 protected:
  void Step() override;

 private:
  StepTiming m_timing;
  pixel::SurfaceRect m_area;
};
