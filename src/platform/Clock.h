// Millisecond clocks: the real steady clock, and a virtual one that only moves when told to.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
  virtual uint32_t Now() const = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual bool IsVirtual() const { return false; }
};

class RealClock final : public Clock {
 public:
  RealClock();
  uint32_t Now() const override;
  void Sleep(uint32_t ms) override;

 private:
  int64_t m_startNs;
};

// Headless runs: time advances by Advance (the frame limiter's period) and by Sleep, never by itself,
// so a run is deterministic and takes no wall time.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start = 0) : m_now(start) {}
  uint32_t Now() const override { return m_now; }
  void Sleep(uint32_t ms) override { m_now += ms; }
  bool IsVirtual() const override { return true; }
  void Advance(uint32_t ms) { m_now += ms; }
  void Set(uint32_t ms) { m_now = ms; }

 private:
  uint32_t m_now;
};

}  // namespace platform
