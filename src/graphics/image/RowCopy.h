// Row helpers shared by the decoders.
#pragma once

#include <cstdint>

// Blue, green, red, alpha pixels into a 24-bit row and an alpha row.
inline void SplitBgraRow(const uint8_t* src, uint8_t* bgr, uint8_t* alpha, int width) {
  for (int x = 0; x < width; ++x) {
    bgr[0] = src[0];
    bgr[1] = src[1];
    bgr[2] = src[2];
    alpha[x] = src[3];
    bgr += 3;
    src += 4;
  }
}
