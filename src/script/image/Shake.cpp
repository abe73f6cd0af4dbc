// Shake offsets: random on odd frames (resting on even ones) or a sine wave.
#include "script/image/Shake.h"

#include <cmath>
#include <cstdlib>

#include "core/Random.h"

namespace {

// A magnitude of 1..|amplitude| with a random sign; an axis without amplitude keeps its offset.
void Jitter(int32_t amplitude, int32_t& offset, CRandom& random) {
  if (amplitude == 0) return;
  // Widened before taking the absolute value, since the lowest 32-bit integer has no positive
  // counterpart in 32 bits.
  int64_t range = std::llabs(int64_t(amplitude));
  if (range > 0x7FFF) range = 0x7FFF;
  int32_t magnitude = random.Below(int(range)) + 1;
  offset = random.Below(2) ? magnitude : -magnitude;
}

int32_t WaveOffset(double phase, int32_t amplitude) {
  // Cut toward zero, so both directions behave alike: 8.4 gives 8 and -8.4 gives -8.
  return static_cast<int32_t>(std::trunc(std::sin(phase) * amplitude));
}

}  // namespace

// Starting from a fresh Shake clears the counter and phases an earlier shake may have left.
void Shake::StartRandom(int32_t frames, int32_t ampX, int32_t ampY) {
  *this = Shake{};
  amplitudeX = ampX;
  amplitudeY = ampY;
  duration = frames;
  active = 1;
  kind = kShakeRandom;
}

void Shake::StartWave(int32_t frames, int32_t ampX, int32_t ampY, double radiansX, double radiansY) {
  *this = Shake{};
  amplitudeX = ampX;
  amplitudeY = ampY;
  stepX = radiansX;
  stepY = radiansY;
  duration = frames;
  active = 1;
  kind = kShakeWave;
}

void Shake::Step(int32_t& offsetX, int32_t& offsetY, CRandom& random) {
  // Tested before anything is written: a duration of 3 gives three offsets, and the fourth call
  // ends the shake. A duration of 0 or less ends it on the first call.
  if (counter >= duration) {
    Finish(offsetX, offsetY);
    return;
  }
  if (kind == kShakeWave) {
    // The phase is used before it advances, so a wave begins at offset 0.
    offsetX = WaveOffset(phaseX, amplitudeX);
    offsetY = WaveOffset(phaseY, amplitudeY);
    phaseX += stepX;
    phaseY += stepY;
  } else if (counter % 2 == 0) {
    // Counter 0 is even, so a random shake begins with a resting frame.
    offsetX = 0;
    offsetY = 0;
  } else {
    Jitter(amplitudeX, offsetX, random);
    Jitter(amplitudeY, offsetY, random);
  }
  ++counter;
}

void Shake::Finish(int32_t& offsetX, int32_t& offsetY) {
  offsetX = 0;
  offsetY = 0;
  active = 0;
}
