// The engine clock accessor.
#include "core/EngineClock.h"

// Hands out the borrowed clock last set, or a lazily built real one after null.
static platform::Clock* g_clock = nullptr;

platform::Clock& EngineClock() {
  static platform::RealClock real;
  return g_clock ? *g_clock : real;
}

void SetEngineClock(platform::Clock* clock) {
  g_clock = clock;
}
