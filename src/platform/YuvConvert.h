// Decoded movie pictures (planar 8-bit Y'CbCr of video range) into the display's pixel formats with the
// BT.601 integer formulas: the same bytes from the plain and the SSE2 path, on every machine.
#pragma once

#include <cstdint>

namespace platform {

// One picture: a luma plane and two chroma planes subsampled by 1 << chromaShiftX across and 1 <<
// chromaShiftY down (1, 1 for 4:2:0; 1, 0 for 4:2:2; 0, 0 for 4:4:4).
struct YuvPlanes {
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  int yPitch = 0;
  int uPitch = 0;
  int vPitch = 0;
  int width = 0;
  int height = 0;
  int chromaShiftX = 1;
  int chromaShiftY = 1;
};

// One pixel, in sixty-fourths: with L = (257 Y * 18997 >> 16) - 1192 (1.164 (Y - 16)), R = (L + 102 (Cr-128) +
// 32) >> 6, G = (L - 25 (Cb-128) - 52 (Cr-128) + 32) >> 6, B = (L + 129 (Cb-128) + 32) >> 6, each held to
// 0..255.
void YuvToRgb(int y, int u, int v, uint8_t& r, uint8_t& g, uint8_t& b);

// One row of `width` pixels as bytes B, G, R, 0 (the 8888 layout); u and v hold the row's chroma samples.
void YuvRowToBgrx(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int chromaShiftX, uint8_t* out,
                  bool simd);

// The whole picture into `dst` (rows `pitch` bytes apart) in display format 555, 565, 888 or 8888: the 8888
// pixels, with the low bits dropped for the narrower formats. False for another format or a bad picture.
[[nodiscard]] bool ConvertYuvPicture(const YuvPlanes& in, uint8_t* dst, int pitch, int formatCode, bool simd);

// True when this build has the SSE2 row (x86-64); elsewhere `simd` runs the plain one.
bool YuvHasSse2();

}  // namespace platform
