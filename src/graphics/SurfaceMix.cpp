// Mixing two pictures into a third: the cross-fade at one level and the per-pixel mask blend.
#include <vector>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"

using namespace pixel;

SurfaceRect CDirectDrawSurface::CrossFadeBlt(CDirectDrawSurface* first, int dx, int dy, int w, int h,
                                             CDirectDrawSurface* second, int sx, int sy, int level) {
  const int g = Clamp255(level);
  if (g == 0) return {};
  if (!BlitPair(this, second) || (g < 255 && !BlitPair(this, first))) return {};
  if (!IsKnownFormat(m_formatCode)) return {};
  Clip2 c;
  if (g == 255) {
    if (!ClipBlit(dx, dy, w, h, GetWidth(), GetHeight(), sx, sy, second->GetWidth(), second->GetHeight(), &c) ||
        BitBlt(dx, dy, w, h, second, sx, sy, 0) != 0) {
      return {};
    }
    return {c.dx, c.dy, c.dx + c.w, c.dy + c.h};
  }
  LockedSurface d(this), a(first), b(second);
  const View& dv = d.view();
  const View& av = a.view();
  const View& bv = b.view();
  if (!d.Ok() || !a.Ok() || !b.Ok()) return {};
  // The first picture is read at the destination position, so it bounds the destination too.
  const int width = std::min(dv.width, av.width), height = std::min(dv.height, av.height);
  if (!ClipBlit(dx, dy, w, h, width, height, sx, sy, bv.width, bv.height, &c)) return {};
  AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  const bool simd = SimdEnabled();
  const uint32_t ug = uint32_t(g);
  const BlendTables& t = Tables();
  const std::vector<uint16_t> levels(size_t(c.w), uint16_t(g));
  WithFormat(m_formatCode, 0, [&](auto fmt) {
    using F = decltype(fmt);
    // Weights of A and B per field in the 16-bit variants.
    uint32_t wa = 256 - ug, wb = ug;
    if (!simd) {
      wa = 255 - ug;
      wb = F::kCode == kFormat565 ? ug + 1 : ug;
    }
    for (int j = 0; j < c.h; ++j) {
      uint8_t* dr = dv.Row(c.dy + j) + c.dx * F::kBytes;
      const uint8_t* ar = av.Row(c.dy + j) + c.dx * F::kBytes;
      const uint8_t* br = bv.Row(c.sy + j) + c.sx * F::kBytes;
      if constexpr (F::kFields) {
        if (simd) {
          kernels::MixFields16(dr, ar, br, levels.data(), c.w, F::kRedShift, F::kGreenBits, UseSse2());
          continue;
        }
        for (int i = 0; i < c.w; ++i)
          F::Store(dr + i * 2, MixFields<F>(F::Load(ar + i * 2), F::Load(br + i * 2), wa, wb));
      } else if (simd && F::kCode != kFormatDib) {
        kernels::FadeBytes(dr, ar, br, c.w * F::kBytes, g, UseSse2());
      } else {
        for (int k = 0; k < c.w * F::kBytes; ++k)
          dr[k] = uint8_t(t.remainder[ar[k] * 256 + ug] + t.product[br[k] * 256 + ug]);
      }
    }
    return 0;
  });
  return {c.dx, c.dy, c.dx + c.w, c.dy + c.h};
}

int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const uint8_t* mask) {
  if (!BlitPair(this, first) || !BlitPair(this, second)) return 3;
  if (!mask || !IsKnownFormat(m_formatCode)) return 1;
  LockedSurface d(this), a(first), b(second);
  const View& dv = d.view();
  const View& av = a.view();
  const View& bv = b.view();
  if (!d.Ok() || !a.Ok() || !b.Ok()) return 1;
  if (av.width != dv.width || av.height != dv.height || bv.width != dv.width || bv.height != dv.height) return 1;
  if (dv.width <= 0 || dv.height <= 0) return 1;
  AddDirtyRect(0, 0, dv.width, dv.height);
  const bool simd = SimdEnabled();
  const BlendTables& t = Tables();
  std::vector<uint8_t> scratch;
  std::vector<uint16_t> fieldWeights(size_t(dv.width));
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int y = 0; y < dv.height; ++y) {
      uint8_t* dr = dv.Row(y);
      const uint8_t* ar = av.Row(y);
      const uint8_t* br = bv.Row(y);
      const uint8_t* mr = mask + size_t(y) * size_t(dv.width);
      if constexpr (F::kFields) {
        // Both variants: floor((A * (256 - m+) + B * m+) / 256) per field; the SIMD one eight at a time.
        if (simd) {
          for (int x = 0; x < dv.width; ++x) fieldWeights[size_t(x)] = uint16_t(Expand(mr[x]));
          kernels::MixFields16(dr, ar, br, fieldWeights.data(), dv.width, F::kRedShift, F::kGreenBits, UseSse2());
          continue;
        }
        for (int x = 0; x < dv.width; ++x) {
          const uint32_t mp = Expand(mr[x]);
          F::Store(dr + x * 2, MixFields<F>(F::Load(ar + x * 2), F::Load(br + x * 2), 256 - mp, mp));
        }
      } else if (simd && F::kCode != kFormatDib) {
        const bool sse2 = UseSse2();
        if constexpr (F::kBytes == 4) {
          kernels::GroupMix8888(dr, ar, br, mr, dv.width, dr == ar, sse2);
        } else {
          scratch.resize(size_t(dv.width) * 3);
          kernels::ExpandWeights(mr, dv.width, 3, scratch.data());
          kernels::GroupMixBytes(dr, ar, br, scratch.data(), dv.width * 3, dr == ar, sse2);
        }
      } else {
        for (int x = 0; x < dv.width; ++x) {
          const uint32_t m = mr[x];
          for (int k = 0; k < F::kBytes; ++k) {
            const int at = x * F::kBytes + k;
            dr[at] = TableBlend(t, br[at], ar[at], m);
          }
        }
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const CAlphaPlane& mask) {
  if (!mask.HasStorage() || mask.Width() != GetWidth() || mask.Height() != GetHeight()) return 1;
  return MaskBlend(first, second, mask.Data());
}
