// Row kernels of the mask-driven transitions, in the plain and SIMD arithmetic; the SIMD one as SSE2
// code and as its portable scalar form, which give the same bytes.
#pragma once

#include <cstdint>
#include <vector>

class CAlphaPlane;

namespace transition::kernels {

// The work plane of the two-phase mask fade at position p (0..511) from mask bytes m:
// plain p <= 255: floor(m p / 255); p >= 256, q = p - 256: m - floor(m q / 255) + q (the blend tables);
// SIMD p <= 255: floor(m p / 256); p >= 256: floor((255 q + m (256 - q)) / 256).
void ImageCrossRow(uint8_t* out, const uint8_t* mask, int n, int p, bool simd, bool sse2);

// The hard switch in mask order: out[i] = 255 wherever level + mask[i] >= 255; other bytes keep theirs.
void ThresholdRow(uint8_t* out, const uint8_t* mask, int n, int level);

// Which side of a soft band a run of mask bytes is on: 0 when every byte is <= low, 1 when every byte is
// >= high, -1 otherwise (low < 0: no byte is below; high > 255: no byte is above).
int GroupSide(const uint8_t* mask, int n, int low, int high, bool sse2);

// Two weights per mask value: every byte of 8888 pixel i becomes
// floor((a * wa[m[i]] + b * wb[m[i]]) / 256), the weights summing to at most 256.
void WeightedMix8888(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* mask, int pixels,
                     const uint16_t* wa, const uint16_t* wb, bool sse2);

// Row y of a mask read over `width` pixels: the plane's own row where it is wide enough, otherwise
// `scratch` holding what the plane has of the row and 0 after it (all 0 outside the plane).
const uint8_t* MaskRow(const CAlphaPlane* mask, int y, int width, std::vector<uint8_t>& scratch);

}  // namespace transition::kernels
