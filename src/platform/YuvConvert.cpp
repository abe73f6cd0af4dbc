// BT.601 conversion of movie pictures. The SSE2 row computes the very sums of the plain one in 32-bit lanes
// (pmaddwd over pairs), so both give the same bytes.
#include "platform/YuvConvert.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

inline uint8_t Clamp8(int v) {
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

void RowPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, int from, int width, int shift, uint8_t* out) {
  for (int x = from; x < width; ++x) {
    uint8_t* p = out + x * 4;
    YuvToRgb(y[x], u[x >> shift], v[x >> shift], p[2], p[1], p[0]);
    p[3] = 0;
  }
}

#if defined(__SSE2__)
// Eight pixels of c = Y - 16, d = Cb - 128, e = Cr - 128 (16-bit lanes) into R, G and B (16-bit, unclamped).
inline void Kernel8(__m128i c, __m128i d, __m128i e, __m128i& r, __m128i& g, __m128i& b) {
  const __m128i kR = _mm_set1_epi32(int(uint32_t(409) << 16 | 298));
  const __m128i kB = _mm_set1_epi32(int(uint32_t(516) << 16 | 298));
  const __m128i kG1 = _mm_set1_epi32(int(uint32_t(uint16_t(-100)) << 16 | 298));
  const __m128i kG2 = _mm_set1_epi32(int(uint32_t(128) << 16 | uint16_t(-208)));
  const __m128i kRound = _mm_set1_epi32(128);
  const __m128i one = _mm_set1_epi16(1);
  __m128i ce0 = _mm_unpacklo_epi16(c, e), ce1 = _mm_unpackhi_epi16(c, e);
  __m128i cd0 = _mm_unpacklo_epi16(c, d), cd1 = _mm_unpackhi_epi16(c, d);
  __m128i e10 = _mm_unpacklo_epi16(e, one), e11 = _mm_unpackhi_epi16(e, one);
  __m128i r0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ce0, kR), kRound), 8);
  __m128i r1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(ce1, kR), kRound), 8);
  __m128i b0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(cd0, kB), kRound), 8);
  __m128i b1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(cd1, kB), kRound), 8);
  __m128i g0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(cd0, kG1), _mm_madd_epi16(e10, kG2)), 8);
  __m128i g1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(cd1, kG1), _mm_madd_epi16(e11, kG2)), 8);
  r = _mm_packs_epi32(r0, r1);
  g = _mm_packs_epi32(g0, g1);
  b = _mm_packs_epi32(b0, b1);
}

// Sixteen pixels a step; returns the first pixel left for the plain row.
int RowSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int shift, uint8_t* out) {
  if (shift > 1) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i k16 = _mm_set1_epi16(16), k128 = _mm_set1_epi16(128);
  int x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    __m128i ulo, uhi, vlo, vhi;
    if (shift == 1) {
      __m128i u8 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), zero);
      __m128i v8 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), zero);
      ulo = _mm_unpacklo_epi16(u8, u8);
      uhi = _mm_unpackhi_epi16(u8, u8);
      vlo = _mm_unpacklo_epi16(v8, v8);
      vhi = _mm_unpackhi_epi16(v8, v8);
    } else {
      __m128i uu = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
      __m128i vv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
      ulo = _mm_unpacklo_epi8(uu, zero);
      uhi = _mm_unpackhi_epi8(uu, zero);
      vlo = _mm_unpacklo_epi8(vv, zero);
      vhi = _mm_unpackhi_epi8(vv, zero);
    }
    __m128i rl, gl, bl, rh, gh, bh;
    Kernel8(_mm_sub_epi16(_mm_unpacklo_epi8(yy, zero), k16), _mm_sub_epi16(ulo, k128), _mm_sub_epi16(vlo, k128), rl, gl,
            bl);
    Kernel8(_mm_sub_epi16(_mm_unpackhi_epi8(yy, zero), k16), _mm_sub_epi16(uhi, k128), _mm_sub_epi16(vhi, k128), rh, gh,
            bh);
    __m128i r = _mm_packus_epi16(rl, rh), g = _mm_packus_epi16(gl, gh), b = _mm_packus_epi16(bl, bh);
    __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    __m128i rzLo = _mm_unpacklo_epi8(r, zero), rzHi = _mm_unpackhi_epi8(r, zero);
    auto* o = reinterpret_cast<__m128i*>(out + x * 4);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLo, rzLo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, rzLo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, rzHi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, rzHi));
  }
  return x;
}
#endif

