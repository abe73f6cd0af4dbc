// SSE2 and portable forms of the byte-format row kernels.
#include "graphics/MixKernels.h"

#include <cstring>

#include "graphics/BlendTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixel::kernels {

namespace {

// Dividing by 256 instead of 255 makes the end weights fall one short: a = 200 with w = 0 gives
// 200 * 255 >> 8 = 199, and w = 255 gives b - 1 for a nonzero b. Callers that need a or b
// unchanged at the ends must copy them, as the group kernels do. w must stay within 0..255, or 255
// - w wraps.
inline uint8_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  return uint8_t((a * (255 - w) + b * w) >> 8);
}

// Works in groups of eight bytes counted from the start of the call. A group takes a or b
// unchanged only if all eight weights are 0 or all are 255; in a mixed group even a byte of weight
// 0 goes through Mix and may drop by one. Splitting a row at an offset that is not a multiple of
// eight therefore changes the result.
void GroupMixBytesScalar(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* wb, int bytes, bool inPlace) {
  const BlendTables& t = Tables();
  int k = 0;
  for (; k + 8 <= bytes; k += 8) {
    bool all0 = true, all255 = true;
    for (int j = 0; j < 8; ++j) {
      all0 &= wb[k + j] == 0;
      all255 &= wb[k + j] == 255;
    }
    if (all0) {
      // With inPlace the caller promises that out already holds a, so weight 0 means leaving the
      // bytes alone; the copy would also hand memcpy the same region twice.
      if (!inPlace) std::memcpy(out + k, a + k, 8);
    } else if (all255) {
      std::memcpy(out + k, b + k, 8);
    } else {
      for (int j = 0; j < 8; ++j) out[k + j] = Mix(a[k + j], b[k + j], wb[k + j]);
    }
  }
  // The last one to seven bytes form no full group and go through the table blend instead of Mix.
  // It takes the b side first, then a.
  for (; k < bytes; ++k) out[k] = TableBlend(t, b[k], a[k], wb[k]);
}

// Applies the eight-byte group rule of GroupMixBytesScalar to pairs of 4-byte pixels: both weights
// of a pair must be 0, or both 255, for a plain copy. Weights 0 and 80 mix both pixels, so the
// first one does not keep a exactly.
void GroupMix8888Scalar(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels, bool inPlace) {
  const BlendTables& t = Tables();
  int i = 0;
  for (; i + 2 <= pixels; i += 2) {
    uint32_t w0 = w[i], w1 = w[i + 1];
    int k = i * 4;
    if (w0 == 0 && w1 == 0) {
      if (!inPlace) std::memcpy(out + k, a + k, 8);
    } else if (w0 == 255 && w1 == 255) {
      std::memcpy(out + k, b + k, 8);
    } else {
      for (int j = 0; j < 4; ++j) out[k + j] = Mix(a[k + j], b[k + j], w0);
      for (int j = 4; j < 8; ++j) out[k + j] = Mix(a[k + j], b[k + j], w1);
    }
  }
  // An odd last pixel has no partner to form a group, so its four bytes use the table blend.
  if (i < pixels) {
    int k = i * 4;
    for (int j = 0; j < 4; ++j) out[k + j] = TableBlend(t, b[k + j], a[k + j], w[i]);
  }
}

// Scales each alpha by an opacity given as 0..256, where 256 is full. Alpha is raised by one so
// that 255 acts as a whole 256, while 0 stays 0: alpha 100 with opacityPlus 129 gives 101 * 129 /
// 256 = 50.
void OpacityWeightsScalar(const uint8_t* alpha, int n, uint32_t opacityPlus, uint8_t* out) {
  for (int i = 0; i < n; ++i) {
    const uint32_t ap = alpha[i] ? alpha[i] + 1u : 0u, e = opacityPlus * ap / 256;
    // Alpha 255 at opacityPlus 256 gives 256, which would become 0 in a byte without the clamp.
    out[i] = uint8_t(e > 255 ? 255 : e);
  }
}

// Mixes the three fields of a 16-bit pixel separately, with blue at bit 0, green at bit 5 and red
// at redShift. Weights run 0..256, so both ends are exact: 0 gives a's fields and 256 gives b's.
// Fields 10 and 31 at weight 64 give (10 * 192 + 31 * 64) >> 8 = 15. Bits outside the three fields
// come out as 0.
void MixFields16Scalar(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* weights, int pixels,
                       int redShift, int greenBits) {
  const int shifts[3] = {0, 5, redShift};
  const uint32_t masks[3] = {31, (1u << greenBits) - 1, 31};
  for (int i = 0; i < pixels; ++i) {
    // Pixels are put together from bytes, low byte first, so neither the alignment of the row nor
    // the byte order of the machine matters.
    const uint32_t pa = uint32_t(a[i * 2]) | (uint32_t(a[i * 2 + 1]) << 8);
    const uint32_t pb = uint32_t(b[i * 2]) | (uint32_t(b[i * 2 + 1]) << 8);
    const uint32_t w = weights[i];
    uint32_t r = 0;
    for (int c = 0; c < 3; ++c) {
      const uint32_t fa = (pa >> shifts[c]) & masks[c], fb = (pb >> shifts[c]) & masks[c];
      r |= (((fa * (256 - w) + fb * w) >> 8) & masks[c]) << shifts[c];
    }
    out[i * 2] = uint8_t(r);
    out[i * 2 + 1] = uint8_t(r >> 8);
  }
}

