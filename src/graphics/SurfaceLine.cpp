// Lines (rain) and nearest-neighbour stretching with saturating addition (snow).
#include <algorithm>
#include <cstdlib>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceAccess.h"

using namespace pixel;

namespace {

// Cohen-Sutherland clipping of a segment to (0, 0)-(xmax, ymax); false when it lies outside.
bool ClipSegment(int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1, int64_t xmax, int64_t ymax) {
  // One bit per side, so that a corner region combines two of them and the codes of both ends can
  // be compared with bit operations.
  enum { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  auto code = [&](int64_t x, int64_t y) {
    return (x < 0 ? kLeft : x > xmax ? kRight : 0) | (y < 0 ? kTop : y > ymax ? kBottom : 0);
  };
  int c0 = code(x0, y0), c1 = code(x1, y1);
  // Each pass puts one end on a border, so a few passes always settle it.
  for (int pass = 0; pass < 8; ++pass) {
    // No bit in either code means both ends are inside. A bit shared by both means the whole
    // segment lies beyond that side: codes 1 and 5 share kLeft, so nothing can be visible.
    if ((c0 | c1) == 0) return true;
    if (c0 & c1) return false;
    const int out = c0 ? c0 : c1;
    // Products of two 32-bit differences need more than 64 bits.
    using Wide = __int128;
    int64_t x, y;
    if (out & kTop) {
      // The divisor cannot be 0: this end is above the top and the other is not, or the shared-bit
      // test would have ended the loop. The same reasoning covers the other three sides. From (0,
      // -10) to (20, 10) this gives x = 0 + 20 * 10 / 20 = 10.
      x = int64_t(x0 + Wide(x1 - x0) * (0 - y0) / (y1 - y0));
      y = 0;
    } else if (out & kBottom) {
      x = int64_t(x0 + Wide(x1 - x0) * (ymax - y0) / (y1 - y0));
      y = ymax;
    } else if (out & kLeft) {
      y = int64_t(y0 + Wide(y1 - y0) * (0 - x0) / (x1 - x0));
      x = 0;
    } else {
      y = int64_t(y0 + Wide(y1 - y0) * (xmax - x0) / (x1 - x0));
      x = xmax;
    }
    // This tells which end was picked: out is c0 whenever c0 is non-zero, and otherwise it is c1,
    // which cannot be 0 here. The code is then worked out again, as the moved end may still lie
    // beyond another side.
    if (out == c0) {
      x0 = x;
      y0 = y;
      c0 = code(x0, y0);
    } else {
      x1 = x;
      y1 = y;
      c1 = code(x1, y1);
    }
  }
  return (c0 | c1) == 0;
}

// The lightening of one pixel by intensity w.
template <class F>
void Lighten(uint8_t* p, uint32_t w, const BlendTables& t) {
  // 555 is mixed toward white and 565 gets a grey added with saturation, so the same w does not
  // look exactly alike in both.
  if constexpr (F::kCode == kFormat555) {
    F::Store(p, MixFields<F>(F::kWhite, F::Load(p), w, 256 - w));
  } else if constexpr (F::kCode == kFormat565) {
    uint8_t grey[2];
    // The intensity is cut down to 5, 6 and 5 bits: 255 becomes 31, 63, 31, values 4 to 7 touch
    // green alone, and values below 4 change nothing.
    F::Store(grey, F::Compose(w >> 3, w >> 2, w >> 3));
    MixChannels<F>(p, p, grey, [](uint32_t a, uint32_t b, uint32_t max) { return std::min(max, a + b); });
  } else {
    // The table is indexed by old byte and intensity. The cast does not saturate, so the entry has
    // to leave room for w to be added.
    for (int k = 0; k < F::kBytes; ++k) p[k] = uint8_t(t.remainder[p[k] * 256 + w] + w);
  }
}

}  // namespace

// The surface's own alpha plane acts as the mask here, whereas DrawLineMasked takes the mask from
// the caller.
int CDirectDrawSurface::DrawLine(int x0, int y0, int x1, int y1, int intensity) {
  return DrawLineWith(x0, y0, x1, y1, intensity, m_alphaPlane);
}

int CDirectDrawSurface::DrawLineMasked(int x0, int y0, int x1, int y1, int intensity, const CAlphaPlane& mask) {
  return DrawLineWith(x0, y0, x1, y1, intensity, mask);
}

// Returns 1 when the surface cannot be drawn on, but 0 when the line simply misses it. The segment
// is clipped first, so plotting needs no bounds test of its own against the surface.
int CDirectDrawSurface::DrawLineWith(int x0, int y0, int x1, int y1, int intensity, const CAlphaPlane& mask) {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode)) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  if (!lock.Ok()) return 1;
  if (v.width <= 0 || v.height <= 0) return 0;
  int64_t ax = x0, ay = y0, bx = x1, by = y1;
  // The limits are the last valid column and row, as ClipSegment counts its borders as inside.
  // Once it succeeds, the coordinates fit an int again.
  if (!ClipSegment(ax, ay, bx, by, v.width - 1, v.height - 1)) return 0;
  const uint32_t w = uint32_t(Clamp255(intensity));
  const bool dibMode = m_formatCode == kFormatDib;
  const BlendTables& t = Tables();
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    auto plot = [&](int x, int y) {
      // Pixels beyond the mask's edges are drawn as if unmasked. Within it, a DIB surface is
      // blocked by the value 255 alone, the other formats by any non-zero value.
      if (mask.HasStorage() && x < mask.Width() && y < mask.Height()) {
        const uint8_t m = mask.Row(y)[x];
        if (dibMode ? m == 255 : m != 0) return;
      }
      Lighten<F>(v.Row(y) + x * F::kBytes, w, t);
    };
    // Bresenham along the longer axis: error from -length, doubled steps, both ends drawn.
    int x = int(ax), y = int(ay);
    const int dxAbs = int(std::llabs(bx - ax)), dyAbs = int(std::llabs(by - ay));
    const int stepX = bx >= ax ? 1 : -1, stepY = by >= ay ? 1 : -1;
    if (dxAbs >= dyAbs) {
      // With lengths 4 and 2, err starts at -4 and the pixels are (0,0), (1,1), (2,1), (3,2),
      // (4,2). A segment of length 0 still plots one pixel, because k runs up to and including
      // dxAbs.
      int err = -dxAbs;
      for (int k = 0; k <= dxAbs; ++k) {
        plot(x, y);
        err += 2 * dyAbs;
        if (err >= 0) {
          y += stepY;
          err -= 2 * dxAbs;
        }
        x += stepX;
      }
    } else {
      int err = -dyAbs;
      for (int k = 0; k <= dyAbs; ++k) {
        plot(x, y);
        err += 2 * dxAbs;
        if (err >= 0) {
          x += stepX;
          err -= 2 * dyAbs;
        }
        y += stepY;
      }
    }
    return 0;
  });
}

