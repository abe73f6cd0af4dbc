// Paces frames: a 16.16 fixed-point period so that 30 frames take exactly 1000 ms, catch-up of short
// stalls, and a fresh schedule after a long one.
#pragma once

#include <cstdint>

#include "platform/Clock.h"

class CFrameLimiter {
 public:
  static constexpr uint32_t kResetAfterMs = 250;

  // 0 means no limit.
  void SetFrameRate(uint32_t fps, uint32_t now);
  uint32_t FrameRate() const { return m_rate; }
  // Sleeps on `clock` until the current frame's time is up.
  void Wait(platform::Clock& clock);

 private:
  uint32_t m_rate = 60;
  uint32_t m_period = 65536000u / 60;  // milliseconds, 16.16 fixed point
  uint32_t m_reference = 0;
  uint32_t m_fraction = 0;
};
