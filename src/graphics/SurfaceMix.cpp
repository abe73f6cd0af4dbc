// Mixing two pictures into a third: the cross-fade at one level and the per-pixel mask blend.
#include <vector>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"

using namespace pixel;

// Returns the clipped rectangle that was drawn, or an empty one when nothing was. Level 0 draws
// nothing and 255 is a plain copy of second; the levels between mix first and second row by row.
SurfaceRect CDirectDrawSurface::CrossFadeBlt(CDirectDrawSurface* first, int dx, int dy, int w, int h,
                                             CDirectDrawSurface* second, int sx, int sy, int level) {
  const int g = Clamp255(level);
  if (g == 0) return {};
  // At level 255 first is not read, so it is not checked either and may be null.
  if (!BlitPair(this, second) || (g < 255 && !BlitPair(this, first))) return {};
  if (!IsKnownFormat(m_formatCode)) return {};
  Clip2 c;
  if (g == 255) {
    // BitBlt clips for itself but does not report the rectangle, so the same clipping is done here
    // to have it for the result.
    if (!ClipBlit(dx, dy, w, h, GetWidth(), GetHeight(), sx, sy, second->GetWidth(), second->GetHeight(), &c) ||
        BitBlt(dx, dy, w, h, second, sx, sy, 0) != 0) {
      return {};
    }
    return {c.dx, c.dy, c.dx + c.w, c.dy + c.h};
  }
  const bool simd = SimdEnabled();
  const uint32_t ug = uint32_t(g);
  const BlendTables& t = Tables();
  std::vector<uint16_t> levels;
  DrawRules rules;
  rules.dirty = true;
  const int result = MixRows(
      this, first, dx, dy, w, h, second, sx, sy, rules,
      [&](auto fmt, const MixRow& r) {
        using F = decltype(fmt);
        if constexpr (F::kFields) {
          if (simd) {
            // resize fills in just the elements it adds, which is enough because g stays the same
            // for the whole call; rows of equal length reuse the buffer.
            levels.resize(size_t(r.n), uint16_t(g));
            kernels::MixFields16(r.dst, r.first, r.second, levels.data(), r.n, F::kRedShift, F::kGreenBits, UseSse2());
            return;
          }
          // Weights of A and B per field in the plain 16-bit variant.
          const uint32_t wa = 255 - ug, wb = F::kCode == kFormat565 ? ug + 1 : ug;
          for (int i = 0; i < r.n; ++i)
            F::Store(r.dst + i * 2, MixFields<F>(F::Load(r.first + i * 2), F::Load(r.second + i * 2), wa, wb));
        } else if (simd && F::kCode != kFormatDib) {
          kernels::FadeBytes(r.dst, r.first, r.second, r.n * F::kBytes, g, UseSse2());
        } else {
          for (int k = 0; k < r.n * F::kBytes; ++k)
            r.dst[k] = uint8_t(t.remainder[r.first[k] * 256 + ug] + t.product[r.second[k] * 256 + ug]);
        }
      },
      &c);
  if (result != 0) return {};
  return {c.dx, c.dy, c.dx + c.w, c.dy + c.h};
}

// A mask byte of 0 favours first and 255 favours second. The three surfaces must have the same
// size, and the mask must hold width * height bytes with no padding between rows, as a row is
// found by multiplying by the width.
int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const uint8_t* mask) {
  if (!BlitPair(this, first) || !BlitPair(this, second)) return 3;
  if (!mask) return 1;
  const int width = GetWidth(), height = GetHeight();
  if (first->GetWidth() != width || first->GetHeight() != height || second->GetWidth() != width ||
      second->GetHeight() != height) {
    return 1;
  }
  const bool simd = SimdEnabled();
  const BlendTables& t = Tables();
  std::vector<uint8_t> scratch;
  std::vector<uint16_t> fieldWeights;
  DrawRules rules;
  rules.dirty = true;
  return MixRows(this, first, 0, 0, width, height, second, 0, 0, rules, [&](auto fmt, const MixRow& r) {
    using F = decltype(fmt);
    const uint8_t* mr = mask + size_t(r.y) * size_t(width);
    if constexpr (F::kFields) {
      // Both variants: floor((A * (256 - m+) + B * m+) / 256) per field; the SIMD one eight at a time.
      if (simd) {
        // Unlike the cross-fade's constant levels, these weights change with each pixel, so the
        // buffer is refilled for every row.
        fieldWeights.resize(size_t(r.n));
        for (int x = 0; x < r.n; ++x) fieldWeights[size_t(x)] = uint16_t(Expand(mr[x]));
        kernels::MixFields16(r.dst, r.first, r.second, fieldWeights.data(), r.n, F::kRedShift, F::kGreenBits,
                             UseSse2());
        return;
      }
      for (int x = 0; x < r.n; ++x) {
        const uint32_t mp = Expand(mr[x]);
        F::Store(r.dst + x * 2, MixFields<F>(F::Load(r.first + x * 2), F::Load(r.second + x * 2), 256 - mp, mp));
      }
    } else if (simd && F::kCode != kFormatDib) {
      const bool sse2 = UseSse2();
      if constexpr (F::kBytes == 4) {
        // The comparison tells the kernel whether the destination row is also the first picture,
        // as when blending onto a surface in place.
        kernels::GroupMix8888(r.dst, r.first, r.second, mr, r.n, r.dst == r.first, sse2);
      } else {
        // The byte kernel wants one weight per colour byte, so each mask value is spread over the
        // three bytes of its pixel.
        scratch.resize(size_t(r.n) * 3);
        kernels::ExpandWeights(mr, r.n, 3, scratch.data());
        kernels::GroupMixBytes(r.dst, r.first, r.second, scratch.data(), r.n * 3, r.dst == r.first, sse2);
      }
    } else {
      for (int x = 0; x < r.n; ++x) {
        const uint32_t m = mr[x];
        for (int k = 0; k < F::kBytes; ++k) {
          const int at = x * F::kBytes + k;
          // second goes in as the picture being laid on top and first as the one below, the
          // reverse of the parameter order.
          r.dst[at] = TableBlend(t, r.second[at], r.first[at], m);
        }
      }
    }
  });
}

// Matching the plane's size to the surface first keeps the pointer overload from reading past the
// plane's data.
int CDirectDrawSurface::MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const CAlphaPlane& mask) {
  if (!mask.HasStorage() || mask.Width() != GetWidth() || mask.Height() != GetHeight()) return 1;
  return MaskBlend(first, second, mask.Data());
}
