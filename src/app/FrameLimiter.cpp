// The frame limiter's wait.
#include "app/FrameLimiter.h"

// Measures each frame from a reference time that moves on by one period, so a late frame shortens
// the next sleep.
void CFrameLimiter::SetFrameRate(uint32_t fps, uint32_t now) {
  m_rate = fps;
  if (fps != 0) {
    m_period = 65536000u / fps;
    m_fraction = 0;
  }
  m_reference = now;
}

void CFrameLimiter::Wait(platform::Clock& clock) {
  uint32_t now = clock.Now();
  if (m_rate == 0) return;
  // At 60 fps m_period is 1092266, so carrying the fraction mixes waits of 16 and 17 ms.
  m_fraction = (m_fraction & 0xFFFF) + m_period;
  uint32_t p = m_fraction >> 16;
  uint32_t elapsed = now - m_reference;
  if (elapsed < p) {
    clock.Sleep(p - elapsed);
    m_reference += p;
  } else {
    uint32_t over = elapsed - p;
    if (over >= kResetAfterMs) over = 0;
    m_reference = now - over;
  }
}
