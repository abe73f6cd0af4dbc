// Rectangles and the clipping every rectangle operation does before touching pixels.
#pragma once

#include <algorithm>
#include <cstdint>

namespace pixel {

// left, top, right, bottom with right and bottom exclusive; all four 0 is the empty rectangle.
struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const SurfaceRect&) const = default;
};

// The visible part of a rectangle on one surface and how far into the rectangle it starts.
struct Clip1 {
  int x, y, w, h;  // visible part on the surface
  int ox, oy;      // columns and rows cut away at the left and top
};

// A rectangle (x, y, w, h) on a surface of W x H; false when nothing of it is inside.
inline bool ClipToSurface(int x, int y, int w, int h, int W, int H, Clip1* out) {
  if (w <= 0 || h <= 0 || W <= 0 || H <= 0) return false;
  int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
  int64_t x1 = std::min<int64_t>(int64_t(x) + w, W), y1 = std::min<int64_t>(int64_t(y) + h, H);
  if (x0 >= x1 || y0 >= y1) return false;
  *out = Clip1{int(x0), int(y0), int(x1 - x0), int(y1 - y0), int(x0 - x), int(y0 - y)};
  return true;
}

// The outcome of clipping a blit: destination and source positions of the drawn part and its size.
struct Clip2 {
  int dx, dy, sx, sy, w, h;
};

// A blit of (w, h) from (sx, sy) on a source of sW x sH to (dx, dy) on a destination of dW x dH
// draws exactly the offsets (i, j) whose source and destination positions both lie inside.
inline bool ClipBlit(int dx, int dy, int w, int h, int dW, int dH, int sx, int sy, int sW, int sH, Clip2* out) {
  if (w <= 0 || h <= 0 || dW <= 0 || dH <= 0 || sW <= 0 || sH <= 0) return false;
  int64_t i0 = std::max<int64_t>({0, -int64_t(dx), -int64_t(sx)});
  int64_t j0 = std::max<int64_t>({0, -int64_t(dy), -int64_t(sy)});
  int64_t i1 = std::min<int64_t>({w, int64_t(dW) - dx, int64_t(sW) - sx});
  int64_t j1 = std::min<int64_t>({h, int64_t(dH) - dy, int64_t(sH) - sy});
  if (i0 >= i1 || j0 >= j1) return false;
  *out = Clip2{int(dx + i0), int(dy + j0), int(sx + i0), int(sy + j0), int(i1 - i0), int(j1 - j0)};
  return true;
}

}  // namespace pixel
