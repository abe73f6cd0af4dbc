// The weather effects' arithmetic: the degree table and its own sines, angle reduction, the spawn line,
// truncation, depth bands and the ground line.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

#include "graphics/particles/ParticleMath.h"

using namespace particles;

TEST(ParticleMath, TheTableSinesAgreeWithTheCLibraryToTheLastBits) {
  for (int d = 0; d < kDegrees; ++d) {
    SCOPED_TRACE(d);
    // Compared exactly: the value of 3.14 for pi is part of the result, and a more precise pi
    // would move every particle's path.
    EXPECT_EQ(DegreeRadians(d), d * 3.14 / 180.0);
    // The tolerance is about two steps of a double just below 2, so only the last bits may differ.
    EXPECT_NEAR(TableSin(d), std::sin(DegreeRadians(d)), 4e-16);
    EXPECT_NEAR(TableCos(d), std::cos(DegreeRadians(d)), 4e-16);
  }
}

TEST(ParticleMath, AnglesReduceIntoOneTurnForAnyValue) {
  struct Case {
    int64_t in;
    int out;
  } cases[] = {{0, 0},         {359, 359},      {360, 0},
               {-1, 359},      {-90, 270},      {725, 5},
               {INT_MAX, 127}, {INT_MIN, 232},  {int64_t(INT_MAX) + 359, 126},
               {INT64_MAX, 7}, {INT64_MIN, 352}};
  // Negative angles count back from a full turn: -90 gives 270. INT_MAX leaves 127, and INT_MAX +
  // 359 no longer fits an int, so the reduction has to work in 64 bits.
  for (const Case& c : cases) EXPECT_EQ(ReduceDegrees(c.in), c.out) << c.in;
}

TEST(ParticleMath, PolarPointsDownAtZeroAndRightAt90) {
  const Vec2 down = Polar(0, 1.0), right = Polar(90, 2.0), left = Polar(-90, 1.0);
  EXPECT_EQ(down.x, 0.0);
  EXPECT_EQ(down.y, 1.0);
  EXPECT_NEAR(right.x, 2.0, 1e-5);
  EXPECT_NEAR(right.y, 0.0, 2e-3);  // pi taken as 3.14 leaves the turn a little short
  EXPECT_LT(left.x, -0.99999);
  // Exact equality is possible because 450 reduces to 90 and halving a double loses nothing.
  EXPECT_EQ(Polar(450, 1.0).x, right.x / 2.0);
  EXPECT_EQ(Polar(-90, 1.0).y, Polar(270, 1.0).y);
}

TEST(ParticleMath, TheSpawnLineLiesBehindTheCentreAcrossTheDirection) {
  // Angle 0: the line runs from about (-200, -300) to the right, the particles travel down.
  const SpawnLine down = MakeSpawnLine(0);
  EXPECT_NEAR(down.origin.x, -200.0, 0.01);
  // The wide tolerance comes from 3.14 as well: the normal is tilted by about 0.0008, which over
  // 600 pixels makes nearly half a pixel.
  EXPECT_NEAR(down.origin.y, -300.0, 1.0);
  EXPECT_NEAR(down.normal.x, 1.0, 1e-5);
  EXPECT_EQ(down.direction.y, 1.0);
  // Its middle is 600 pixels back from (400, 300) against the direction.
  for (int angle : {0, 45, 90, 200, 359}) {
    SCOPED_TRACE(angle);
    const SpawnLine l = MakeSpawnLine(angle);
    const double mx = l.origin.x + 600 * l.normal.x + 600 * l.direction.x;
    const double my = l.origin.y + 600 * l.normal.y + 600 * l.direction.y;
    EXPECT_NEAR(mx, 400.0, 1e-9);
    EXPECT_NEAR(my, 300.0, 1e-9);
    EXPECT_NEAR(l.normal.x * l.direction.x + l.normal.y * l.direction.y, 0.0, 3e-3);
  }
  // A huge angle must give the very line of its reduced value, 127.
  const SpawnLine huge = MakeSpawnLine(INT_MAX), small = MakeSpawnLine(127);
  EXPECT_EQ(huge.origin.x, small.origin.x);
  EXPECT_EQ(huge.origin.y, small.origin.y);
}

TEST(ParticleMath, PositionsTruncateTowardZeroAndStayInRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(TruncToInt(3.9), 3);
  EXPECT_EQ(TruncToInt(-3.9), -3);
  // Values beyond 2^28 stop at that bound, and NaN takes the lower one.
  EXPECT_EQ(TruncToInt(1e300), 1 << 28);
  EXPECT_EQ(TruncToInt(-1e300), -(1 << 28));
  EXPECT_EQ(TruncToInt(nan), -(1 << 28));
  EXPECT_TRUE(OutOfBounds(nan, 0.0));
  // The limits belong to the inside: x from -800 to 1600 and y from -800 to 1400.
  EXPECT_FALSE(OutOfBounds(-800.0, 1400.0));
  EXPECT_FALSE(OutOfBounds(1600.0, -800.0));
  EXPECT_TRUE(OutOfBounds(1600.5, 0.0));
  EXPECT_TRUE(OutOfBounds(0.0, 1400.5));
}

TEST(ParticleMath, DepthBandsRunInTensAndTheLastTakesEverythingDeeper) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double z;
    int band;
  } cases[] = {{0.0, 0},  {9.999, 0}, {10.0, 1},  {29.5, 2}, {89.999, 8}, {90.0, 9},
               {95.0, 9}, {99.9, 9},  {100.0, 9}, {1e9, 9},  {-5.0, 0},   {nan, 0}};
  // A band is the depth divided by ten, cut to a whole number: 29.5 falls in 2. Negative depths
  // and NaN fall in 0.
  for (const Case& c : cases) EXPECT_EQ(DepthBand(c.z), c.band) << c.z;
}

TEST(ParticleMath, FarParticlesMeetTheGroundHigherUp) {
  // z = 10: gone once 103 pixels below y = 300 (floor(103 * 50 / 468) = 11 > 10), not at 102.
  EXPECT_FALSE(BelowGround(402.9, 10.0, 300));
  // At y = 402.9 the distance counts as 102, and 102 * 50 / 468 cuts to 10, which is not above the
  // depth of 10.
  EXPECT_TRUE(BelowGround(403.0, 10.0, 300));
  EXPECT_FALSE(BelowGround(300.0, 0.0, 300));
  EXPECT_TRUE(BelowGround(310.0, 0.5, 300));  // floor(10 * 50 / 468) = 1
  // 467 * 50 / 468 cuts to 49, still below 50.
  EXPECT_FALSE(BelowGround(767.0, 50.0, 300));
  // With y held at 2^28 the quotient is about 28.7 million, less than the depth of 1e9; the
  // product before the division exceeds 32 bits.
  EXPECT_FALSE(BelowGround(1e300, 1e9, 300));
}
