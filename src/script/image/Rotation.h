// The turning of a rotating image object: left, right or a pendulum swing about a pivot.
#pragma once

#include <cstdint>
#include <string_view>

enum RotationMode : int32_t { kRotateNone = 0, kRotateLeft = 1, kRotateRight = 2, kRotatePendulum = 3 };

// "左" left, "右" right, "振り子" pendulum (Shift_JIS); anything else (scripts write "OFF") none.
int32_t RotationModeFromWord(std::string_view word);

struct RotationState {
  int32_t mode = kRotateNone;
  double speed = 0;  // degrees per frame (left, right) or radians of phase (pendulum)
  int32_t amplitude = 0;
  double phase = 0;
  double angle = 0;  // degrees, 0..360
  int32_t pivotX = 0;
  int32_t pivotY = 0;

  // One drawn frame: turns (or swings) and wraps the angle into 0..360.
  void Step();
  // The angle in the rotation tables' units, 1024 a turn.
  int AngleIndex() const;
};
