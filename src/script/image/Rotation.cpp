// Rotation steps of rotating image objects.
#include "script/image/Rotation.h"

#include <cmath>

#include "platform/Sjis.h"

int32_t RotationModeFromWord(std::string_view word) {
  if (word == sjis(u8"左")) return kRotateLeft;
  if (word == sjis(u8"右")) return kRotateRight;
  if (word == sjis(u8"振り子")) return kRotatePendulum;
  return kRotateNone;
}

void RotationState::Step() {
  switch (mode) {
    case kRotateLeft:
      angle -= speed;
      break;
    case kRotateRight:
      angle += speed;
      break;
    case kRotatePendulum:
      phase += speed;
      // 6.27 lies just below a full turn of 2 pi (about 6.283), so the sine restarts near zero and
      // the swing shows no visible jump.
      if (phase >= 6.27) phase = 0;
      angle = std::sin(phase) * amplitude;
      break;
    default:
      return;
  }
  if (!std::isfinite(angle)) angle = 0;
  angle = std::fmod(angle, 360.0);
  // fmod keeps the sign, so -10 becomes 350. A tiny negative angle can round up to exactly 360
  // here, which the next line turns into 0.
  if (angle < 0) angle += 360.0;
  if (angle >= 360.0) angle = 0;
}

int RotationState::AngleIndex() const {
  // A quarter turn of 90 degrees gives 256; the mask keeps the index within 0..1023.
  return static_cast<int>(angle * 1024.0 / 360.0) & 1023;
}
