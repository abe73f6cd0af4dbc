// CUpdateBlind: vertical slats of the new picture open from left to right, one column a step, in a work
// surface that keeps what has been drawn.
#pragma once

#include "graphics/transition/UpdateTransition.h"

class CUpdateBlind : public CUpdateTransition {
 public:
  static constexpr int kSlat = 16;

  CUpdateBlind() : CUpdateTransition("CUpdateBlind") {}
  // `work`: a surface of the screen's size and format, the caller's, used until the end.
  void Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* work, TransitionCaller caller);

  // N: the steps of the whole transition (80 on a 1024-wide screen).
  int TotalSteps() const { return m_total; }
  // The steps done `elapsed` ms after the start.
  int StepAt(uint32_t elapsed) const;
  int LastStep() const { return m_last; }

 protected:
  void Step() override;

 private:
  CDirectDrawSurface* m_work = nullptr;
  StepTiming m_timing;
  int m_total = 0;
  int m_last = 0;
};
