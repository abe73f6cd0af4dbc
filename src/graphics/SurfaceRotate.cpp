// Rotated and zoomed drawing (falling leaves, rotated image objects), nearest-neighbour sampled.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/RotationTables.h"
#include "graphics/SurfaceAccess.h"

using namespace pixel;

namespace {
// Copy and masked drawing leave out colour-key pixels; alpha drawing goes by the source's alpha
// plane and ignores the key.
enum RotateKind { kRotateCopy, kRotateAlpha, kRotateMasked };
}  // namespace

int CDirectDrawSurface::RotateBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle,
                                  double zoom) {
  return RotateWith(kRotateCopy, dx, dy, src, sx, sy, w, h, angle, zoom, -1024, -1024, nullptr);
}

int CDirectDrawSurface::RotateAlphaBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle,
                                       double zoom, int pivotX, int pivotY) {
  return RotateWith(kRotateAlpha, dx, dy, src, sx, sy, w, h, angle, zoom, pivotX, pivotY, nullptr);
}

int CDirectDrawSurface::RotateMaskedBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h,
                                        int angle, double zoom, const CAlphaPlane& mask) {
  return RotateWith(kRotateMasked, dx, dy, src, sx, sy, w, h, angle, zoom, -1024, -1024, &mask);
}

// Walks the destination pixels and computes where each one comes from in the source, so enlarging
// leaves no holes. A zoom of 1024 is natural size. Returns 2 when the covered square misses the
// destination.
int CDirectDrawSurface::RotateWith(int kind, int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h,
                                   int angle, double zoom, int pivotX, int pivotY, const CAlphaPlane* mask) {
  // Written as a negation so that a NaN zoom is refused as well.
  if (!(zoom >= 4.0)) return 1;
  if (kind == kRotateAlpha && m_formatCode == kFormatDib) return 2;
  DrawRules rules;
  rules.sourceAlpha = kind == kRotateAlpha;
  return WithLockedPair(this, src, rules, [&](auto fmt, const View& dv, const View& sv) {
    using F = decltype(fmt);
    if (w <= 0 || h <= 0 || zoom > 1e6) return 1;
    const CAlphaPlane& alpha = src->GetAlphaPlane();
    // Pivot inside the rectangle, and the half side m of the square the turned rectangle can cover.
    int px = w / 2, py = h / 2;
    int64_t m;
    if (kind == kRotateAlpha) {
      // -1024 asks for the middle of the rectangle, so it cannot be used as a real pivot
      // coordinate.
      if (pivotX != -1024) px = pivotX;
      if (pivotY != -1024) py = pivotY;
      // Takes the side farther from the pivot: with w = 100, px = 20 and zoom 2048, the 80 columns
      // to the right scale to 160.
      m = std::max(int64_t(zoom * 2 * std::max(px, w - px) / 2048), int64_t(zoom * 2 * std::max(py, h - py) / 2048));
    } else {
      m = std::max(int64_t(zoom * w / 2048), int64_t(zoom * h / 2048));
    }
    // The corner of a square with half side m lies m * sqrt(2) from its centre, so this reach
    // serves any angle: m = 50 gives 70.
    const int64_t r = int64_t(std::sqrt(2.0 * double(m) * double(m)));
    const int64_t cx = int64_t(dx) + px, cy = int64_t(dy) + py;
    const int64_t x0 = std::max<int64_t>(cx - r, 0), x1 = std::min<int64_t>(cx + r, dv.width - 1);
    const int64_t y0 = std::max<int64_t>(cy - r, 0), y1 = std::min<int64_t>(cy + r, dv.height - 1);
    if (x0 > x1 || y0 > y1) return 2;

    // Source position of (x, y): u = px + k((x - cx)C + (y - cy)S)/1024, v = py + k(-(x - cx)S + (y - cy)C)/1024,
    // k = 1024 / zoom, in 16.16: the start and the steps are set up once and then added.
    const int theta = angle & (kAngleSteps - 1);
    // The mask wraps any angle, negative ones too, into the table's range; it needs kAngleSteps to
    // be a power of two.
    const double S = SinTable()[theta], C = CosTable()[theta], k = 1024.0 / zoom;
    // Measured from the first visible pixel, so clipping at the left or top does not shift the
    // picture.
    const double ox = double(x0 - cx), oy = double(y0 - cy);
    const int64_t u0 = int64_t(65536.0 * (px + k * (ox * C + oy * S) / 1024.0));
    const int64_t v0 = int64_t(65536.0 * (py + k * (-ox * S + oy * C) / 1024.0));
    // With S at 0 and C at 1024, zoom 2048 gives k = 0.5 and duX = 32768: half a source pixel for
    // each destination pixel.
    const int64_t duX = int64_t(65536.0 * k * C / 1024.0), duY = int64_t(65536.0 * k * S / 1024.0);
    const int64_t dvX = int64_t(-65536.0 * k * S / 1024.0), dvY = int64_t(65536.0 * k * C / 1024.0);
    const bool masked = kind == kRotateMasked && mask && mask->HasStorage();
    const BlendTables& t = Tables();

    int64_t rowU = u0, rowV = v0;
    for (int64_t y = y0; y <= y1; ++y, rowU += duY, rowV += dvY) {
      uint8_t* dr = dv.Row(int(y));
      const uint8_t* mr = masked && y < mask->Height() ? mask->Row(int(y)) : nullptr;
      int64_t u = rowU, v = rowV;
      // The steps sit in the loop header so that a skipped pixel still advances the source
      // position.
      for (int64_t x = x0; x <= x1; ++x, u += duX, v += dvX) {
        if (u < 0 || v < 0 || (u >> 16) >= w || (v >> 16) >= h) continue;
        const int64_t su = sx + (u >> 16), sv2 = sy + (v >> 16);
        // The rectangle the caller gave may itself reach outside the source surface, so passing
        // the test against w and h is not enough.
        if (su < 0 || sv2 < 0 || su >= sv.width || sv2 >= sv.height) continue;
        // The mask is read at the destination position and does not turn with the picture; pixels
        // beyond its edges are drawn.
        if (mr && x < mask->Width() && mr[x] == 255) continue;
        const uint8_t* sp = sv.Row(int(sv2)) + su * F::kBytes;
        uint8_t* dp = dr + x * F::kBytes;
        if (kind == kRotateAlpha) {
          const uint32_t a = alpha.Row(int(sv2))[su];
          if (a == 0) continue;
          if constexpr (F::kFields) {
            const uint32_t ap = Expand(a);
            F::Store(dp, MixFields<F>(F::Load(sp), F::Load(dp), ap, 256 - ap));
          } else {
            for (int b = 0; b < F::kBytes; ++b) dp[b] = TableBlend(t, sp[b], dp[b], a);
          }
        } else if ((F::Load(sp) & F::kKeyMask) != F::kColorKey) {
          std::memcpy(dp, sp, F::kBytes);
        }
      }
    }
    return 0;
  });
}
