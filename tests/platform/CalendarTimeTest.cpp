// The calendar time: the strict parser of --clock-date, the arithmetic and the virtual clock's date.
#include <gtest/gtest.h>

#include "platform/CalendarTime.h"
#include "platform/Clock.h"

using platform::CalendarTime;

namespace {

// Several of the bad strings keep the right length of 19 characters, such as the one with a
// leading plus or the one with a one-digit month, so a length check alone can't turn them away.
TEST(CalendarTimeTest, ParsesOnlyRealDatesInTheExactForm) {
  CalendarTime t;
  ASSERT_TRUE(platform::ParseCalendarTime("2024-02-29-23:59:58", t));
  EXPECT_EQ(t, (CalendarTime{2024, 2, 29, 23, 59, 58, 4}));  // a Thursday
  EXPECT_EQ(platform::FormatCalendarTime(t), "2024-02-29-23:59:58");
  const char* const bad[] = {
      "",
      "2024-02-29",
      "2023-02-29-00:00:00",  // no leap year
      "1900-02-29-00:00:00",  // no leap year either, and before 1970
      "2024-13-01-00:00:00",
      "2024-04-31-00:00:00",
      "2024-00-10-00:00:00",
      "2024-01-01-24:00:00",
      "2024-01-01-12:60:00",
      "2024-01-01-12:00:60",
      "2024-01-01 12:00:00",
      "2024-01-01-12:00:00 ",
      "+024-01-01-12:00:00",
      "2024-1-01-12:00:000",
  };
  for (const char* text : bad) {
    // A valid date is put in first, so that a parser that writes fields before it fails shows up
    // below.
    CalendarTime kept{2001, 1, 1, 0, 0, 0, 1};
    EXPECT_FALSE(platform::ParseCalendarTime(text, kept)) << text;
    EXPECT_EQ(kept, (CalendarTime{2001, 1, 1, 0, 0, 0, 1})) << text;
  }
}

TEST(CalendarTimeTest, SecondsCarryIntoTheCalendar) {
  CalendarTime t;
  ASSERT_TRUE(platform::ParseCalendarTime("2023-12-31-23:59:30", t));
  // 30 s reach midnight and the other 15 s fall in the new year, so the carry runs through every
  // field.
  EXPECT_EQ(platform::FormatCalendarTime(platform::AddSeconds(t, 45)), "2024-01-01-00:00:15");
  EXPECT_EQ(platform::AddSeconds(t, 45).weekday, 1);  // a Monday
  ASSERT_TRUE(platform::ParseCalendarTime("2024-02-28-12:00:00", t));
  EXPECT_EQ(platform::FormatCalendarTime(platform::AddSeconds(t, 86400)), "2024-02-29-12:00:00");
  // 59 days back are 28 to January 31 and 31 more to December 31.
  EXPECT_EQ(platform::FormatCalendarTime(platform::AddSeconds(t, -86400 * 59)), "2023-12-31-12:00:00");
  // The largest step has to stop at the last year instead of overflowing.
  EXPECT_EQ(platform::AddSeconds(t, INT64_MAX).year, platform::kMaxCalendarYear);
}

TEST(CalendarTimeTest, TheVirtualClocksDateIsFixedAndMovesWithIt) {
  platform::VirtualClock clock(5000);
  CalendarTime start;
  ASSERT_TRUE(platform::ParseCalendarTime(platform::kDefaultCalendarTime, start));
  EXPECT_EQ(clock.LocalTime(), start);
  clock.Advance(61999);
  // 61999 ms count as 61 whole seconds; the rest doesn't round up.
  EXPECT_EQ(platform::FormatCalendarTime(clock.LocalTime()), "2001-04-01-12:01:01");
  CalendarTime set;
  ASSERT_TRUE(platform::ParseCalendarTime("2030-06-15-08:30:00", set));
  clock.SetCalendar(set);
  // The date counts from the moment it is set; the 61999 ms before aren't added.
  clock.Advance(1000);
  EXPECT_EQ(platform::FormatCalendarTime(clock.LocalTime()), "2030-06-15-08:30:01");
  // The real clock's is the system's: a plausible date.
  CalendarTime now = platform::RealClock().LocalTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

}  // namespace