// The null mask means no masking at all: unlike DrawLine, the surface's own alpha plane plays no
// part.
int CDirectDrawSurface::StretchAdd(int dx, int dy, int dw, int dh, CDirectDrawSurface* src) {
  return StretchAddWith(dx, dy, dw, dh, src, nullptr);
}

int CDirectDrawSurface::StretchAddMasked(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                                         const CAlphaPlane& mask) {
  return StretchAddWith(dx, dy, dw, dh, src, &mask);
}

int CDirectDrawSurface::StretchAddWith(int dx, int dy, int dw, int dh, CDirectDrawSurface* src,
                                       const CAlphaPlane* mask) {
  if (dw <= 0 || dh <= 0) return 1;
  return WithLockedPair(this, src, DrawRules{}, [&](auto fmt, const View& dv, const View& sv) {
    using F = decltype(fmt);
    Clip1 c;
    if (sv.width <= 0 || sv.height <= 0 || !ClipToSurface(dx, dy, dw, dh, dv.width, dv.height, &c)) return 1;
    // 16.16 steps; offsets count from the unclipped rectangle's corner.
    const uint64_t stepX = uint64_t(uint32_t(sv.width) * 65536ull / uint32_t(dw));
    // Rounded down, so the last row stays inside the source: 3 source rows over 4 give a step of
    // 49152, or 0.75, and pick rows 0, 0, 1, 2. Samples are taken at the pixel's corner, not its
    // centre as in StretchBlt.
    const uint64_t stepY = uint64_t(uint32_t(sv.height) * 65536ull / uint32_t(dh));
    const bool masked = mask && mask->HasStorage();
    for (int j = 0; j < c.h; ++j) {
      const int sy = int((uint64_t(c.oy + j) * stepY) >> 16);
      if (sy >= sv.height) break;
      const uint8_t* sr = sv.Row(sy);
      const int y = c.y + j;
      uint8_t* dr = dv.Row(y);
      // The mask lies over the destination, so it is looked up with destination coordinates. Rows
      // and columns it does not reach are drawn, and 255 is the one value that blocks.
      const uint8_t* mr = masked && y < mask->Height() ? mask->Row(y) : nullptr;
      for (int i = 0; i < c.w; ++i) {
        const int x = c.x + i;
        if (mr && x < mask->Width() && mr[x] == 255) continue;
        const int sx = int((uint64_t(c.ox + i) * stepX) >> 16);
        if (sx >= sv.width) break;
        uint8_t* dp = dr + x * F::kBytes;
        MixChannels<F>(dp, dp, sr + sx * F::kBytes,
                       [](uint32_t a, uint32_t b, uint32_t max) { return std::min(max, a + b); });
      }
    }
    return 0;
  });
}
