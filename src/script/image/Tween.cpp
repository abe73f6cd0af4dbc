// Easing of the image-object animations: the move manager's interpolation.
#include "script/image/Tween.h"

#include "movie/MoveManager.h"

// Interpolates a pair of values over a number of frames, leaving the curve itself to the move
// manager. Start arms the tween, Step is then called once per frame, and the last step ends it
// through Finish. The easing numbers are passed on unchanged, so both enums must agree, which is
// checked here.
static_assert(int(kEaseLinear) == int(kMoveLinear) && int(kEaseAccelerate) == int(kMoveEaseIn) &&
              int(kEaseDecelerate) == int(kMoveEaseOut));

int32_t EaseFromWord(std::string_view word) {
  if (word == "+") return kEaseAccelerate;
  if (word == "-") return kEaseDecelerate;
  return kEaseLinear;
}

int32_t EaseValue(int32_t start, int32_t target, int32_t counter, int32_t duration, int32_t ease) {
  // Also keeps a duration of zero or less away from the interpolation: counter 0 already returns
  // the target.
  if (counter >= duration) return target;
  return CMoveManager::InterpolateAxis(counter, duration, start, target, ease);
}

void Tween::Start(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t frames, int32_t easeOfX,
                  int32_t easeOfY) {
  startX = fromX;
  startY = fromY;
  targetX = toX;
  targetY = toY;
  counter = 0;
  duration = frames;
  active = 1;
  easeX = easeOfX;
  easeY = easeOfY;
}

void Tween::Step(int32_t& x, int32_t& y) {
  if (counter >= duration) {
    Finish(x, y);
    return;
  }
  x = EaseValue(startX, targetX, counter, duration, easeX);
  y = EaseValue(startY, targetY, counter, duration, easeY);
  ++counter;
}

void Tween::Finish(int32_t& x, int32_t& y) {
  x = targetX;
  y = targetY;
  active = 0;
}
