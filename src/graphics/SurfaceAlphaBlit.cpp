// The alpha blits: source over destination by the source alpha, and by alpha x opacity.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DebugLog.h"
#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"
#include "platform/Sjis.h"

using namespace pixel;

namespace {

void LogUnknownFormat(bool simd, bool bitBltAlpha) {
  if (simd) {
    DebugLog().Printf("%s", sjis(u8"CDirectDrawSurface::InnerAlphaBlt(MMX on)で謎のピクセルフォーマットが…").c_str());
  } else if (bitBltAlpha) {
    DebugLog().Printf("%s", sjis(u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…").c_str());
  } else {
    DebugLog().Printf("%s", sjis(u8"CDirectDrawSurface::InnerAlphaBlt(MMX off)で謎のピクセルフォーマットが…").c_str());
  }
}

// One row of a byte-format blend of s over d with weight w[i] per pixel (0..255), in the active
// variant: the table blend (plain) or the grouped mix (SIMD).
template <class F>
void BlendByteRow(uint8_t* d, const uint8_t* s, const uint8_t* w, int n, bool simd, std::vector<uint8_t>& scratch) {
  if (simd) {
    const bool sse2 = UseSse2();
    if constexpr (F::kBytes == 4) {
      kernels::GroupMix8888(d, d, s, w, n, true, sse2);
    } else {
      // The weights are spread to one per byte first, as the groups of 8 bytes cross pixels.
      scratch.resize(size_t(n) * F::kBytes);
      kernels::ExpandWeights(w, n, F::kBytes, scratch.data());
      kernels::GroupMixBytes(d, d, s, scratch.data(), n * F::kBytes, true, sse2);
    }
    return;
  }
  const BlendTables& t = Tables();
  for (int i = 0; i < n; ++i) {
    // Runs of 8 transparent or opaque pixels are skipped or copied whole (the same bytes).
    if ((i & 7) == 0 && i + 8 <= n) {
      uint64_t run;
      std::memcpy(&run, w + i, 8);
      if (run == 0 || run == ~uint64_t(0)) {
        if (run) std::memcpy(d + i * F::kBytes, s + i * F::kBytes, size_t(8 * F::kBytes));
        i += 7;
        continue;
      }
    }
    const uint32_t a = w[i];
    uint8_t* dp = d + i * F::kBytes;
    const uint8_t* sp = s + i * F::kBytes;
    // The table blend gives d at weight 0 and s at 255 exactly.
    if (a == 0) continue;
    if (a == 255) {
      for (int k = 0; k < F::kBytes; ++k) dp[k] = sp[k];
      continue;
    }
    for (int k = 0; k < F::kBytes; ++k) dp[k] = TableBlend(t, sp[k], dp[k], a);
  }
}

// One row of a 16-bit format: floor((s * e + d * (256 - e)) / 256) per field with e = weight(i) in 0..256,
// in both variants; the SIMD one eight pixels at a time.
template <class F, class Weight>
void MixFieldRow(uint8_t* d, const uint8_t* s, int n, bool simd, std::vector<uint16_t>& weights, Weight weight) {
  if (simd) {
    for (int i = 0; i < n; ++i) weights[size_t(i)] = uint16_t(weight(i));
    kernels::MixFields16(d, d, s, weights.data(), n, F::kRedShift, F::kGreenBits, UseSse2());
    return;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t e = weight(i);
    if (e == 0) continue;
    uint8_t* dp = d + i * 2;
    F::Store(dp, MixFields<F>(F::Load(s + i * 2), F::Load(dp), e, 256 - e));
  }
}

// One row of the alpha blit where every alpha is 255: the source's pixels, as the blend gives them
// (which for 555 leaves the unused top bit 0).
template <class F>
void CopyOpaqueRow(uint8_t* d, const uint8_t* s, int n) {
  if constexpr (F::kCode == kFormat555) {
    for (int i = 0; i < n; ++i) F::Store(d + i * 2, F::Load(s + i * 2) & 0x7FFF);
  } else {
    std::memmove(d, s, size_t(n) * F::kBytes);
  }
}

// The part [lo, hi) of a blit row of n pixels from source column sx worth blending, by the extent of
// the source's alpha in that row; false when nothing is (inlined: it runs once a row). Pixels of weight 0 leave the
// destination as it is when whole groups of the grouped mix are left out: the SIMD mix of 8888 works in pairs of pixels
// from the start of the row and that of 888 in 8 bytes (whole groups every 8 pixels); the SIMD mix of
// 555 rewrites even a pixel of weight 0 (its unused bit), so its rows are blended whole.
template <class F>
inline bool VisiblePart(const CAlphaPlane::Extent& extent, int sx, int n, bool simd, int* lo, int* hi) {
  int align = 1;
  if constexpr (F::kCode == kFormat8888) align = simd ? 2 : 1;
  if constexpr (F::kCode == kFormat888) align = simd ? 8 : 1;
  if constexpr (F::kCode == kFormat555) align = simd ? 0 : 1;
  *lo = 0;
  *hi = n;
  if (align == 0) return true;
  const int first = std::max(extent.first - sx, 0), last = std::min(extent.last - sx, n - 1);
  if (first > last) return false;
  // align is a power of two.
  *lo = first & -align;
  *hi = std::min(n, *lo + ((last + 1 - *lo + align - 1) & -align));
  return true;
}

}  // namespace

int CDirectDrawSurface::InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy) {
  return AlphaBlit(dx, dy, w, h, src, sx, sy, false);
}

int CDirectDrawSurface::AlphaBlit(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, bool dirty) {
  DrawRules rules;
  rules.sourceAlpha = true;
  rules.dirty = dirty;
  rules.unknownFormat = [] { LogUnknownFormat(SimdEnabled(), false); };
  const bool simd = SimdEnabled();
  const CAlphaPlane* alpha = src ? &src->GetAlphaPlane() : nullptr;
  // Every variant gives the source itself at alpha 255, so an opaque picture is copied (onto itself
  // the blend's own order of reading stays).
  const bool opaque = alpha && src != this && alpha->IsOpaque();
  const CAlphaPlane::Extent* extents = alpha ? alpha->RowExtents() : nullptr;
  std::vector<uint8_t> scratch;
  std::vector<uint16_t> fieldWeights;
  return BlitRows(this, dx, dy, w, h, src, sx, sy, rules, [&](auto fmt, const BlitRow& row) {
    using F = decltype(fmt);
    if (opaque) {
      CopyOpaqueRow<F>(row.dst, row.src, row.n);
      return;
    }
    int lo = 0, hi = 0;
    if (!VisiblePart<F>(extents[row.sy], row.sx, row.n, simd, &lo, &hi)) return;
    uint8_t* d = row.dst + lo * F::kBytes;
    const uint8_t* s = row.src + lo * F::kBytes;
    const uint8_t* ar = alpha->Row(row.sy) + row.sx + lo;
    const int n = hi - lo;
    if constexpr (F::kFields) {
      fieldWeights.resize(size_t(n));
      MixFieldRow<F>(d, s, n, simd, fieldWeights, [ar](int i) { return Expand(ar[i]); });
    } else if constexpr (F::kCode == kFormatDib) {
      // Both variants: floor(((s - d) * a + 255 * d + 255) / 256), exact at 0 and 255.
      for (int i = 0; i < n; ++i) {
        const int a = ar[i];
        for (int k = 0; k < 3; ++k) {
          const int sb = s[i * 3 + k], db = d[i * 3 + k];
          d[i * 3 + k] = uint8_t(((sb - db) * a + 255 * db + 255) >> 8);
        }
      }
    } else {
      BlendByteRow<F>(d, s, ar, n, simd, scratch);
    }
  });
}

int CDirectDrawSurface::BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                                    int opacity) {
  if (src == this) return 4;
  DrawRules rules;
  rules.sourceAlpha = true;
  rules.dibRefused = true;
  rules.unknownFormat = [] { LogUnknownFormat(SimdEnabled(), true); };
  const bool simd = SimdEnabled();
  const CAlphaPlane* alpha = src ? &src->GetAlphaPlane() : nullptr;
  const uint32_t bp = Expand(uint32_t(Clamp255(opacity)));
  const CAlphaPlane::Extent* extents = alpha ? alpha->RowExtents() : nullptr;
  std::vector<uint8_t> weights, scratch;
  std::vector<uint16_t> fieldWeights;
  return BlitRows(this, dx, dy, w, h, src, sx, sy, rules, [&](auto fmt, const BlitRow& row) {
    using F = decltype(fmt);
    int lo = 0, hi = 0;
    if (!VisiblePart<F>(extents[row.sy], row.sx, row.n, simd, &lo, &hi)) return;
    uint8_t* d = row.dst + lo * F::kBytes;
    const uint8_t* s = row.src + lo * F::kBytes;
    const uint8_t* ar = alpha->Row(row.sy) + row.sx + lo;
    const int n = hi - lo;
    if constexpr (F::kFields) {
      // e = floor(b+ * a+ / 256), 0..256.
      fieldWeights.resize(size_t(n));
      MixFieldRow<F>(d, s, n, simd, fieldWeights, [ar, bp](int i) { return bp * Expand(ar[i]) / 256; });
    } else {
      weights.resize(size_t(n));
      kernels::OpacityWeights(ar, n, bp, weights.data(), UseSse2());
      BlendByteRow<F>(d, s, weights.data(), n, simd, scratch);
    }
  });
}
