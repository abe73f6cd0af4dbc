// Millisecond clocks: the real steady clock, and a virtual one that only moves when told to.
#pragma once

#include <cstdint>

#include "platform/CalendarTime.h"

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit tick count.
  virtual uint32_t Now() const = 0;
  virtual void Sleep(uint32_t ms) = 0;
  virtual bool IsVirtual() const { return false; }
  // The calendar date and time of day (what a save file records).
  virtual CalendarTime LocalTime() const = 0;
};

class RealClock final : public Clock {
 public:
  RealClock();
  uint32_t Now() const override;
  void Sleep(uint32_t ms) override;
  CalendarTime LocalTime() const override { return SystemLocalTime(); }

 private:
  int64_t m_startNs;
};

// Headless runs: time advances by Advance (the frame limiter's period) and by Sleep, never by itself,
// so a run is deterministic and takes no wall time. Its calendar starts at a set date (a fixed one unless
// told) and moves on with the clock's milliseconds.
class VirtualClock final : public Clock {
 public:
  explicit VirtualClock(uint32_t start = 0) : m_now(start) {}
  uint32_t Now() const override { return m_now; }
  void Sleep(uint32_t ms) override { m_now += ms; }
  bool IsVirtual() const override { return true; }
  void Advance(uint32_t ms) { m_now += ms; }
  void Set(uint32_t ms) { m_now = ms; }
  // The calendar time now; it moves on from here as the clock does.
  void SetCalendar(const CalendarTime& time) {
    m_calendar = time;
    m_calendarAt = m_now;
  }
  CalendarTime LocalTime() const override { return AddSeconds(m_calendar, (m_now - m_calendarAt) / 1000); }

 private:
  uint32_t m_now;
  CalendarTime m_calendar = DefaultCalendar();
  uint32_t m_calendarAt = m_now;

  static CalendarTime DefaultCalendar() {
    CalendarTime time;
    static_cast<void>(ParseCalendarTime(kDefaultCalendarTime, time));
    return time;
  }
};

}  // namespace platform
