// The move manager's interpolation and drift.
#include "movie/MoveManager.h"

#include <cmath>

#include "platform/Sjis.h"

// Works out where a moving object stands at a given step and slows drifting speeds. Interpolate
// deals with the end of a move and hands each axis to InterpolateAxis, which picks the curve;
// Drift::Step works on its own fields alone. No progress of a move is kept here, so the caller
// counts the steps.
CMoveManager::CMoveManager() {
  m_name = "CMoveManager";
  m_description = "CMoveManager::" + sjis(u8"【移動管理クラス】");
}

double CMoveManager::EaseIn(double step, double duration, double distance) {
  // For steps from 0 up this also keeps a zero duration out of the division below.
  if (step >= duration) return distance;
  return distance * step * step / (duration * duration);
}

double CMoveManager::EaseOut(double step, double duration, double distance) {
  if (step >= duration) return distance;
  double c = step - duration;
  // Step 5 of 10 over a distance of 100 gives 100 - 100 * 25 / 100 = 75, where EaseIn gives 25.
  return distance - distance * c * c / (duration * duration);
}

int32_t CMoveManager::InterpolateAxis(int32_t step, int32_t duration, int32_t from, int32_t to, int32_t ease) {
  // Widened before the subtraction, since the difference of two 32-bit values may not fit in 32
  // bits.
  const int64_t distance = int64_t(to) - from;
  int64_t part;
  switch (ease) {
    case kMoveEaseIn:
      part = static_cast<int64_t>(std::trunc(EaseIn(step, duration, double(distance))));
      break;
    case kMoveEaseOut:
      part = static_cast<int64_t>(std::trunc(EaseOut(step, duration, double(distance))));
      break;
    default:
      // The part is truncated, not the position: from 10 to 0, step 1 of 3 gives -10 / 3 = -3, so
      // 7.
      part = duration != 0 ? distance * step / duration : distance;
      break;
  }
  return static_cast<int32_t>(from + part);
}

MovePoint CMoveManager::Interpolate(int32_t step, int32_t duration, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                    int32_t easeX, int32_t easeY) {
  if (step >= duration) return {};
  return {InterpolateAxis(step, duration, x0, x1, easeX), InterpolateAxis(step, duration, y0, y1, easeY)};
}

MovePoint CMoveManager::InterpolateLinear(int32_t step, int32_t duration, int32_t x0, int32_t y0, int32_t x1,
                                          int32_t y1) {
  return Interpolate(step, duration, x0, y0, x1, y1, kMoveLinear, kMoveLinear);
}

namespace {

// A speed of whole units loses (or gains) a tenth toward zero and stops once its whole part is gone; a
// speed below one unit either way is left as it is.
double Slow(double v) {
  const double whole = std::trunc(v);
  if (whole > 0) {
    // 1.05 becomes 0.95, whose whole part is 0, so the speed ends at exactly 0.
    v -= 0.1;
    return std::trunc(v) == 0 ? 0 : v;
  }
  if (whole < 0) {
    v += 0.1;
    return std::trunc(v) == 0 ? 0 : v;
  }
  return v;
}

}  // namespace

void Drift::Step() {
  // The position moves by the speed from before friction: a vx of 2 adds 2 now and 1.9 in the next
  // step.
  x += vx;
  y += vy;
  if (frictionX) vx = Slow(vx);
  if (frictionY) vy = Slow(vy);
}
