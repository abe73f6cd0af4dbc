// Scroll offsets wrapped to the picture's size.
#include "script/image/Scroll.h"

#include <cmath>

namespace {

double Wrap(double value, int size) {
  // A picture without size, or an offset that is no longer finite, starts again from 0.
  if (size <= 0 || !std::isfinite(value)) return 0;
  double v = std::fmod(value, double(size));
  // With size 800, -5 becomes 795. A tiny negative value can round up to the size itself, hence
  // the last test.
  if (v < 0) v += size;
  return v >= size ? 0 : v;
}

}  // namespace

void ScrollState::Step(int width, int height) {
  offsetX = Wrap(offsetX + speedX, width);
  offsetY = Wrap(offsetY + speedY, height);
}
