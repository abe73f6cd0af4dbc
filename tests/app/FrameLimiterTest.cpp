// Frame pacing on the virtual clock.
#include <gtest/gtest.h>

#include "app/FrameLimiter.h"

namespace {

TEST(FrameLimiterTest, ThirtyFramesTakeExactlyOneSecondIn33And34MsSteps) {
  platform::VirtualClock clock(1000);
  CFrameLimiter limiter;
  limiter.SetFrameRate(30, clock.Now());
  std::vector<uint32_t> steps;
  for (int i = 0; i < 30; ++i) {
    uint32_t before = clock.Now();
    limiter.Wait(clock);
    steps.push_back(clock.Now() - before);
  }
  // The 16.16 period is a hair under 33 1/3 ms, so the thirtieth frame may end 1 ms early.
  EXPECT_GE(clock.Now(), 1999u);
  EXPECT_LE(clock.Now(), 2000u);
  for (uint32_t s : steps) EXPECT_TRUE(s == 33 || s == 34) << s;
}

TEST(FrameLimiterTest, ShortStallIsCaughtUpLongStallResets) {
  struct Case {
    uint32_t stall;
    uint32_t expectedAfterTenFrames;
  };
  // After a 100 ms stall in frame 1 the next frames run without sleep until the schedule is met;
  // after 300 ms the schedule restarts from the stall.
  for (const Case& c : {Case{100, 333}, Case{300, 300 + 300}}) {
    platform::VirtualClock clock(0);
    CFrameLimiter limiter;
    limiter.SetFrameRate(30, 0);
    clock.Advance(c.stall);
    limiter.Wait(clock);
    for (int i = 1; i < 10; ++i) limiter.Wait(clock);
    EXPECT_EQ(clock.Now(), c.expectedAfterTenFrames) << "stall " << c.stall;
  }
}

TEST(FrameLimiterTest, RateZeroNeverWaits) {
  platform::VirtualClock clock(0);
  CFrameLimiter limiter;
  limiter.SetFrameRate(0, 0);
  for (int i = 0; i < 5; ++i) limiter.Wait(clock);
  EXPECT_EQ(clock.Now(), 0u);
}

}  // namespace
