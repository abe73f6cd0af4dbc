// The transition row kernels.
#include "graphics/transition/TransitionKernels.h"

#include <algorithm>
#include <cstring>

#include "graphics/AlphaPlane.h"
#include "graphics/BlendTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace transition::kernels {

namespace {

void ImageCrossSimdScalar(uint8_t* out, const uint8_t* mask, int n, int p) {
  if (p <= 255) {
    for (int i = 0; i < n; ++i) out[i] = uint8_t((mask[i] * p) >> 8);
  } else {
    const int q = p - 256;
    for (int i = 0; i < n; ++i) out[i] = uint8_t((255 * q + mask[i] * (256 - q)) >> 8);
  }
}

#if defined(__SSE2__)
// 16 bytes a step in 16-bit lanes: m * w + c fits, as m, w <= 256 and the sum stays below 65536.
void ImageCrossSse2(uint8_t* out, const uint8_t* mask, int n, int p) {
  const int weight = p <= 255 ? p : 256 - (p - 256);
  const int constant = p <= 255 ? 0 : 255 * (p - 256);
  const __m128i w = _mm_set1_epi16(int16_t(weight)), c = _mm_set1_epi16(int16_t(constant));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(m, zero), w), c), 8);
    __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(m, zero), w), c), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  ImageCrossSimdScalar(out + i, mask + i, n - i, p);
}
#endif

}  // namespace

void ImageCrossRow(uint8_t* out, const uint8_t* mask, int n, int p, bool simd, bool sse2) {
  if (simd) {
#if defined(__SSE2__)
    if (sse2) return ImageCrossSse2(out, mask, n, p);
#endif
    (void)sse2;
    return ImageCrossSimdScalar(out, mask, n, p);
  }
  const uint8_t* product = pixel::Tables().product;
  if (p <= 255) {
    const uint8_t* row = product + p * 256;
    for (int i = 0; i < n; ++i) out[i] = row[mask[i]];
  } else {
    const int q = p - 256;
    const uint8_t* remainder = pixel::Tables().remainder;
    for (int i = 0; i < n; ++i) out[i] = uint8_t(remainder[mask[i] * 256 + q] + q);
  }
}

void ThresholdRow(uint8_t* out, const uint8_t* mask, int n, int level) {
  const int from = 255 - level;
  for (int i = 0; i < n; ++i)
    if (mask[i] >= from) out[i] = 255;
}

const uint8_t* MaskRow(const CAlphaPlane* mask, int y, int width, std::vector<uint8_t>& scratch) {
  const uint8_t* row = mask ? mask->Row(y) : nullptr;
  if (row && mask->Width() >= width) return row;
  scratch.assign(size_t(std::max(width, 0)), 0);
  if (row) std::memcpy(scratch.data(), row, size_t(mask->Width()));
  return scratch.data();
}

}  // namespace transition::kernels
