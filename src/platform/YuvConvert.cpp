// BT.601 conversion of movie pictures in sixty-fourths, the arithmetic the SSE2 row does in 16-bit lanes; the
// plain row computes the same sums, so both give the same bytes.
#include "platform/YuvConvert.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// A picture is converted row by row: the vector loop takes whole blocks of sixteen pixels, and the
// plain loop finishes the row from where it stopped. Both produce bytes B, G, R, 0, which go
// straight to the destination or through a scratch row that is packed into 16 or 24 bits. The two
// loops must stay equal to the last bit, so a change to a factor, the rounding or the clamping in
// one has to be made in the other.
inline uint8_t Clamp8(int v) {
  return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The BT.601 factors in 1/64: luma 1.164 (as 18997 / 65536 of y * 257), its offset 16 * 1.164 * 64 (with a
// sixty-fourth more, so that y = 16 gives 0), and the chroma factors 2.018, 0.391, 0.813 and 1.596.
constexpr int kLumaScale = 18997;
constexpr int kLumaOffset = 1192;
// Each is the factor times 64, rounded: 2.018 * 64 = 129.15 gives 129. The largest product, 129 *
// 128 = 16512, fits a signed 16-bit lane.
constexpr int kBlueU = 129;
constexpr int kGreenU = 25;
constexpr int kGreenV = 52;
constexpr int kRedV = 102;

// Starts at `from`, so it can do a whole row or just the end the vector loop left. x >> shift
// picks the chroma sample: with shift 1, pixels 6 and 7 share sample 3.
void RowPlain(const uint8_t* y, const uint8_t* u, const uint8_t* v, int from, int width, int shift, uint8_t* out) {
  for (int x = from; x < width; ++x) {
    uint8_t* p = out + x * 4;
    YuvToRgb(y[x], u[x >> shift], v[x >> shift], p[2], p[1], p[0]);
    p[3] = 0;
  }
}

#if defined(__SSE2__)
// Sixteen pixels a step in 16-bit lanes; returns the first pixel left for the plain row. Sums that saturate
// are those the plain row clamps to 255 anyway, so both give the same bytes.
template <bool Stream>
int RowSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int shift, uint8_t* out) {
  // Chroma shared by four pixels has no vector form here; returning 0 leaves the whole row to the
  // plain loop.
  if (shift > 1) return 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i kLuma = _mm_set1_epi16(int16_t(kLumaScale)), kLumaBias = _mm_set1_epi16(kLumaOffset);
  const __m128i k128 = _mm_set1_epi16(128), kRound = _mm_set1_epi16(32);
  const __m128i kBu = _mm_set1_epi16(kBlueU), kGu = _mm_set1_epi16(kGreenU), kGv = _mm_set1_epi16(kGreenV),
                kRv = _mm_set1_epi16(kRedV);
  int x = 0;
  // The bound keeps the 16-byte luma load within the row. A width of 100 stops at 96 and leaves
  // four pixels.
  for (; x + 16 <= width; x += 16) {
    __m128i yy = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
    // y * 257 (the byte twice) times the scale, the top 16 bits: 1.164 (y - 16) in 1/64.
    __m128i lumaLo = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(yy, yy), kLuma), kLumaBias);
    __m128i lumaHi = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(yy, yy), kLuma), kLumaBias);
    __m128i bLo, bHi, gLo, gHi, rLo, rHi;
    // Plain multiplies and adds are enough: d and e lie in -128..127, so no product or green sum
    // leaves the signed 16-bit range.
    auto chroma = [&](__m128i d, __m128i e, __m128i& b, __m128i& g, __m128i& r) {
      b = _mm_mullo_epi16(d, kBu);
      g = _mm_add_epi16(_mm_mullo_epi16(d, kGu), _mm_mullo_epi16(e, kGv));
      r = _mm_mullo_epi16(e, kRv);
    };
    // Eight chroma samples serve sixteen pixels. Unpacking a register with itself doubles each
    // lane, which matches u[x >> 1] in the plain row.
    if (shift == 1) {
      __m128i d =
          _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + x / 2)), zero), k128);
      __m128i e =
          _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + x / 2)), zero), k128);
      __m128i b, g, r;
      chroma(d, e, b, g, r);
      bLo = _mm_unpacklo_epi16(b, b);
      bHi = _mm_unpackhi_epi16(b, b);
      gLo = _mm_unpacklo_epi16(g, g);
      gHi = _mm_unpackhi_epi16(g, g);
      rLo = _mm_unpacklo_epi16(r, r);
      rHi = _mm_unpackhi_epi16(r, r);
    } else {
      __m128i uu = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + x));
      __m128i vv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + x));
      chroma(_mm_sub_epi16(_mm_unpacklo_epi8(uu, zero), k128), _mm_sub_epi16(_mm_unpacklo_epi8(vv, zero), k128), bLo,
             gLo, rLo);
      chroma(_mm_sub_epi16(_mm_unpackhi_epi8(uu, zero), k128), _mm_sub_epi16(_mm_unpackhi_epi8(vv, zero), k128), bHi,
             gHi, rHi);
    }
    // Adds half of 64, shifts back to whole units, and packs with unsigned saturation, which does
    // the work of Clamp8.
    auto channel = [&](__m128i lo, __m128i hi) {
      return _mm_packus_epi16(_mm_srai_epi16(_mm_adds_epi16(lo, kRound), 6),
                              _mm_srai_epi16(_mm_adds_epi16(hi, kRound), 6));
    };
    // Luma reaches 17804 and blue chroma 16383, which together exceed 32767, so this sum must
    // saturate; a wrapped one would turn bright blue to 0. The held value still shifts to 511 and
    // packs to 255.
    __m128i b = channel(_mm_adds_epi16(lumaLo, bLo), _mm_adds_epi16(lumaHi, bHi));
    // Plain subtraction is enough for green: the result stays within -10971..27660.
    __m128i g = channel(_mm_sub_epi16(lumaLo, gLo), _mm_sub_epi16(lumaHi, gHi));
    __m128i r = channel(_mm_adds_epi16(lumaLo, rLo), _mm_adds_epi16(lumaHi, rHi));
    // Pairing B with G and R with zero, then interleaving those pairs as 16-bit units, yields B,
    // G, R, 0 for each pixel.
    __m128i bgLo = _mm_unpacklo_epi8(b, g), bgHi = _mm_unpackhi_epi8(b, g);
    __m128i rzLo = _mm_unpacklo_epi8(r, zero), rzHi = _mm_unpackhi_epi8(r, zero);
    auto* o = reinterpret_cast<__m128i*>(out + x * 4);
    // Streaming stores fault on an address that is not a multiple of 16. Row checks the start of
    // the row, and steps of 64 bytes keep it aligned.
    if constexpr (Stream) {
      _mm_stream_si128(o, _mm_unpacklo_epi16(bgLo, rzLo));
      _mm_stream_si128(o + 1, _mm_unpackhi_epi16(bgLo, rzLo));
      _mm_stream_si128(o + 2, _mm_unpacklo_epi16(bgHi, rzHi));
      _mm_stream_si128(o + 3, _mm_unpackhi_epi16(bgHi, rzHi));
    } else {
      _mm_storeu_si128(o, _mm_unpacklo_epi16(bgLo, rzLo));
      _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bgLo, rzLo));
      _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bgHi, rzHi));
      _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bgHi, rzHi));
    }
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
        // R 200, G 100, B 50 become 25, 25 and 6, packed as 0xCB26 and stored low byte first.
        uint16_t w = uint16_t((p[2] >> 3) << 11 | (p[1] >> 2) << 5 | p[0] >> 3);
        out[x * 2] = uint8_t(w);
        out[x * 2 + 1] = uint8_t(w >> 8);
      }
      break;
    case 555:
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = bgrx + x * 4;
        // Green loses a bit more than in 565 and the top bit stays 0: R 200, G 100, B 50 give
        // 0x6586.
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
  // The product peaks at 65535 * 18997, which still fits a 32-bit int. For y = 81, u = 90, v =
  // 240, luma is 4842, d is -38 and e is 112.
  const int luma = ((y * 257 * kLumaScale) >> 16) - kLumaOffset, d = u - 128, e = v - 128;
  // Continuing that example: red is (4842 + 11424 + 32) >> 6 = 254, green comes to 0, and blue is
  // negative before the clamp makes it 0.
  r = Clamp8((luma + kRedV * e + 32) >> 6);
  g = Clamp8((luma - kGreenU * d - kGreenV * e + 32) >> 6);
  b = Clamp8((luma + kBlueU * d + 32) >> 6);
}

