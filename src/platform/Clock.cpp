// The real clock over std::chrono::steady_clock.
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

// The steady clock never steps back, so changes to the system's date do not disturb Now.
static int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

RealClock::RealClock() : m_startNs(SteadyNs()) {}

uint32_t RealClock::Now() const {
  // The cast keeps the low 32 bits, so the count wraps after about 49.7 days.
  return static_cast<uint32_t>((SteadyNs() - m_startNs) / 1000000);
}

void RealClock::Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
