// CUpdateWater: a cross-fade under rings of ripple that move outwards from the centre and are
// strongest half-way through. It always runs on a duration of 3000 ms; its steps end it at 2805 ms.
#pragma once

#include "graphics/transition/UpdateTransition.h"

class CEffectTables;

class CUpdateWater : public CUpdateTransition {
 public:
  static constexpr uint32_t kDuration = 3000;

  // The tables are the runner's; the water part is built on the first start.
  explicit CUpdateWater(CEffectTables* tables) : CUpdateTransition("CUpdateWater"), m_tables(tables) {}
  // `work`: a surface of the screen's size and format, the caller's, used until the end.
  void Start(const TransitionTarget& target, CDirectDrawSurface* work, TransitionCaller caller);

  // The cross-fade level `elapsed` ms after the start (255: the end).
  int LevelAt(uint32_t elapsed) const;

 protected:
  void Step() override;

 private:
  CEffectTables* m_tables;
  CDirectDrawSurface* m_work = nullptr;
  StepTiming m_timing;
};