// One level for the whole row and no shortcut at the ends: level 0 still lowers every nonzero byte
// of a by one, and level 255 does the same to b. A caller that wants an untouched copy must not
// come here for it.
void FadeBytesScalar(uint8_t* out, const uint8_t* a, const uint8_t* b, int bytes, int level) {
  uint32_t g = uint32_t(level);
  for (int k = 0; k < bytes; ++k) out[k] = Mix(a[k], b[k], g);
}

// The product table is symmetric: P[x][w] is read as P[w][x], so that a fixed weight reads one
// 256-byte row of the table instead of a column through all of it.
void BilinearAcrossScalar(uint8_t* out, const uint8_t* row, const int* xs, const uint8_t* fx, int count) {
  const uint8_t* P = Tables().product;
  for (int k = 0; k < count; ++k) {
    const uint8_t* a = row + xs[k] * 4;
    const uint8_t* pa = P + (255 - fx[k]) * 256;
    const uint8_t* pb = P + fx[k] * 256;
    for (int j = 0; j < 4; ++j) out[k * 4 + j] = uint8_t(pa[a[j]] + pb[a[j + 4]]);
  }
}

// The vertical half of the bilinear step: one weight fy, 0..255, for the whole row, so the two
// table rows are picked once. The bytes are treated alike, whatever the pixel size. The weights
// add up to 255, so the sum of the two products fits a byte.
void BilinearDownScalar(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int fy, int bytes) {
  const uint8_t* pt = Tables().product + (255 - fy) * 256;
  const uint8_t* pb = Tables().product + fy * 256;
  for (int k = 0; k < bytes; ++k) out[k] = uint8_t(pt[top[k]] + pb[bottom[k]]);
}

// The one-byte-per-pixel form of the across step. It also writes the left neighbour, unblended, to
// first, so the caller gets the nearest-left sample from the same pass. row[xs[k] + 1] is read for
// every sample.
void BilinearAcrossBytesScalar(uint8_t* out, uint8_t* first, const uint8_t* row, const int* xs, const uint8_t* fx,
                               int count) {
  const uint8_t* P = Tables().product;
  for (int k = 0; k < count; ++k) {
    const uint32_t a = row[xs[k]], b = row[xs[k] + 1], f = fx[k];
    out[k] = uint8_t(P[(255 - f) * 256 + a] + P[f * 256 + b]);
    first[k] = uint8_t(a);
  }
}

// Blends s over d in place with table products. Unlike Mix this is exact at both ends, so the
// tests for 0 and 255 only save work. With s = 200, d = 100 and weight 128 the products are 100
// and 50, giving 100 + 100 - 50 = 150.
void TableBlend8888Scalar(uint8_t* d, const uint8_t* s, const uint8_t* w, int pixels) {
  for (int i = 0; i < pixels; ++i) {
    const uint32_t a = w[i];
    if (a == 0) continue;
    if (a == 255) {
      std::memcpy(d + i * 4, s + i * 4, 4);
      continue;
    }
    // R[d][a] = d - P[d][a]; both products read from the weight's row of the table.
    const uint8_t* pa = Tables().product + a * 256;
    for (int k = i * 4; k < i * 4 + 4; ++k) d[k] = uint8_t(pa[s[k]] + d[k] - pa[d[k]]);
  }
}

// Lightens d by the weighted source times the room left below 255. From d = 0 with s = 200 and
// weight 128 the product is 100, and 100 * 255 / 256 adds 99. The added part cannot exceed 255 -
// d, so no clamp is needed.
void ScreenWeighted8888Scalar(uint8_t* d, const uint8_t* s, const uint8_t* w, int pixels) {
  const uint8_t* P = Tables().product;
  for (int i = 0; i < pixels; ++i) {
    const uint32_t e = w[i];
    if (e == 0) continue;
    for (int k = i * 4; k < i * 4 + 4; ++k) d[k] = uint8_t(d[k] + P[e * 256 + s[k]] * (255u - d[k]) / 256);
  }
}

// keep is a yes/no mask: any nonzero value passes the weight on whole, it does not scale it.
void KeepWeightsScalar(uint8_t* out, const uint8_t* w, const uint8_t* keep, int n) {
  for (int i = 0; i < n; ++i) out[i] = keep[i] ? w[i] : 0;
}

