// Copying blits: plain and keyed copies, recolouring, screen and multiply blends, stretched copies.
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DebugLog.h"
#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"
#include "platform/Sjis.h"

using namespace pixel;

namespace {

// Only the bits in kKeyMask are compared, so whatever a pixel holds outside the mask cannot stop
// it from counting as transparent.
template <class F>
bool IsColorKey(const uint8_t* p) {
  return (F::Load(p) & F::kKeyMask) == F::kColorKey;
}

}  // namespace

// Mode 0 copies, mode 1 skips colour-key pixels and mode 2 hands over to AlphaBlit. Surfaces that
// fail the pair check give 3 before the format and the mode are looked at; those give 1.
int CDirectDrawSurface::BitBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int mode) {
  if (!BlitPair(this, src)) return 3;
  if (!IsKnownFormat(m_formatCode) || mode < 0 || mode > 2) return 1;
  if (mode == 2) {
    // Clipped and marked dirty before the source's alpha plane is looked at.
    Clip2 c;
    if (AlphaCovers(src)) return AlphaBlit(dx, dy, w, h, src, sx, sy, true);
    // Without a covering alpha plane no pixel is written here, yet the clipped target is still
    // marked dirty and the answer is 3.
    if (!ClipBlit(dx, dy, w, h, GetWidth(), GetHeight(), sx, sy, src->GetWidth(), src->GetHeight(), &c)) return 1;
    AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
    return 3;
  }
  DrawRules rules;
  rules.dirty = true;
  if (mode == 0) {
    // Onto itself: rows are walked so that each is read before it is overwritten.
    const bool upward = src == this && int64_t(dy) > int64_t(sy);
    // When dy equals sy on one surface, the source and destination of a row can overlap, which
    // memmove allows and memcpy does not.
    return BlitRows(
        this, dx, dy, w, h, src, sx, sy, rules,
        [](auto fmt, const BlitRow& r) { std::memmove(r.dst, r.src, size_t(r.n) * decltype(fmt)::kBytes); }, upward);
  }
  return BlitRows(this, dx, dy, w, h, src, sx, sy, rules, [](auto fmt, const BlitRow& r) {
    using F = decltype(fmt);
    for (int i = 0; i < r.n; ++i) {
      if (!IsColorKey<F>(r.src + i * F::kBytes)) std::memcpy(r.dst + i * F::kBytes, r.src + i * F::kBytes, F::kBytes);
    }
  });
}

// A keyed copy with one substitution: pixels matching kRecolorKey come out in the given colour,
// transparent ones leave the destination alone, and the rest keep all their bytes, including bits
// outside the key mask.
int CDirectDrawSurface::RecolorBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int red,
                                   int green, int blue) {
  DrawRules rules;
  rules.dirty = true;
  return BlitRows(this, dx, dy, w, h, src, sx, sy, rules, [&](auto fmt, const BlitRow& r) {
    using F = decltype(fmt);
    // Packed inside the callback because the pixel format is known there, as the type of fmt.
    const uint32_t colour = F::Pack(red, green, blue);
    for (int i = 0; i < r.n; ++i) {
      uint32_t p = F::Load(r.src + i * F::kBytes), key = p & F::kKeyMask;
      if (key == F::kColorKey) continue;
      if (key == F::kRecolorKey) {
        F::Store(r.dst + i * F::kBytes, colour);
      } else {
        std::memcpy(r.dst + i * F::kBytes, r.src + i * F::kBytes, F::kBytes);
      }
    }
  });
}

int CDirectDrawSurface::ScreenBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy) {
  return BlitRows(this, dx, dy, w, h, src, sx, sy, DrawRules{}, [](auto fmt, const BlitRow& r) {
    using F = decltype(fmt);
    for (int i = 0; i < r.n; ++i) {
      const uint8_t* sp = r.src + i * F::kBytes;
      if (IsColorKey<F>(sp)) continue;
      uint8_t* dp = r.dst + i * F::kBytes;
      // The source lifts the destination by a share of the room left below max, so the sum cannot
      // pass max. With 8-bit channels, 100 under 200 gives 100 + 200 * 155 / 256 = 221; white over
      // black ends at 254 because the divisor is max + 1.
      MixChannels<F>(dp, dp, sp,
                     [](uint32_t dc, uint32_t sc, uint32_t max) { return dc + sc * (max - dc) / (max + 1); });
    }
  });
}