// A row of B, G, R, 0 into the narrower formats, dropping low bits as the surfaces pack colours.
void PackRow(const uint8_t* bgrx, int width, int formatCode, uint8_t* out) {
  switch (formatCode) {
    case 888:
      for (int x = 0; x < width; ++x) {
        out[x * 3] = bgrx[x * 4];
        out[x * 3 + 1] = bgrx[x * 4 + 1];
        out[x * 3 + 2] = bgrx[x * 4 + 2];
      }
      break;
    case 565:
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgrx + x * 4;
        uint16_t w = uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
        out[x * 2] = uint8_t(w);
        out[x * 2 + 1] = uint8_t(w >> 8);
      }
      break;
    case 555:
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgrx + x * 4;
        uint16_t w = uint16_t((p[2] >> 3) << 10 | (p[1] >> 3) << 5 | p[0] >> 3);
        out[x * 2] = uint8_t(w);
        out[x * 2 + 1] = uint8_t(w >> 8);
      }
      break;
    default:
      break;
  }
}

}  // namespace

void YuvToRgb(int y, int u, int v, uint8_t& r, uint8_t& g, uint8_t& b) {
  const int c = 298 * (y - 16), d = u - 128, e = v - 128;
  r = Clamp8((c + 409 * e + 128) >> 8);
  g = Clamp8((c - 100 * d - 208 * e + 128) >> 8);
  b = Clamp8((c + 516 * d + 128) >> 8);
}

bool YuvHasSse2() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

void YuvRowToBgrx(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int chromaShiftX, uint8_t* out,
                  bool simd) {
  int from = 0;
#if defined(__SSE2__)
  if (simd) from = RowSse2(y, u, v, width, chromaShiftX, out);
#else
  (void)simd;
#endif
  RowPlain(y, u, v, from, width, chromaShiftX, out);
}

bool ConvertYuvPicture(const YuvPlanes& in, uint8_t* dst, int pitch, int formatCode, bool simd) {
  const int bytes = formatCode == 8888 ? 4 : formatCode == 888 ? 3 : (formatCode == 565 || formatCode == 555) ? 2 : 0;
  if (!bytes || !in.y || !in.u || !in.v || !dst || in.width <= 0 || in.height <= 0 || pitch < in.width * bytes ||
      in.chromaShiftX < 0 || in.chromaShiftX > 2 || in.chromaShiftY < 0 || in.chromaShiftY > 2)
    return false;
  std::vector<uint8_t> row;
  if (formatCode != 8888) row.resize(size_t(in.width) * 4);
  for (int yy = 0; yy < in.height; ++yy) {
    const int cy = yy >> in.chromaShiftY;
    const uint8_t* y = in.y + std::ptrdiff_t(yy) * in.yPitch;
    const uint8_t* u = in.u + std::ptrdiff_t(cy) * in.uPitch;
    const uint8_t* v = in.v + std::ptrdiff_t(cy) * in.vPitch;
    uint8_t* out = dst + std::ptrdiff_t(yy) * pitch;
    if (formatCode == 8888) {
      YuvRowToBgrx(y, u, v, in.width, in.chromaShiftX, out, simd);
    } else {
      YuvRowToBgrx(y, u, v, in.width, in.chromaShiftX, row.data(), simd);
      PackRow(row.data(), in.width, formatCode, out);
    }
  }
  return true;
}

}  // namespace platform