void AddSaturatedScalar(uint8_t* d, const uint8_t* w, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t v = uint32_t(d[i]) + w[i];
    d[i] = uint8_t(v > 255 ? 255 : v);
  }
}

// Fades a row towards a repeating pattern of period bytes, through one lookup table per pattern
// byte. period must be 1..4, the number of tables there is room for, and f must be 0..255. The
// tables are filled on every call, so the cost pays off on long rows.
void ColorFadeBytesScalar(uint8_t* d, int bytes, const uint8_t* colour, int period, uint32_t f) {
  // Per byte of the pattern, the blend of every destination value: 256 entries a byte, read from L1.
  const uint8_t* pf = Tables().product + f * 256;
  uint8_t lut[4][256];
  for (int k = 0; k < period; ++k)
    for (int v = 0; v < 256; ++v) lut[k][v] = uint8_t(pf[colour[k]] + v - pf[v]);
  // k is the place in the pattern and starts at 0, so d must point at the first byte of a pixel.
  for (int i = 0, k = 0; i < bytes; ++i, k = k + 1 == period ? 0 : k + 1) d[i] = lut[k][d[i]];
}

#if defined(__SSE2__)

// Interleaving bytes with zero widens them to unsigned 16-bit lanes; the same value serves as the
// comparand in the tests for weight 0.
const __m128i kZero = _mm_setzero_si128();

// floor((a * (255 - w) + b * w) / 256) on 8 16-bit lanes; the sum never exceeds 255 * 255.
inline __m128i MixLanes(__m128i a, __m128i b, __m128i w) {
  const __m128i c255 = _mm_set1_epi16(255);
  __m128i sum = _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(c255, w)), _mm_mullo_epi16(b, w));
  // The shift must be the logical one: sums reach 65025, which an arithmetic shift would take as
  // negative.
  return _mm_srli_epi16(sum, 8);
}

// Mix for sixteen bytes at once. The low and high halves are widened, mixed and packed back in the
// same order; each result is at most 254, so the saturating pack changes nothing.
inline __m128i MixBytes16(__m128i a, __m128i b, __m128i w) {
  __m128i lo = MixLanes(_mm_unpacklo_epi8(a, kZero), _mm_unpacklo_epi8(b, kZero), _mm_unpacklo_epi8(w, kZero));
  __m128i hi = MixLanes(_mm_unpackhi_epi8(a, kZero), _mm_unpackhi_epi8(b, kZero), _mm_unpackhi_epi8(w, kZero));
  return _mm_packus_epi16(lo, hi);
}

// Repeats each of four weight bytes over the four bytes of its pixel: 1, 2, 3, 4 becomes 1111 2222
// 3333 4444. The first unpack doubles every byte, the second doubles every pair. The lowest byte
// of w4 belongs to the first pixel.
inline __m128i SpreadWeights(uint32_t w4) {
  __m128i w = _mm_cvtsi32_si128(int(w4));
  w = _mm_unpacklo_epi8(w, w);
  return _mm_unpacklo_epi16(w, w);
}

// Four 8888 pixels mixed by their weights (4 bytes of w4), no group shortcuts.
inline __m128i MixPlain4(__m128i a, __m128i b, uint32_t w4) {
  return MixBytes16(a, b, SpreadWeights(w4));
}

// Four 8888 pixels with the per-pixel weights of `w4` (4 bytes): the mix of each 8-byte group, or a
// or b for the groups whose two weights are both 0 or both 255.
inline __m128i Mix4Pixels(__m128i a, __m128i b, uint32_t w4) {
  const __m128i w = SpreadWeights(w4);
  __m128i r = MixBytes16(a, b, w);
  __m128i z = _mm_cmpeq_epi32(w, kZero);
  __m128i f = _mm_cmpeq_epi32(w, _mm_set1_epi32(-1));
  // The shuffle swaps the two pixels within each 8-byte group, so the AND leaves a mask only where
  // both partners qualify. Weights 0, 0, 255, 80 select a for the first two pixels and leave the
  // last two mixed.
  __m128i zg = _mm_and_si128(z, _mm_shuffle_epi32(z, _MM_SHUFFLE(2, 3, 0, 1)));
  __m128i fg = _mm_and_si128(f, _mm_shuffle_epi32(f, _MM_SHUFFLE(2, 3, 0, 1)));
  // The three sources have disjoint masks: the mix is cleared wherever a or b is taken, and the
  // ORs then put the register together.
  r = _mm_andnot_si128(_mm_or_si128(zg, fg), r);
  return _mm_or_si128(r, _mm_or_si128(_mm_and_si128(zg, a), _mm_and_si128(fg, b)));
}

