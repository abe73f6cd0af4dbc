// The endless scrolling of an image object's picture (clouds, stars): offsets that grow every drawn frame.
#pragma once

#include <cstdint>

struct ScrollState {
  int32_t on = 0;
  double offsetX = 0;
  double offsetY = 0;
  double speedX = 0;  // pixels per frame
  double speedY = 0;

  // Grows the offsets by the speeds and wraps them into 0..width and 0..height.
  void Step(int width, int height);
};
