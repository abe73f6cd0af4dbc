// The effect tables against their formulas, pixel for pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "graphics/transition/EffectTables.h"

namespace {

// Compares the effect tables with their formulas and with entries worked out by hand. Angular and
// Radial take offsets from the centre, so the map tests turn each column and row into such an
// offset first. The water tables have a build call of their own and are absent until it is made.
constexpr double kPi = std::numbers::pi;

// The angle over pi lies between -1 and 1 radian, so the sine stays within about 0.84. Offsets
// with y >= 0 give 0 to 861, and negative y wraps to 162 to 1023.
int Angular(int x, int y) {
  double v = 1024.0 * std::sin(std::atan2(double(y), double(x)) / kPi);
  if (v < 0) v += 1024.0;
  return int(std::trunc(v));
}

// The max holds the sine's argument at 1 or below and keeps the centre from dividing by zero. Up
// to a distance of pi squared, about 9.87, the value is therefore 1024 sin 1 = 861.
int Radial(int x, int y) {
  const double d = std::sqrt(double(x) * x + double(y) * y);
  return int(std::trunc(1024.0 * std::sin(2.0 * kPi / std::max(2.0 * kPi, (2.0 / kPi) * d))));
}

TEST(EffectTablesTest, LevelTableRampsFromHalfway) {
  CEffectTables t;
  t.BuildEffectTables(8, 8);
  const uint8_t* l = t.LevelTable();
  for (int e = 0; e < 1024; ++e) ASSERT_EQ(l[e], e < 512 ? 0 : (e - 512) / 2) << e;
  EXPECT_EQ(l[861], 174);
  EXPECT_EQ(l[1023], 255);
}

TEST(EffectTablesTest, AngularAndRadialMapsAreTheFormulasTruncated) {
  // Even and odd sizes: the centre column and row are width / 2 and height / 2.
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{37, 23}, std::pair{6, 5}}) {
    CEffectTables t;
    t.BuildEffectTables(w, h);
    int bad = 0;
    for (int row = 0; row < h; ++row) {
      for (int column = 0; column < w; ++column) {
        const int x = column - w / 2, y = row - h / 2;
        const size_t at = size_t(row) * size_t(w) + size_t(column);
        bad += t.AngularTable()[at] != Angular(x, y) || t.RadialTable()[at] != Radial(x, y);
      }
    }
    EXPECT_EQ(bad, 0) << w << "x" << h;
  }
}

TEST(EffectTablesTest, RadialIs861NearTheCentreAndFallsOff) {
  CEffectTables t;
  t.BuildEffectTables(1024, 768);
  auto r = [&](int x, int y) { return t.RadialTable()[size_t(y + 384) * 1024 + size_t(x + 512)]; };
  EXPECT_EQ(r(0, 0), 861);
  EXPECT_EQ(r(6, -6), 861);
  EXPECT_EQ(r(-9, 0), 861);
  EXPECT_LT(r(20, 0), 512);
  // For a small angle sin a is nearly a: the formula gives 33.7 and the table holds 33, so the
  // tolerance covers the truncation.
  EXPECT_NEAR(r(0, -300), 1024.0 * kPi * kPi / 300.0, 1.0);
  uint16_t maxAngle = 0;
  for (size_t i = 0; i < size_t(1024) * 768; ++i) maxAngle = std::max(maxAngle, t.AngularTable()[i]);
  EXPECT_LE(maxAngle, 1023);
}

TEST(EffectTablesTest, WaterTables) {
  CEffectTables t;
  EXPECT_FALSE(t.HasWaterTables());
  t.BuildWaterTables(64, 48);
  ASSERT_TRUE(t.HasWaterTables());
  const uint8_t* s = t.WaveTable();
  EXPECT_EQ(s[0], 127);
  EXPECT_EQ(s[256], 254);
  EXPECT_EQ(s[768], 0);
  for (int j = 0; j < 1024; ++j) ASSERT_EQ(s[j], int(std::trunc((std::sin(2.0 * kPi * j / 1024) + 1.0) * 127.0))) << j;
  const int8_t* d = t.DisplacementTable();
  for (int k = 0; k < 256; ++k)
    for (int i = 0; i < 256; ++i) ASSERT_EQ(d[k * 256 + i], i * (k - 128) / 255) << k << " " << i;
  EXPECT_EQ(d[0 * 256 + 255], -128);
  EXPECT_EQ(d[127 * 256 + 200], 0);  // toward zero, not down
  EXPECT_EQ(d[255 * 256 + 255], 127);
  const uint32_t* g = t.RingTable();
  EXPECT_EQ(g[24 * 64 + 32], 0u);
  EXPECT_EQ(g[24 * 64 + 30], 32u);
  EXPECT_EQ(g[24 * 64 + 35], 32u);  // distance 3, half of it truncated
  // The corner is 40 pixels from the centre: half is 20, times 32 is 640.
  EXPECT_EQ(g[0], uint32_t(std::trunc(std::sqrt(24.0 * 24 + 32.0 * 32) / 2)) * 32);
}

}  // namespace