// memcpy allows a load from any address. The first weight lands in the lowest byte, as
// SpreadWeights expects.
inline uint32_t Load4(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Gives the same bytes as GroupMix8888Scalar, taking steps of 16, 4, 2 and 1 pixels; a row of 23
// goes 16 + 4 + 2 + 1. Every step but the last is even, so pairs stay aligned with those of the
// scalar form.
void GroupMix8888Sse2(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* w, int pixels, bool inPlace) {
  const __m128i ones = _mm_set1_epi32(-1);
  int i = 0;
  for (; i + 16 <= pixels; i += 16) {
    __m128i w16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    // One bit per pixel: bit n is set when weight n is 0. The mask of 255s below has the same
    // layout, and each run of four bits describes one register of pixels.
    int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(w16, kZero));
    if (zeros == 0xFFFF) {
      if (!inPlace) std::memcpy(out + i * 4, a + i * 4, 64);
      continue;
    }
    int full = _mm_movemask_epi8(_mm_cmpeq_epi8(w16, ones));
    if (full == 0xFFFF) {
      std::memcpy(out + i * 4, b + i * 4, 64);
      continue;
    }
    if ((zeros | full) == 0) {
      // All sixteen partly transparent: no group can take a shortcut.
      for (int q = 0; q < 4; ++q) {
        const int k = (i + q * 4) * 4;
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), MixPlain4(va, vb, Load4(w + i + q * 4)));
      }
      continue;
    }
    for (int q = 0; q < 4; ++q) {
      int z4 = (zeros >> (q * 4)) & 0xF, f4 = (full >> (q * 4)) & 0xF;
      const int k = (i + q * 4) * 4;
      if (z4 == 0xF) {
        if (!inPlace) std::memcpy(out + k, a + k, 16);
      } else if (f4 == 0xF) {
        std::memcpy(out + k, b + k, 16);
      } else {
        __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        // Without a weight of 0 or 255 among the four no group can take a shortcut.
        __m128i r = (z4 | f4) ? Mix4Pixels(va, vb, Load4(w + i + q * 4)) : MixPlain4(va, vb, Load4(w + i + q * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
      }
    }
  }
  for (; i + 4 <= pixels; i += 4) {
    const int k = i * 4;
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), Mix4Pixels(va, vb, Load4(w + i)));
  }
  // The half-register load and store touch just the eight bytes of two pixels. The upper lanes
  // hold zeros and are never stored.
  if (i + 2 <= pixels) {
    const int k = i * 4;
    __m128i va = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + k));
    __m128i vb = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + k));
    // Reads two weights one by one, since Load4 would run past the end of the weight row.
    uint32_t w2 = uint32_t(w[i]) | (uint32_t(w[i + 1]) << 8);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), Mix4Pixels(va, vb, w2));
    i += 2;
  }
  if (i < pixels) {
    const BlendTables& t = Tables();
    const int k = i * 4;
    for (int j = 0; j < 4; ++j) out[k + j] = TableBlend(t, b[k + j], a[k + j], w[i]);
  }
}

// Each register holds two of the eight-byte groups, so both halves are tested separately. The
// output matches GroupMixBytesScalar.
void GroupMixBytesSse2(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* wb, int bytes, bool inPlace) {
  const __m128i ones = _mm_set1_epi32(-1);
  int k = 0;
  for (; k + 16 <= bytes; k += 16) {
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(wb + k));
    int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(w, kZero));
    int full = _mm_movemask_epi8(_mm_cmpeq_epi8(w, ones));
    if (zeros == 0xFFFF) {
      if (!inPlace) std::memcpy(out + k, a + k, 16);
      continue;
    }
    if (full == 0xFFFF) {
      std::memcpy(out + k, b + k, 16);
      continue;
    }
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    __m128i r = MixBytes16(va, vb, w);
    // Groups of 8 whose weights are all 0 or all 255 take a or b unchanged.
    __m128i zg = _mm_set_epi64x((zeros >> 8) == 0xFF ? -1 : 0, (zeros & 0xFF) == 0xFF ? -1 : 0);
    // The upper half is the first argument: bits 8..15 of the byte mask stand for bytes 8..15 of
    // the register.
    __m128i fg = _mm_set_epi64x((full >> 8) == 0xFF ? -1 : 0, (full & 0xFF) == 0xFF ? -1 : 0);
    r = _mm_andnot_si128(_mm_or_si128(zg, fg), r);
    r = _mm_or_si128(r, _mm_or_si128(_mm_and_si128(zg, va), _mm_and_si128(fg, vb)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
  }
  // Up to 15 bytes remain, which the scalar form takes as at most one full group and then table
  // blends. k is a multiple of 16, so the group boundaries stay where they were.
  GroupMixBytesScalar(out + k, a + k, b + k, wb + k, bytes - k, inPlace);
}

