// CTimeWait's progress formula and end callback, and the engine's random sequence.
#include <gtest/gtest.h>

#include "core/EngineClock.h"
#include "core/Random.h"
#include "core/Settings.h"
#include "core/Task.h"
#include "platform/Clock.h"
#include "script/TimeWait.h"

namespace {

class TimeWaitTest : public testing::Test {
 protected:
  void SetUp() override {
    CTask::SetContext(&tasks, &hooks);
    SetEngineClock(&clock);
  }
  void TearDown() override {
    tasks.RemoveAll();
    CTask::SetContext(nullptr, nullptr);
    SetEngineClock(nullptr);
  }
  // Frames of 10 ms until the callback has run; the time it ran at, relative to the start.
  int RunUntilCalled(uint32_t ms) {
    CTask owner;
    CTimeWait wait;
    int calls = 0;
    uint32_t start = clock.Now();
    wait.Wait(ms, &owner, [&] { ++calls; });
    uint32_t calledAt = 0;
    for (int frame = 0; frame < 1000 && !calls; ++frame) {
      tasks.BeginFrame();
      tasks.RunPass(0);
      tasks.RunPass(1);
      tasks.EndFrame();
      if (calls) calledAt = clock.Now() - start;
      clock.Advance(10);
    }
    for (int frame = 0; frame < 3; ++frame) tasks.RunPass(0);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(wait.IsRunning());
    return static_cast<int>(calledAt);
  }

  CTaskManager tasks;
  CHookList hooks;
  platform::VirtualClock clock{5000};
};

TEST_F(TimeWaitTest, EndsWhenProgressReaches255) {
  // 1000 ms: step 3 ms, multiplier 1, so progress 255 is reached at 765 ms.
  EXPECT_EQ(RunUntilCalled(1000), 770);
  // 100 ms: step 1 ms, multiplier 2: 128 ms.
  EXPECT_EQ(RunUntilCalled(100), 130);
  // 0 ms counts as 1: over in the next frame.
  EXPECT_EQ(RunUntilCalled(0), 10);
}

TEST_F(TimeWaitTest, NameAndPriority) {
  CTimeWait wait;
  EXPECT_EQ(wait.m_name, "CTimeWait");
  wait.Wait(50, nullptr, nullptr);
  EXPECT_TRUE(wait.IsRunning());
  EXPECT_EQ(wait.m_priority, TaskPriority::kDefault);
  wait.End();
  tasks.Sweep();
}

TEST(EngineRandom, ClassicSequenceAndSeeding) {
  CRandom random(1);
  EXPECT_EQ(random.Next(), 41);
  EXPECT_EQ(random.Next(), 18467);
  EXPECT_EQ(random.Next(), 6334);
  for (int i = 0; i < 1000; ++i) {
    int value = random.Below(6);
    ASSERT_GE(value, 0);
    ASSERT_LT(value, 6);
  }
  EXPECT_EQ(random.Below(0), 0);

  Settings settings;
  CRandom a, b;
  a.SeedFrom(settings, 1234);
  b.Seed(1234);
  EXPECT_EQ(a.Next(), b.Next());
  settings.Set("random_seed", "1");
  a.SeedFrom(settings, 1234);
  EXPECT_EQ(a.Next(), 41);
}

}  // namespace