int CDirectDrawSurface::MultiplyBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                                    int opacity) {
  if (m_formatCode == kFormatDib) return 2;
  DrawRules rules;
  rules.sourceAlpha = true;
  rules.unknownFormat = [] {
    DebugLog().Printf("%s", sjis(u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…").c_str());
  };
  const uint32_t bp = Expand(uint32_t(Clamp255(opacity)));
  // A null src leaves alpha null, and the row code uses it unchecked, so BlitRows has to turn down
  // a null source before it calls for a row.
  const CAlphaPlane* alpha = src ? &src->GetAlphaPlane() : nullptr;
  return BlitRows(this, dx, dy, w, h, src, sx, sy, rules, [&](auto fmt, const BlitRow& r) {
    using F = decltype(fmt);
    const uint8_t* ar = alpha->Row(r.sy) + r.sx;
    for (int i = 0; i < r.n; ++i) {
      if (ar[i] == 0) continue;
      // The cap keeps 255 - e below from wrapping round in unsigned arithmetic: with bp at 256,
      // alpha 255 would otherwise give 256.
      const uint32_t e = std::min<uint32_t>(255, bp * (uint32_t(ar[i]) + 1) / 256);
      uint8_t* dp = r.dst + i * F::kBytes;
      // The product is weighted by e and the old value by 255 - e, both over 256, so results lean
      // slightly dark. With e = 255, 8-bit values 200 and 128 give a product of 100 and a result
      // of 99.
      MixChannels<F>(dp, dp, r.src + i * F::kBytes, [e](uint32_t dc, uint32_t sc, uint32_t max) {
        return e * (sc * dc / (max + 1)) / 256 + dc * (255 - e) / 256;
      });
    }
  });
}

// The column and row pairs are worked out once, then the copy just walks both lists. Pixels are
// copied without a colour-key test; a size below 1 gives 1, and nothing visible gives 2.
int CDirectDrawSurface::StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int sx, int sy, int sw,
                                   int sh) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return 1;
  return WithLockedPair(this, src, DrawRules{}, [&](auto fmt, const View& dv, const View& sv) {
    // Each destination pixel takes the source pixel under its centre; only pixels whose position and
    // sample both lie inside their surfaces are drawn.
    std::vector<int> cols;  // pairs: destination x, source x
    // Starting at -dx and ending at the surface's edge keeps the loop to visible columns, however
    // large dw is; 64 bits keep the differences from overflowing.
    const int64_t i0 = std::max<int64_t>(0, -int64_t(dx)), i1 = std::min<int64_t>(dw, int64_t(dv.width) - dx);
    for (int64_t i = i0; i < i1; ++i) {
      // Doubling both sides expresses the half-pixel centre in whole numbers: stretching 2 columns
      // to 4 picks 0, 0, 1, 1, and shrinking 4 to 2 picks 1 and 3.
      int64_t x = dx + i, u = sx + (int64_t(2 * i + 1) * sw) / (2 * int64_t(dw));
      if (x >= 0 && x < dv.width && u >= 0 && u < sv.width) {
        cols.push_back(int(x));
        cols.push_back(int(u));
      }
    }
    std::vector<int> rows;
    const int64_t j0 = std::max<int64_t>(0, -int64_t(dy)), j1 = std::min<int64_t>(dh, int64_t(dv.height) - dy);
    for (int64_t j = j0; j < j1; ++j) {
      int64_t y = dy + j, v = sy + (int64_t(2 * j + 1) * sh) / (2 * int64_t(dh));
      if (y >= 0 && y < dv.height && v >= 0 && v < sv.height) {
        rows.push_back(int(y));
        rows.push_back(int(v));
      }
    }
    if (cols.empty() || rows.empty()) return 2;
    constexpr int bpp = decltype(fmt)::kBytes;
    for (size_t r = 0; r < rows.size(); r += 2) {
      uint8_t* dr = dv.Row(rows[r]);
      const uint8_t* sr = sv.Row(rows[r + 1]);
      for (size_t k = 0; k < cols.size(); k += 2) std::memcpy(dr + cols[k] * bpp, sr + cols[k + 1] * bpp, bpp);
    }
    return 0;
  });
}