// Matches the scalar form for opacityPlus up to 256. Above that the two part ways, as the
// multiplication is left out here.
void OpacityWeightsSse2(const uint8_t* alpha, int n, uint32_t opacityPlus, uint8_t* out) {
  const __m128i one = _mm_set1_epi16(1), bp = _mm_set1_epi16(short(opacityPlus));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    // a+ = a + 1, or 0 for 0: adding the all-ones of the zero test takes the 1 back.
    __m128i lo = _mm_unpacklo_epi8(a, kZero), hi = _mm_unpackhi_epi8(a, kZero);
    lo = _mm_add_epi16(_mm_add_epi16(lo, one), _mm_cmpeq_epi16(lo, kZero));
    hi = _mm_add_epi16(_mm_add_epi16(hi, one), _mm_cmpeq_epi16(hi, kZero));
    // At 256 the product would leave the raised alpha as it is, but 256 * 256 overflows a 16-bit
    // lane to 0, so the step is skipped. Below 256 the largest product is 256 * 255 = 65280, which
    // fits.
    if (opacityPlus < 256) {
      lo = _mm_srli_epi16(_mm_mullo_epi16(lo, bp), 8);
      hi = _mm_srli_epi16(_mm_mullo_epi16(hi, bp), 8);
    }
    // The unsigned saturating pack does the clamp, turning a lane of 256 into 255.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  OpacityWeightsScalar(alpha + i, n - i, opacityPlus, out + i);
}

void MixFields16Sse2(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* weights, int pixels,
                     int redShift, int greenBits) {
  const __m128i c256 = _mm_set1_epi16(256);
  const __m128i m5 = _mm_set1_epi16(31), mg = _mm_set1_epi16(short((1 << greenBits) - 1));
  // The red shift is known only at run time, so it sits in a register for the shift forms that
  // take their count from one.
  const __m128i red = _mm_cvtsi32_si128(redShift);
  int i = 0;
  // Eight pixels a step in 16-bit lanes; every product stays below 63 * 256.
  for (; i + 8 <= pixels; i += 8) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i * 2));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i * 2));
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i));
    const __m128i iw = _mm_sub_epi16(c256, w);
    // A weighted mean cannot exceed the larger of its two fields, so the result needs no mask
    // before it is shifted back into place.
    auto field = [&](__m128i fa, __m128i fb) {
      return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(fa, iw), _mm_mullo_epi16(fb, w)), 8);
    };
    const __m128i blue = field(_mm_and_si128(va, m5), _mm_and_si128(vb, m5));
    const __m128i green = field(_mm_and_si128(_mm_srli_epi16(va, 5), mg), _mm_and_si128(_mm_srli_epi16(vb, 5), mg));
    const __m128i r = field(_mm_and_si128(_mm_srl_epi16(va, red), m5), _mm_and_si128(_mm_srl_epi16(vb, red), m5));
    const __m128i v = _mm_or_si128(_mm_or_si128(blue, _mm_slli_epi16(green, 5)), _mm_sll_epi16(r, red));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2), v);
  }
  // weights counts 16-bit entries and moves by i, while the pixel rows are byte pointers and move
  // by i * 2.
  MixFields16Scalar(out + i * 2, a + i * 2, b + i * 2, weights + i, pixels - i, redShift, greenBits);
}

// The same sum as MixBytes16, but with a single level the two weight registers are set up once,
// before the loop. level must be 0..255.
void FadeBytesSse2(uint8_t* out, const uint8_t* a, const uint8_t* b, int bytes, int level) {
  const __m128i wa = _mm_set1_epi16(short(255 - level));
  const __m128i wb = _mm_set1_epi16(short(level));
  int k = 0;
  for (; k + 16 <= bytes; k += 16) {
    __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
    __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, kZero), wa),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(vb, kZero), wb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, kZero), wa),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(vb, kZero), wb));
    __m128i r = _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), r);
  }
  FadeBytesScalar(out + k, a + k, b + k, bytes - k, level);
}

// floor(x * y / 255) on 16-bit lanes: floor(p * 0x8081 / 2^23) equals floor(p / 255) for every
// 16-bit p, so the product table is matched exactly.
inline __m128i ProductLanes(__m128i x, __m128i y) {
  const __m128i p = _mm_mullo_epi16(x, y);
  return _mm_srli_epi16(_mm_mulhi_epu16(p, _mm_set1_epi16(short(0x8081))), 7);
}

