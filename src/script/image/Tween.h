// A two-value animation over a number of frames (movements, scale changes, fades) with its easings.
#pragma once

#include <cstdint>
#include <string_view>

// The easings of the move manager (movie/MoveManager.h), as the image objects store them.
enum Ease : int32_t { kEaseLinear = 0, kEaseAccelerate = 1, kEaseDecelerate = 2 };

// "+" accelerates, "-" decelerates, anything else is linear.
int32_t EaseFromWord(std::string_view word);

// The value `counter` frames into a change from start to target over duration frames.
int32_t EaseValue(int32_t start, int32_t target, int32_t counter, int32_t duration, int32_t ease);

struct Tween {
  int32_t startX = 0;
  int32_t startY = 0;
  int32_t targetX = 0;
  int32_t targetY = 0;
  int32_t counter = 0;
  int32_t duration = 0;
  int32_t active = 0;
  int32_t easeX = kEaseLinear;
  int32_t easeY = kEaseLinear;

  void Start(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t frames, int32_t easeOfX = kEaseLinear,
             int32_t easeOfY = kEaseLinear);
  // Writes this frame's values and advances; once the counter has reached the duration the values are the
  // target and the tween ends. A tween of n frames therefore gives n + 1 values.
  void Step(int32_t& x, int32_t& y);
  // Jumps to the end: the target values, the tween ended.
  void Finish(int32_t& x, int32_t& y);
};
