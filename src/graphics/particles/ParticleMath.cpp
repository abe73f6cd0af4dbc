// The weather effects' arithmetic; compiled with -ffp-contract=off (src/CMakeLists.txt).
#include "graphics/particles/ParticleMath.h"

#include <array>

namespace particles {

namespace {

// pi/2 split as in fdlibm: the first 33 bits, so that k * kHalfPiHi is exact for small k, and the rest.
constexpr double kHalfPiHi = 1.57079632673412561417e+00;
constexpr double kHalfPiLo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// Taylor series on |r| <= pi/4, where the terms past these are below 1e-19.
constexpr double SinSeries(double r) {
  const double r2 = r * r;
  double sum = 1.0 / 355687428096000.0;  // 1/17!
  sum = -1.0 / 1307674368000.0 + r2 * sum;
  sum = 1.0 / 6227020800.0 + r2 * sum;
  sum = -1.0 / 39916800.0 + r2 * sum;
  sum = 1.0 / 362880.0 + r2 * sum;
  sum = -1.0 / 5040.0 + r2 * sum;
  sum = 1.0 / 120.0 + r2 * sum;
  sum = -1.0 / 6.0 + r2 * sum;
  return r + r * r2 * sum;
}

constexpr double CosSeries(double r) {
  const double r2 = r * r;
  double sum = -1.0 / 6402373705728000.0;  // -1/18!
  sum = 1.0 / 20922789888000.0 + r2 * sum;
  sum = -1.0 / 87178291200.0 + r2 * sum;
  sum = 1.0 / 479001600.0 + r2 * sum;
  sum = -1.0 / 3628800.0 + r2 * sum;
  sum = 1.0 / 40320.0 + r2 * sum;
  sum = -1.0 / 720.0 + r2 * sum;
  sum = 1.0 / 24.0 + r2 * sum;
  sum = -0.5 + r2 * sum;
  return 1.0 + r2 * sum;
}

// sin (cosine = false) or cos of x in 0..7: x reduced by the nearest multiple k of pi/2, then the
// quadrant picks the series and the sign.
constexpr double SinCos(double x, bool cosine) {
  const int k = static_cast<int>(x * kTwoOverPi + 0.5);
  const double r = (x - k * kHalfPiHi) - k * kHalfPiLo;
  const int quadrant = (k + (cosine ? 1 : 0)) & 3;
  switch (quadrant) {
    case 0:
      return SinSeries(r);
    case 1:
      return CosSeries(r);
    case 2:
      return -SinSeries(r);
    default:
      return -CosSeries(r);
  }
}

constexpr double Radians(int degrees) {
  return degrees * 3.14 / 180.0;
}

struct Tables {
  std::array<double, kDegrees> radians{};
  std::array<double, kDegrees> sine{};
  std::array<double, kDegrees> cosine{};
};

constexpr Tables MakeTables() {
  Tables t;
  for (int d = 0; d < kDegrees; ++d) {
    t.radians[d] = Radians(d);
    t.sine[d] = SinCos(t.radians[d], false);
    t.cosine[d] = SinCos(t.radians[d], true);
  }
  return t;
}

constexpr Tables kTables = MakeTables();

// Coarse checks that the series and the reduction hold together; the test compares every entry with
// the C library.
static_assert(kTables.sine[0] == 0.0 && kTables.cosine[0] == 1.0);
static_assert(kTables.sine[90] > 0.9999996 && kTables.sine[90] < 1.0);
static_assert(kTables.cosine[180] < -0.999996 && kTables.sine[270] < -0.99999);

constexpr int kPositionLimit = 1 << 28;

}  // namespace

double DegreeRadians(int degrees) {
  return kTables.radians[ReduceDegrees(degrees)];
}

double TableSin(int degrees) {
  return kTables.sine[ReduceDegrees(degrees)];
}

double TableCos(int degrees) {
  return kTables.cosine[ReduceDegrees(degrees)];
}

int ReduceDegrees(int64_t degrees) {
  int64_t d = degrees % kDegrees;
  if (d < 0) d += kDegrees;
  return static_cast<int>(d);
}

Vec2 Polar(int64_t degrees, double length) {
  const int d = ReduceDegrees(degrees);
  return Vec2{length * kTables.sine[d], length * kTables.cosine[d]};
}

SpawnLine MakeSpawnLine(int64_t angle) {
  const int a = ReduceDegrees(angle);
  const int across = ReduceDegrees(a + 90);
  const Vec2 back = Polar(a, -600.0);
  const Vec2 normal = Polar(across, 1.0);
  SpawnLine line;
  line.origin = Vec2{back.x - 600.0 * normal.x + 400.0, back.y - 600.0 * normal.y + 300.0};
  line.normal = normal;
  line.direction = Polar(a, 1.0);
  return line;
}

int TruncToInt(double value) {
  if (!(value > -kPositionLimit)) return -kPositionLimit;
  if (!(value < kPositionLimit)) return kPositionLimit;
  return static_cast<int>(value);
}

int DepthBand(double z) {
  int band = 0;
  while (band < kDepthBands - 1 && z >= 10.0 * (band + 1)) ++band;
  return band;
}

bool BelowGround(double y, double z, int groundY) {
  const int64_t d = int64_t(TruncToInt(y)) - groundY;
  return d > 0 && static_cast<double>(d * 50 / 468) > z;
}

bool OutOfBounds(double x, double y) {
  // Written so that a position that is not a number counts as gone.
  return !(x >= -800.0 && y >= -800.0 && x <= 1600.0 && y <= 1400.0);
}

}  // namespace particles
