// Fitting a picture into a window with its aspect ratio kept, centred on black, and mapping window
// points back into the picture's own coordinates.
#pragma once

namespace platform {

struct LetterboxRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The largest rectangle of the picture's aspect ratio inside outWidth x outHeight, centred.
inline LetterboxRect FitCentred(int pictureWidth, int pictureHeight, int outWidth, int outHeight) {
  LetterboxRect r;
  if (pictureWidth <= 0 || pictureHeight <= 0 || outWidth <= 0 || outHeight <= 0) return r;
  long long w = outWidth, h = static_cast<long long>(outWidth) * pictureHeight / pictureWidth;
  if (h > outHeight) h = outHeight, w = static_cast<long long>(outHeight) * pictureWidth / pictureHeight;
  r.width = static_cast<int>(w);
  r.height = static_cast<int>(h);
  r.x = (outWidth - r.width) / 2;
  r.y = (outHeight - r.height) / 2;
  return r;
}

// A window point in picture coordinates. Points on the black borders map outside the picture (possibly
// negative), as a captured pointer outside a window's client area does.
inline void WindowToPicture(const LetterboxRect& r, int pictureWidth, int pictureHeight, int x, int y, int& px,
                            int& py) {
  if (r.width <= 0 || r.height <= 0) {
    px = x, py = y;
    return;
  }
  auto floorDiv = [](long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  px = static_cast<int>(floorDiv(static_cast<long long>(x - r.x) * pictureWidth, r.width));
  py = static_cast<int>(floorDiv(static_cast<long long>(y - r.y) * pictureHeight, r.height));
}

}  // namespace platform
