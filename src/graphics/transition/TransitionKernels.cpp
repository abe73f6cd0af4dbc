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

// Computes rows of bytes from rows of mask bytes, keeping nothing between calls. ImageCrossRow
// chooses by flag between table lookups and a shift-by-8 form, and the two differ slightly in
// rounding. GroupSide tells whether a run of mask bytes lies wholly on one side of a band,
// WeightedMix8888 blends two pictures by weights looked up per mask value, and MaskRow supplies a
// row padded to the full width. The SSE2 loops take whole blocks and leave the tail to scalar code
// with the same arithmetic.
void ImageCrossSimdScalar(uint8_t* out, const uint8_t* mask, int n, int p) {
  if (p <= 255) {
    for (int i = 0; i < n; ++i) out[i] = uint8_t((mask[i] * p) >> 8);
  } else {
    // q = 0 gives back the mask itself. At q = 255 a mask byte of 0 gives 65025 >> 8 = 254, so
    // this form ends one short of full white there.
    const int q = p - 256;
    for (int i = 0; i < n; ++i) out[i] = uint8_t((255 * q + mask[i] * (256 - q)) >> 8);
  }
}

#if defined(__SSE2__)
// 16 bytes a step in 16-bit lanes: m * w + c fits, as m, w <= 256 and the sum stays below 65536.
void ImageCrossSse2(uint8_t* out, const uint8_t* mask, int n, int p) {
  const int weight = p <= 255 ? p : 256 - (p - 256);
  const int constant = p <= 255 ? 0 : 255 * (p - 256);
  // The constant can reach 65025, beyond a signed lane; the cast keeps its bits, and the wrapping
  // add and logical shift treat them as unsigned.
  const __m128i w = _mm_set1_epi16(int16_t(weight)), c = _mm_set1_epi16(int16_t(constant));
  const __m128i zero = _mm_setzero_si128();
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(m, zero), w), c), 8);
    __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(m, zero), w), c), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  // Fewer than 16 bytes remain, or the whole row when it is that short.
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
    // With m = 100 and q = 51 this is 100 - 20 + 51 = 131. At q = 255 every byte becomes 255.
    for (int i = 0; i < n; ++i) out[i] = uint8_t(remainder[mask[i] * 256 + q] + q);
  }
}

void ThresholdRow(uint8_t* out, const uint8_t* mask, int n, int level) {
  // Level 55 switches mask bytes from 200 up. Nothing is cleared, so calls with rising levels on
  // one row add up.
  const int from = 255 - level;
  for (int i = 0; i < n; ++i)
    if (mask[i] >= from) out[i] = 255;
}

int GroupSide(const uint8_t* mask, int n, int low, int high, bool sse2) {
  if (n <= 0) return -1;
  const bool lowPossible = low >= 0, highPossible = high <= 255;
  // These two exits also leave any limit still in use within 0..255, so the narrowing to a byte
  // below loses nothing.
  if (low >= 255) return 0;
  if (high <= 0) return 1;
#if defined(__SSE2__)
  if (sse2 && n == 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask));
    if (lowPossible) {
      const __m128i l = _mm_set1_epi8(char(low));
      // SSE2 has no unsigned byte comparison for order, so m <= low is tested as max(m, low) ==
      // low.
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(m, l), l)) == 0xFFFF) return 0;
    }
    if (highPossible) {
      const __m128i h = _mm_set1_epi8(char(high));
      if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(m, h), h)) == 0xFFFF) return 1;
    }
    return -1;
  }
#endif
  (void)sse2;
  uint8_t lo = 255, hi = 0;
  for (int i = 0; i < n; ++i) lo = std::min(lo, mask[i]), hi = std::max(hi, mask[i]);
  if (lowPossible && hi <= low) return 0;
  if (highPossible && lo >= high) return 1;
  return -1;
}

void WeightedMix8888(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* mask, int pixels,
                     const uint16_t* wa, const uint16_t* wb, bool sse2) {
  int i = 0;
#if defined(__SSE2__)
  if (sse2) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 2 <= pixels; i += 2) {
      const uint16_t a0 = wa[mask[i]], a1 = wa[mask[i + 1]], b0 = wb[mask[i]], b1 = wb[mask[i + 1]];
      const __m128i va =
          _mm_set_epi16(short(a1), short(a1), short(a1), short(a1), short(a0), short(a0), short(a0), short(a0));
      const __m128i vb =
          _mm_set_epi16(short(b1), short(b1), short(b1), short(b1), short(b0), short(b0), short(b0), short(b0));
      const __m128i pa = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + i * 4)), zero);
      const __m128i pb = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i * 4)), zero);
      // The lanes are 16 bits wide: weights summing to 256 give at most 255 * 256 = 65280, while a
      // larger sum could wrap.
      const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(pa, va), _mm_mullo_epi16(pb, vb));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i * 4), _mm_packus_epi16(_mm_srli_epi16(sum, 8), zero));
    }
  }
#endif
  (void)sse2;
  for (; i < pixels; ++i) {
    const uint32_t x = wa[mask[i]], y = wb[mask[i]];
    for (int k = 0; k < 4; ++k) out[i * 4 + k] = uint8_t((a[i * 4 + k] * x + b[i * 4 + k] * y) >> 8);
  }
}

// The result may point into scratch, so it holds only until scratch is next changed; two padded
// rows needed together take two buffers.
const uint8_t* MaskRow(const CAlphaPlane* mask, int y, int width, std::vector<uint8_t>& scratch) {
  const uint8_t* row = mask ? mask->Row(y) : nullptr;
  if (row && mask->Width() >= width) return row;
  scratch.assign(size_t(std::max(width, 0)), 0);
  if (row) std::memcpy(scratch.data(), row, size_t(mask->Width()));
  return scratch.data();
}

}  // namespace transition::kernels
