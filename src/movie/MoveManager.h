// CMoveManager: the interpolation with which image objects move, fade and scale, and the drift with which
// particles slow down. The task itself does nothing in either pass.
#pragma once

#include <cstdint>

#include "core/Task.h"

// Easing of one axis: straight, accelerating ("+" in scripts) or decelerating ("-").
enum MoveEase : int32_t { kMoveLinear = 0, kMoveEaseIn = 1, kMoveEaseOut = 2 };

struct MovePoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const MovePoint&) const = default;
};

// A position that drifts by its speed each step; an axis with friction slows down by 0.1 a step.
struct Drift {
  bool active = false;
  double x = 0;
  double y = 0;
  double vx = 0;
  double vy = 0;
  bool frictionX = false;
  bool frictionY = false;

  void Step();
};

class CMoveManager : public CTask {
 public:
  CMoveManager();

  // distance * step² / duration² before the end, then the distance (floating point).
  static double EaseIn(double step, double duration, double distance);
  // distance - distance * (step - duration)² / duration² before the end, then the distance.
  static double EaseOut(double step, double duration, double distance);
  // The position `step` frames into a move from (x0, y0) to (x1, y1) over `duration` frames, each axis with
  // its easing, truncated toward zero; (0, 0) once step has reached the duration (callers end moves themselves).
  static MovePoint Interpolate(int32_t step, int32_t duration, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                               int32_t easeX, int32_t easeY);
  static MovePoint InterpolateLinear(int32_t step, int32_t duration, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  // One axis of Interpolate before its end: from + the eased part of (to - from). Any numbers a script
  // writes are safe (the arithmetic is wide).
  static int32_t InterpolateAxis(int32_t step, int32_t duration, int32_t from, int32_t to, int32_t ease);
};
