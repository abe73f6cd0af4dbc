// The move manager's interpolation and the drift's friction.
#include <gtest/gtest.h>

#include "movie/MoveManager.h"
#include "platform/Sjis.h"

// The expected points pin a quadratic easing on t = step/duration: halfway, easing in has covered
// t² = 25 of 100 and easing out 1 - (1 - t)² = 75. The distance covered is truncated toward zero
// before the start is added.
TEST(MoveManager, InterpolatesEachAxisWithItsEasing) {
  struct Case {
    int32_t step, duration, x0, y0, x1, y1, easeX, easeY;
    MovePoint expected;
  };
  // The last row's distances exceed 32 bits: from INT32_MIN the x distance is 4294967295, half of
  // it truncates to 2147483647, and adding the start gives -1.
  const Case cases[] = {
      {5, 10, 0, 0, 100, 100, kMoveEaseIn, kMoveEaseOut, {25, 75}},
      {5, 10, 0, 0, 100, 100, kMoveLinear, kMoveLinear, {50, 50}},
      {3, 10, 10, 20, -20, 50, kMoveLinear, kMoveEaseIn, {1, 22}},  // -9 and 2.7 truncated toward zero
      {3, 10, 0, 0, -100, -100, kMoveEaseIn, kMoveEaseOut, {-9, -51}},
      {1, 3, 0, 0, 10, 10, kMoveLinear, kMoveEaseOut, {3, 5}},
      {10, 10, 0, 0, 100, 100, kMoveLinear, kMoveLinear, {0, 0}},  // at the end: (0, 0)
      {11, 10, 5, 5, 100, 100, kMoveEaseIn, kMoveEaseIn, {0, 0}},
      {0, 0, 5, 5, 100, 100, kMoveLinear, kMoveLinear, {0, 0}},
      {1, 2, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, kMoveLinear, kMoveLinear, {-1, 0}},
  };
  for (const Case& c : cases) {
    MovePoint got = CMoveManager::Interpolate(c.step, c.duration, c.x0, c.y0, c.x1, c.y1, c.easeX, c.easeY);
    EXPECT_EQ(got, c.expected) << c.step << "/" << c.duration << " " << got.x << "," << got.y;
  }
  EXPECT_EQ(CMoveManager::InterpolateLinear(5, 10, 0, 0, 100, 100), (MovePoint{50, 50}));
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(5, 10, 100), 25.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(5, 10, 100), 75.0);
  // Past the end the easings hold the full distance, 100 and not 144, while Interpolate gives (0,
  // 0) from step == duration on.
  EXPECT_DOUBLE_EQ(CMoveManager::EaseIn(12, 10, 100), 100.0);
  EXPECT_DOUBLE_EQ(CMoveManager::EaseOut(10, 10, 100), 100.0);
}

TEST(MoveManager, FrictionSlowsWholeSpeedsByATenthUntilTheirWholePartIsGone) {
  // A step moves by the old speed and slows it afterwards, so x is 1.25 while vx is already 1.15.
  Drift drift;
  drift.vx = 1.25;
  drift.vy = -1.15;
  drift.frictionX = drift.frictionY = true;
  drift.Step();
  EXPECT_DOUBLE_EQ(drift.x, 1.25);
  EXPECT_DOUBLE_EQ(drift.y, -1.15);
  EXPECT_DOUBLE_EQ(drift.vx, 1.15);
  // Near, because 0.1 has no exact binary form.
  EXPECT_NEAR(drift.vy, -1.05, 1e-12);
  drift.Step();
  EXPECT_EQ(drift.vy, 0.0);  // -0.95 has no whole part left
  EXPECT_NEAR(drift.vx, 1.05, 1e-12);
  drift.Step();
  EXPECT_EQ(drift.vx, 0.0);
  // Below one unit, or without friction, a speed stays.
  Drift slow;
  slow.vx = 0.5;
  slow.vy = 3;
  slow.frictionX = true;
  // Ten steps add 10 * 0.5 to x and 10 * 3 to y, as neither speed changes.
  for (int i = 0; i < 10; ++i) slow.Step();
  EXPECT_DOUBLE_EQ(slow.vx, 0.5);
  EXPECT_DOUBLE_EQ(slow.vy, 3);
  EXPECT_DOUBLE_EQ(slow.x, 5);
  EXPECT_DOUBLE_EQ(slow.y, 30);
}

TEST(MoveManager, IsATaskOfItsOwnName) {
  CMoveManager manager;
  EXPECT_EQ(manager.m_name, "CMoveManager");
  // The description is held as Shift-JIS, so the UTF-8 literal is converted before comparing.
  EXPECT_EQ(manager.m_description, "CMoveManager::" + sjis(u8"【移動管理クラス】"));
  EXPECT_EQ(manager.Run(0), 0u);
  EXPECT_EQ(manager.Run(1), 0u);
}