// weights must be what PrepareAcross made from the same fx: the vector loop reads weights, while
// the scalar tail reads fx. Each sample loads eight bytes, its pixel and the right neighbour.
void BilinearAcrossSse2(uint8_t* out, const uint8_t* row, const int* xs, const uint8_t* fx, const int16_t* weights,
                        int count) {
  // One pixel and its right neighbour in 16-bit lanes, times (255 - fx) for the first four and fx
  // for the other four; the two halves added give the four bytes of the sample.
  auto across = [&](int k) {
    const __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + xs[k] * 4)), kZero);
    return ProductLanes(pair, _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + k * 8)));
  };
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128i p0 = across(k), p1 = across(k + 1), p2 = across(k + 2), p3 = across(k + 3);
    // Each product register has the left pixel in its low half and the right one in its high half.
    // Regrouping the halves lets one addition finish two samples.
    const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi64(p0, p1), _mm_unpackhi_epi64(p0, p1));
    const __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi64(p2, p3), _mm_unpackhi_epi64(p2, p3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k * 4), _mm_packus_epi16(s01, s23));
  }
  BilinearAcrossScalar(out + k * 4, row, xs + k, fx + k, count - k);
}

// Two row products per byte, as in the scalar form. Their weights add up to 255, so the lanes
// never pass 255 and the pack does not clip.
void BilinearDownSse2(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int fy, int bytes) {
  const __m128i f = _mm_set1_epi16(short(fy)), nf = _mm_set1_epi16(short(255 - fy));
  int k = 0;
  for (; k + 16 <= bytes; k += 16) {
    const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + k));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + k));
    const __m128i lo =
        _mm_add_epi16(ProductLanes(_mm_unpacklo_epi8(t, kZero), nf), ProductLanes(_mm_unpacklo_epi8(b, kZero), f));
    const __m128i hi =
        _mm_add_epi16(ProductLanes(_mm_unpackhi_epi8(t, kZero), nf), ProductLanes(_mm_unpackhi_epi8(b, kZero), f));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
  }
  BilinearDownScalar(out + k, top + k, bottom + k, fy, bytes - k);
}

void BilinearAcrossBytesSse2(uint8_t* out, uint8_t* first, const uint8_t* row, const int* xs, const uint8_t* fx,
                             int count) {
  const __m128i c255 = _mm_set1_epi16(255), ones = _mm_set1_epi16(1), low = _mm_set1_epi16(0xFF);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    // Eight (a, b) neighbour pairs, one per 16-bit lane.
    __m128i pairs = _mm_setzero_si128();
    uint16_t pair;
// The insert needs its lane number as a compile-time constant, hence a macro written out eight
// times and not a loop. Each two-byte load puts the left neighbour in the low byte and the right
// one in the high byte.
#define NVX_PAIR(n)                       \
  std::memcpy(&pair, row + xs[k + n], 2); \
  pairs = _mm_insert_epi16(pairs, int(pair), n)
    NVX_PAIR(0);
    NVX_PAIR(1);
    NVX_PAIR(2);
    NVX_PAIR(3);
    NVX_PAIR(4);
    NVX_PAIR(5);
    NVX_PAIR(6);
    NVX_PAIR(7);
#undef NVX_PAIR
    // Weights (255 - fx, fx) beside each pair; adjacent products summed by madd.
    const __m128i f = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(fx + k)), kZero);
    const __m128i nf = _mm_sub_epi16(c255, f);
    // Widening the pairs gives lanes a, b, a, b, and interleaving nf with f gives 255 - fx, fx in
    // the same order, so each byte meets its own weight.
    const __m128i lo = ProductLanes(_mm_unpacklo_epi8(pairs, kZero), _mm_unpacklo_epi16(nf, f));
    const __m128i hi = ProductLanes(_mm_unpackhi_epi8(pairs, kZero), _mm_unpackhi_epi16(nf, f));
    // Multiplying by ones makes madd a plain sum of neighbouring lanes. The 32-bit sums are at
    // most 255, so both packs only narrow them.
    const __m128i sums = _mm_packs_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(sums, sums));
    // The low byte of each pair is the left neighbour, which is what first receives.
    const __m128i a = _mm_and_si128(pairs, low);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(first + k), _mm_packus_epi16(a, a));
  }
  BilinearAcrossBytesScalar(out + k, first + k, row, xs + k, fx + k, count - k);
}

