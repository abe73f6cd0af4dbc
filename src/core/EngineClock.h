// The engine's time source: every time stamp of the engine (frame limiter, waits, fades) comes from here.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

// The clock in use: the real clock, or the virtual clock of a headless run.
platform::Clock& EngineClock();
void SetEngineClock(platform::Clock* clock);
inline uint32_t EngineNow() {
  return EngineClock().Now();
}
// The calendar date and time of day from the same clock.
inline platform::CalendarTime EngineLocalTime() {
  return EngineClock().LocalTime();
}
