// The shake of an image object: a random jitter or a sine wave added to its position for some frames.
#pragma once

#include <cstdint>

class CRandom;

enum ShakeKind : int32_t { kShakeRandom = 0, kShakeWave = 1 };

struct Shake {
  int32_t amplitudeX = 0;
  int32_t amplitudeY = 0;
  double phaseX = 0;
  double phaseY = 0;
  double stepX = 0;  // radians per frame (wave)
  double stepY = 0;
  int32_t counter = 0;
  int32_t duration = 0;
  int32_t active = 0;
  int32_t kind = kShakeRandom;

  void StartRandom(int32_t frames, int32_t ampX, int32_t ampY);
  void StartWave(int32_t frames, int32_t ampX, int32_t ampY, double radiansX, double radiansY);
  // Writes this frame's offset and advances; at the end the offset is back at (0, 0) and the shake ends.
  void Step(int32_t& offsetX, int32_t& offsetY, CRandom& random);
  void Finish(int32_t& offsetX, int32_t& offsetY);
};