void TableBlend8888Sse2(uint8_t* d, const uint8_t* s, const uint8_t* w, int pixels) {
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const uint32_t w4 = Load4(w + i);
    // Only four equal end weights are cut short. A mixed set needs no masks as in Mix4Pixels,
    // because the formula itself gives d at weight 0 and s at 255.
    if (w4 == 0) continue;
    uint8_t* dp = d + i * 4;
    const uint8_t* sp = s + i * 4;
    if (w4 == 0xFFFFFFFFu) {
      std::memcpy(dp, sp, 16);
      continue;
    }
    // P[s][w] + d - P[d][w], every term exact in 16-bit lanes.
    const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
    const __m128i vw = SpreadWeights(w4);
    const __m128i dl = _mm_unpacklo_epi8(vd, kZero), dh = _mm_unpackhi_epi8(vd, kZero);
    const __m128i wl = _mm_unpacklo_epi8(vw, kZero), wh = _mm_unpackhi_epi8(vw, kZero);
    const __m128i lo =
        _mm_add_epi16(ProductLanes(_mm_unpacklo_epi8(vs, kZero), wl), _mm_sub_epi16(dl, ProductLanes(dl, wl)));
    const __m128i hi =
        _mm_add_epi16(ProductLanes(_mm_unpackhi_epi8(vs, kZero), wh), _mm_sub_epi16(dh, ProductLanes(dh, wh)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
  }
  TableBlend8888Scalar(d + i * 4, s + i * 4, w + i, pixels - i);
}

// The same result as the scalar form. Weight 0 adds nothing, so skipping four zero weights only
// saves work, and lanes of weight 0 in a mixed set keep d.
void ScreenWeighted8888Sse2(uint8_t* d, const uint8_t* s, const uint8_t* w, int pixels) {
  const __m128i c255 = _mm_set1_epi16(255);
  int i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const uint32_t w4 = Load4(w + i);
    if (w4 == 0) continue;
    uint8_t* dp = d + i * 4;
    const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dp));
    const __m128i vs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    const __m128i vw = SpreadWeights(w4);
    // The weighted colour times (255 - d) stays below 2^16.
    auto screen = [&](__m128i dl, __m128i sl, __m128i wl) {
      const __m128i weighted = ProductLanes(sl, wl);
      return _mm_add_epi16(dl, _mm_srli_epi16(_mm_mullo_epi16(weighted, _mm_sub_epi16(c255, dl)), 8));
    };
    const __m128i lo = screen(_mm_unpacklo_epi8(vd, kZero), _mm_unpacklo_epi8(vs, kZero), _mm_unpacklo_epi8(vw, kZero));
    const __m128i hi = screen(_mm_unpackhi_epi8(vd, kZero), _mm_unpackhi_epi8(vs, kZero), _mm_unpackhi_epi8(vw, kZero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dp), _mm_packus_epi16(lo, hi));
  }
  ScreenWeighted8888Scalar(d + i * 4, s + i * 4, w + i, pixels - i);
}

void KeepWeightsSse2(uint8_t* out, const uint8_t* w, const uint8_t* keep, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + i));
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    // The compare marks the places where keep is 0, and andnot clears the weights there.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_andnot_si128(_mm_cmpeq_epi8(k, kZero), v));
  }
  KeepWeightsScalar(out + i, w + i, keep + i, n - i);
}

void AddSaturatedSse2(uint8_t* d, const uint8_t* w, int n) {
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    // The unsigned saturating add stops at 255, as the scalar clamp does.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(a, b));
  }
  AddSaturatedScalar(d + i, w + i, n - i);
}

void ColorFade8888Sse2(uint8_t* d, int bytes, const uint8_t* colour, uint32_t f) {
  const uint8_t* pf = Tables().product + f * 256;
  // The colour's products are the same for every pixel, so they are computed once and laid out for
  // two pixels, byte 0 in the lowest lane.
  const __m128i k = _mm_setr_epi16(pf[colour[0]], pf[colour[1]], pf[colour[2]], pf[colour[3]], pf[colour[0]],
                                   pf[colour[1]], pf[colour[2]], pf[colour[3]]);
  const __m128i vf = _mm_set1_epi16(short(f));
  int i = 0;
  for (; i + 16 <= bytes; i += 16) {
    // P[c][f] + d - P[d][f], every term exact in 16-bit lanes.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i lo = _mm_unpacklo_epi8(v, kZero), hi = _mm_unpackhi_epi8(v, kZero);
    const __m128i rl = _mm_add_epi16(k, _mm_sub_epi16(lo, ProductLanes(lo, vf)));
    const __m128i rh = _mm_add_epi16(k, _mm_sub_epi16(hi, ProductLanes(hi, vf)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(rl, rh));
  }
  // i is a multiple of 16 and so of the 4-byte pattern, which lets the tail start again at
  // colour[0].
  ColorFadeBytesScalar(d + i, bytes - i, colour, 4, f);
}

#endif

}  // namespace

// sse2 picks the form at run time; a build without SSE2 ignores it and takes the scalar one. Both
// forms write the same bytes. out may be a itself, and inPlace must then be true; it must not
// overlap b, which is copied with memcpy.
void GroupMix8888(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* weights, int pixels, bool inPlace,
                  bool sse2) {
#if defined(__SSE2__)
  if (sse2) return GroupMix8888Sse2(out, a, b, weights, pixels, inPlace);
#endif
  (void)sse2;
  GroupMix8888Scalar(out, a, b, weights, pixels, inPlace);
}

// Takes one weight per byte, so it suits any pixel size. With 3-byte pixels a group of eight cuts
// across pixels, and the weights of neighbouring pixels then decide together whether it is copied
// or mixed.
void GroupMixBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* byteWeights, int bytes,
                   bool inPlace, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return GroupMixBytesSse2(out, a, b, byteWeights, bytes, inPlace);
