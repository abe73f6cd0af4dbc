// The calendar date and time of day that save files record: the system's local time, or on the virtual
// clock a set date that moves with the clock, so a headless run writes the same bytes every time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct CalendarTime {
  int32_t year = 2000;
  int32_t month = 1;  // 1..12
  int32_t day = 1;    // 1..31
  int32_t hour = 0;
  int32_t minute = 0;
  int32_t second = 0;
  int32_t weekday = 6;  // 0 Sunday .. 6 Saturday (1 January 2000 was a Saturday)

  bool operator==(const CalendarTime&) const = default;
};

// Years a calendar time may have (the date a save can show in four digits).
inline constexpr int32_t kMinCalendarYear = 1970;
inline constexpr int32_t kMaxCalendarYear = 9999;

// The date of headless runs that set none.
inline constexpr std::string_view kDefaultCalendarTime = "2001-04-01-12:00:00";

// "YYYY-MM-DD-HH:MM:SS" exactly: four, two and two digits, a '-', then a 24-hour time; the date must
// exist (29 February only in leap years). False, with `out` unchanged, on anything else.
[[nodiscard]] bool ParseCalendarTime(std::string_view text, CalendarTime& out);
std::string FormatCalendarTime(const CalendarTime& time);

// `time` moved on by `seconds` (weekday included); stays within the years above by stopping at their
// ends.
CalendarTime AddSeconds(const CalendarTime& time, int64_t seconds);

// The system's local time now.
CalendarTime SystemLocalTime();

}  // namespace platform
