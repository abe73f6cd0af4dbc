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

template <class F>
bool IsColorKey(const uint8_t* p) {
  return (F::Load(p) & F::kKeyMask) == F::kColorKey;
}

}  // namespace

int CDirectDrawSurface::BitBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int mode) {
  if (!BlitPair(this, src)) return 3;
  if (!IsKnownFormat(m_formatCode) || mode < 0 || mode > 2) return 1;
  Clip2 c;
  {
    LockedBlit b(this, dx, dy, w, h, src, sx, sy);
    if (!b.Ok()) return 1;
    c = b.clip();
    AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
    if (mode == 0) {
      const size_t rowBytes = size_t(c.w) * size_t(BytesPerPixel(m_formatCode));
      const int bpp = BytesPerPixel(m_formatCode);
      // Onto itself: rows are walked so that each is read before it is overwritten.
      const bool upward = src == this && c.dy > c.sy;
      for (int k = 0; k < c.h; ++k) {
        int j = upward ? c.h - 1 - k : k;
        std::memmove(b.DstRow(j, bpp), b.SrcRow(j, bpp), rowBytes);
      }
      return 0;
    }
    if (mode == 1) {
      return WithFormat(m_formatCode, 1, [&](auto fmt) {
        using F = decltype(fmt);
        for (int j = 0; j < c.h; ++j) {
          uint8_t* dr = b.DstRow(j, F::kBytes);
          const uint8_t* sr = b.SrcRow(j, F::kBytes);
          for (int i = 0; i < c.w; ++i) {
            if (!IsColorKey<F>(sr + i * F::kBytes)) std::memcpy(dr + i * F::kBytes, sr + i * F::kBytes, F::kBytes);
          }
        }
        return 0;
      });
    }
  }
  return InnerAlphaBlt(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
}

int CDirectDrawSurface::RecolorBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int red,
                                   int green, int blue) {
  if (!BlitPair(this, src)) return 3;
  if (!IsKnownFormat(m_formatCode)) return 1;
  LockedBlit b(this, dx, dy, w, h, src, sx, sy);
  if (!b.Ok()) return 1;
  const Clip2& c = b.clip();
  AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    const uint32_t colour = F::Pack(red, green, blue);
    for (int j = 0; j < c.h; ++j) {
      uint8_t* dr = b.DstRow(j, F::kBytes);
      const uint8_t* sr = b.SrcRow(j, F::kBytes);
      for (int i = 0; i < c.w; ++i) {
        uint32_t p = F::Load(sr + i * F::kBytes), key = p & F::kKeyMask;
        if (key == F::kColorKey) continue;
        if (key == F::kRecolorKey) {
          F::Store(dr + i * F::kBytes, colour);
        } else {
          std::memcpy(dr + i * F::kBytes, sr + i * F::kBytes, F::kBytes);
        }
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::ScreenBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy) {
  if (!BlitPair(this, src)) return 3;
  if (!IsKnownFormat(m_formatCode)) return 1;
  LockedBlit b(this, dx, dy, w, h, src, sx, sy);
  if (!b.Ok()) return 1;
  const Clip2& c = b.clip();
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int j = 0; j < c.h; ++j) {
      uint8_t* dr = b.DstRow(j, F::kBytes);
      const uint8_t* sr = b.SrcRow(j, F::kBytes);
      for (int i = 0; i < c.w; ++i) {
        const uint8_t* sp = sr + i * F::kBytes;
        if (IsColorKey<F>(sp)) continue;
        uint8_t* dp = dr + i * F::kBytes;
        MixChannels<F>(dp, dp, sp,
                       [](uint32_t dc, uint32_t sc, uint32_t max) { return dc + sc * (max - dc) / (max + 1); });
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::MultiplyBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
                                    int opacity) {
  if (m_formatCode == kFormatDib) return 2;
  if (!BlitPair(this, src) || !AlphaCovers(src)) return 3;
  if (!IsKnownFormat(m_formatCode)) {
    DebugLog().Printf("%s", sjis(u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…").c_str());
    return 1;
  }
  LockedBlit b(this, dx, dy, w, h, src, sx, sy);
  if (!b.Ok()) return 1;
  const Clip2& c = b.clip();
  const uint32_t bp = Expand(uint32_t(Clamp255(opacity)));
  const CAlphaPlane& alpha = src->GetAlphaPlane();
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int j = 0; j < c.h; ++j) {
      uint8_t* dr = b.DstRow(j, F::kBytes);
      const uint8_t* sr = b.SrcRow(j, F::kBytes);
      const uint8_t* ar = alpha.Row(c.sy + j) + c.sx;
      for (int i = 0; i < c.w; ++i) {
        if (ar[i] == 0) continue;
        const uint32_t e = std::min<uint32_t>(255, bp * (uint32_t(ar[i]) + 1) / 256);
        uint8_t* dp = dr + i * F::kBytes;
        MixChannels<F>(dp, dp, sr + i * F::kBytes, [e](uint32_t dc, uint32_t sc, uint32_t max) {
          return e * (sc * dc / (max + 1)) / 256 + dc * (255 - e) / 256;
        });
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int sx, int sy, int sw,
                                   int sh) {
  if (dw < 1 || dh < 1 || sw < 1 || sh < 1) return 1;
  if (!BlitPair(this, src)) return 3;
  if (!IsKnownFormat(m_formatCode)) return 1;
  LockedSurface d(this), s(src);
  const View& dv = d.view();
  const View& sv = s.view();
  if (!d.Ok() || !s.Ok()) return 1;
  // Each destination pixel takes the source pixel under its centre; only pixels whose position and
  // sample both lie inside their surfaces are drawn.
  std::vector<int> cols;  // pairs: destination x, source x
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dx)), i1 = std::min<int64_t>(dw, int64_t(dv.width) - dx);
  for (int64_t i = i0; i < i1; ++i) {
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
  const int bpp = BytesPerPixel(m_formatCode);
  for (size_t r = 0; r < rows.size(); r += 2) {
    uint8_t* dr = dv.Row(rows[r]);
    const uint8_t* sr = sv.Row(rows[r + 1]);
    for (size_t k = 0; k < cols.size(); k += 2) std::memcpy(dr + cols[k] * bpp, sr + cols[k + 1] * bpp, size_t(bpp));
  }
  return 0;
}