#endif
  (void)sse2;
  GroupMixBytesScalar(out, a, b, byteWeights, bytes, inPlace);
}

// Turns pixel weights into the byte weights GroupMixBytes takes: 10, 200 at three bytes a pixel
// becomes 10, 10, 10, 200, 200, 200. out needs pixels * bytesPerPixel bytes and must not overlap
// weights.
void ExpandWeights(const uint8_t* weights, int pixels, int bytesPerPixel, uint8_t* out) {
  for (int i = 0; i < pixels; ++i) {
    for (int j = 0; j < bytesPerPixel; ++j) out[i * bytesPerPixel + j] = weights[i];
  }
}

void OpacityWeights(const uint8_t* alpha, int n, uint32_t opacityPlus, uint8_t* out, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return OpacityWeightsSse2(alpha, n, opacityPlus, out);
#endif
  (void)sse2;
  OpacityWeightsScalar(alpha, n, opacityPlus, out);
}

// Weights here are 16-bit because they go up to 256, one more than a byte holds.
void MixFields16(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint16_t* weights, int pixels, int redShift,
                 int greenBits, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return MixFields16Sse2(out, a, b, weights, pixels, redShift, greenBits);
#endif
  (void)sse2;
  MixFields16Scalar(out, a, b, weights, pixels, redShift, greenBits);
}

void FadeBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, int bytes, int level, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return FadeBytesSse2(out, a, b, bytes, level);
#endif
  (void)sse2;
  FadeBytesScalar(out, a, b, bytes, level);
}

// Lays out eight lanes per sample, four of 255 - fx and then four of fx, to match a pixel and its
// right neighbour. weights needs count * 8 entries. They depend on fx alone, so one set serves
// every row sampled with the same fx.
void PrepareAcross(const uint8_t* fx, int count, int16_t* weights) {
  for (int k = 0; k < count; ++k) {
    for (int j = 0; j < 4; ++j) {
      weights[k * 8 + j] = int16_t(255 - fx[k]);
      weights[k * 8 + 4 + j] = int16_t(fx[k]);
    }
  }
}

// weights is read only by the SSE2 form and fx only by the scalar one and the tail, so both must
// be passed and must agree.
void BilinearAcross8888(uint8_t* out, const uint8_t* row, const int* xs, const uint8_t* fx, const int16_t* weights,
                        int count, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return BilinearAcrossSse2(out, row, xs, fx, weights, count);
#endif
  (void)weights;
  (void)sse2;
  BilinearAcrossScalar(out, row, xs, fx, count);
}

void BilinearDown(uint8_t* out, const uint8_t* top, const uint8_t* bottom, int fy, int bytes, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return BilinearDownSse2(out, top, bottom, fy, bytes);
#endif
  (void)sse2;
  BilinearDownScalar(out, top, bottom, fy, bytes);
}

void BilinearAcrossBytes(uint8_t* out, uint8_t* first, const uint8_t* row, const int* xs, const uint8_t* fx, int count,
                         bool sse2) {
#if defined(__SSE2__)
  if (sse2) return BilinearAcrossBytesSse2(out, first, row, xs, fx, count);
#endif
  (void)sse2;
  BilinearAcrossBytesScalar(out, first, row, xs, fx, count);
}

void TableBlend8888(uint8_t* d, const uint8_t* s, const uint8_t* weights, int pixels, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return TableBlend8888Sse2(d, s, weights, pixels);
#endif
  (void)sse2;
  TableBlend8888Scalar(d, s, weights, pixels);
}

void ScreenWeighted8888(uint8_t* d, const uint8_t* s, const uint8_t* weights, int pixels, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return ScreenWeighted8888Sse2(d, s, weights, pixels);
#endif
  (void)sse2;
  ScreenWeighted8888Scalar(d, s, weights, pixels);
}

void KeepWeights(uint8_t* out, const uint8_t* w, const uint8_t* keep, int n, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return KeepWeightsSse2(out, w, keep, n);
#endif
  (void)sse2;
  KeepWeightsScalar(out, w, keep, n);
}

void AddSaturated(uint8_t* d, const uint8_t* w, int n, bool sse2) {
#if defined(__SSE2__)
  if (sse2) return AddSaturatedSse2(d, w, n);
#endif
  (void)sse2;
  AddSaturatedScalar(d, w, n);
}

// The vector form is limited to period 4, where sixteen bytes hold whole repeats of the pattern;
// with period 3 each register would start at a different colour byte.
void ColorFadeBytes(uint8_t* d, int bytes, const uint8_t* colour, int period, uint32_t f, bool sse2) {
#if defined(__SSE2__)
  if (sse2 && period == 4) return ColorFade8888Sse2(d, bytes, colour, f);
#endif
  (void)sse2;
  ColorFadeBytesScalar(d, bytes, colour, period, f);
}

}  // namespace pixel::kernels
