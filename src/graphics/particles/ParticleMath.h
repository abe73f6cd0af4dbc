// The arithmetic the weather effects share: the degree table with its sines and cosines, directions,
// the spawn line, safe truncation of positions, depth bands and the ground line.
//
// Everything here is plain IEEE double arithmetic compiled without fused multiply-add, and the sines
// come from a table made at compile time by a series of our own, so a seeded run draws the same frames
// on every machine.
#pragma once

#include <cstdint>

namespace particles {

constexpr int kDegrees = 360;

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

// Entry d of the degree table: d * 3.14 / 180 (the effects take pi as 3.14).
double DegreeRadians(int degrees);
// sin and cos of the table's entry d (0..359); computed once, never per particle.
double TableSin(int degrees);
double TableCos(int degrees);

// Any angle in degrees brought into 0..359, without overflow for any 64-bit value.
int ReduceDegrees(int64_t degrees);
// (r * sin, r * cos) of the table entry of d reduced into 0..359: direction 0 points down the screen,
// 90 to the right.
Vec2 Polar(int64_t degrees, double length);

// Where new particles appear: origin + c * normal for c in 0..1399, 600 pixels back from (400, 300)
// against the direction of travel, which is `direction`.
struct SpawnLine {
  Vec2 origin;
  Vec2 normal;
  Vec2 direction;
};
SpawnLine MakeSpawnLine(int64_t angle);

// A position truncated toward zero as the drawing calls take it, kept within +-2^28 (far outside any
// surface) so that no value, however large or not a number, overflows the conversion.
int TruncToInt(double value);

// Depth bands of the leaves: 0 for z < 10, ..., 8 for 80 <= z < 90, 9 for everything from 90 up
// (also z >= 100, which would otherwise belong to no band).
constexpr int kDepthBands = 10;
int DepthBand(double z);

// The ground line: a particle of depth z is gone once floor(y) - groundY = d > 0 and
// floor(d * 50 / 468) > z, so far (small z) particles vanish higher up than near ones.
bool BelowGround(double y, double z, int groundY);

// True when a particle has left the area in which it can still come into view.
bool OutOfBounds(double x, double y);

}  // namespace particles