// Decided when the code is built, not by asking the processor at run time.
bool YuvHasSse2() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

namespace {

// `stream`: the row goes past the cache (a picture's rows are read once, by the next copy), where it is
// aligned for it.
void Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int chromaShiftX, uint8_t* out, bool simd,
         bool stream) {
  int from = 0;
#if defined(__SSE2__)
  // Alignment is tested for each row, since a pitch that is not a multiple of 16 can align some
  // rows and not others; the bytes are the same either way.
  if (simd)
    from = stream && (reinterpret_cast<uintptr_t>(out) & 15) == 0 ? RowSse2<true>(y, u, v, width, chromaShiftX, out)
                                                                  : RowSse2<false>(y, u, v, width, chromaShiftX, out);
#else
  (void)simd;
  (void)stream;
#endif
  RowPlain(y, u, v, from, width, chromaShiftX, out);
}

}  // namespace

void YuvRowToBgrx(const uint8_t* y, const uint8_t* u, const uint8_t* v, int width, int chromaShiftX, uint8_t* out,
                  bool simd) {
  // Ordinary stores are used here, so this path needs no fence.
  Row(y, u, v, width, chromaShiftX, out, simd, false);
}

bool ConvertYuvPicture(const YuvPlanes& in, uint8_t* dst, int pitch, int formatCode, bool simd) {
  // An unknown format gives 0 bytes, which the check below refuses.
  const int bytes = formatCode == 8888 ? 4 : formatCode == 888 ? 3 : (formatCode == 565 || formatCode == 555) ? 2 : 0;
  // The pitch test also refuses a negative destination pitch. The source pitches are not tested,
  // so the planes must really hold the rows and samples that the size and shifts imply.
  if (!bytes || !in.y || !in.u || !in.v || !dst || in.width <= 0 || in.height <= 0 || pitch < in.width * bytes ||
      in.chromaShiftX < 0 || in.chromaShiftX > 2 || in.chromaShiftY < 0 || in.chromaShiftY > 2)
    return false;
  std::vector<uint8_t> row;
  // Only the narrower formats need the scratch row.
  if (formatCode != 8888) row.resize(size_t(in.width) * 4);
  for (int yy = 0; yy < in.height; ++yy) {
    // With a shift of 1, luma rows 0 and 1 both read chroma row 0. A height of 5 reads chroma rows
    // 0 to 2, so an odd size needs its chroma rounded up.
    const int cy = yy >> in.chromaShiftY;
    const uint8_t* y = in.y + std::ptrdiff_t(yy) * in.yPitch;
    const uint8_t* u = in.u + std::ptrdiff_t(cy) * in.uPitch;
    const uint8_t* v = in.v + std::ptrdiff_t(cy) * in.vPitch;
    uint8_t* out = dst + std::ptrdiff_t(yy) * pitch;
    if (formatCode == 8888) {
      Row(y, u, v, in.width, in.chromaShiftX, out, simd, true);
    } else {
      // Not streamed, because PackRow reads the scratch row back at once and wants it in the
      // cache.
      Row(y, u, v, in.width, in.chromaShiftX, row.data(), simd, false);
      PackRow(row.data(), in.width, formatCode, out);
    }
  }
#if defined(__SSE2__)
  // Streaming stores are weakly ordered. The fence puts them ahead of any later store, such as a
  // flag telling another thread that the picture is ready.
  _mm_sfence();
#endif
  return true;
}

}  // namespace platform
