// CUpdateNoise: the old picture fades into moving noise, and the noise into the new picture, each over
// half the duration.
#pragma once

#include "graphics/Clip.h"
#include "graphics/transition/UpdateTransition.h"

class CRandom;

class CUpdateNoise : public CUpdateTransition {
 public:
  // The noise is seeded from `random` at each start, so that a run with a fixed seed repeats.
  explicit CUpdateNoise(CRandom* random) : CUpdateTransition("CUpdateNoise"), m_random(random) {}
  // `work`: a surface of the screen's size and format, the caller's, refilled with noise each frame.
  // `area` empty: the whole screen.
  void Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* work, TransitionCaller caller,
             pixel::SurfaceRect area = {});

  // 1 while the old picture fades into the noise, 2 while the noise fades into the new one.
  int Phase() const { return m_phase; }
  // The level of the current phase `elapsed` ms after that phase began.
  int LevelAt(uint32_t elapsed) const;

 protected:
  void Step() override;

 private:
  CRandom* m_random;
  CDirectDrawSurface* m_work = nullptr;
  StepTiming m_timing;
  pixel::SurfaceRect m_area;
  int m_phase = 1;
};
