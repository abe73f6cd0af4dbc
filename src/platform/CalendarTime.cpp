// Calendar arithmetic over days since 1970-01-01 (the proleptic Gregorian calendar), and the local time.
#include "platform/CalendarTime.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

bool IsLeap(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must already be 1 to 12, as it indexes the table; ParseCalendarTime tests that before
// it calls here.
int DaysInMonth(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the date, and back (the civil-date algorithms of H. Hinnant).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as months of the year before, so a leap day comes last in the
  // shifted year and moves no other month.
  y -= m <= 2;
  // An era is 400 years, always 146097 days; taking off 399 first makes the division round down
  // for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Days since 1 March: with March as 0, (153 * month + 2) / 5 gives 31 days before April and 61
  // before May.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 shifts the count from 0000-03-01 to 1970-01-01, which comes out as 4 * 146097 + 135080
  // - 719468 = 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365; the last term keeps day 146096, the era's
  // final leap day, in year 399 instead of 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp + (mp < 10 ? 3 : -9);
  y = yoe + era * 400 + (m <= 2);
}

CalendarTime FromSeconds(int64_t total) {
  // Rounds down so that the rest is never negative: -1 gives day -1 and rest 86399, which is
  // 23:59:59 on 1969-12-31.
  int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  int64_t rest = total - days * 86400;
  int64_t y, m, d;
  CivilFromDays(days, y, m, d);
  CalendarTime t;
  t.year = static_cast<int32_t>(y);
  t.month = static_cast<int32_t>(m);
  t.day = static_cast<int32_t>(d);
  t.hour = static_cast<int32_t>(rest / 3600);
  t.minute = static_cast<int32_t>(rest / 60 % 60);
  t.second = static_cast<int32_t>(rest % 60);
  t.weekday = static_cast<int32_t>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return t;
}

int64_t ToSeconds(const CalendarTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// The caller must have checked that the range lies inside the text. On failure `value` holds the
// digits read so far.
bool Digits(std::string_view text, size_t at, size_t count, int32_t& value) {
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

bool ParseCalendarTime(std::string_view text, CalendarTime& out) {
  // The length is tested first, so the fixed positions here and in Digits are in range.
  if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != '-' || text[13] != ':' || text[16] != ':')
    return false;
  CalendarTime t;
  if (!Digits(text, 0, 4, t.year) || !Digits(text, 5, 2, t.month) || !Digits(text, 8, 2, t.day) ||
      !Digits(text, 11, 2, t.hour) || !Digits(text, 14, 2, t.minute) || !Digits(text, 17, 2, t.second))
    return false;
  if (t.year < kMinCalendarYear || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysInMonth(t.year, t.month) ||
      t.hour > 23 || t.minute > 59 || t.second > 59)
    return false;
  out = FromSeconds(ToSeconds(t));  // the weekday
  return true;
}

std::string FormatCalendarTime(const CalendarTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d-%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

CalendarTime AddSeconds(const CalendarTime& time, int64_t seconds) {
  static const int64_t kFirst = DaysFromCivil(kMinCalendarYear, 1, 1) * 86400;
  static const int64_t kLast = DaysFromCivil(kMaxCalendarYear, 12, 31) * 86400 + 86399;
  // Seconds of a few thousand years fit easily; the clamp keeps a wild offset inside the calendar.
  seconds = std::clamp<int64_t>(seconds, -(kLast - kFirst), kLast - kFirst);
  // The result stops at the first or last second of the calendar.
  return FromSeconds(std::clamp(ToSeconds(time) + seconds, kFirst, kLast));
}

CalendarTime SystemLocalTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  CalendarTime t;
  // On failure the caller gets the default, midnight on 1 January 2000.
  if (!::localtime_r(&now, &local)) return t;
  t.year = std::clamp(local.tm_year + 1900, kMinCalendarYear, kMaxCalendarYear);
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = std::min(local.tm_sec, 59);  // a leap second shows as :59
  t.weekday = local.tm_wday;
  return t;
}

}  // namespace platform
