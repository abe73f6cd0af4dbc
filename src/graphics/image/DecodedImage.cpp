// Plain-memory storage for decoded pictures (tests, tools, the fuzz targets).
#include "graphics/image/DecodedImage.h"

#include <new>

// Sizes both vectors for the picture and points the decoder's target into them, so those pointers
// hold only until the vectors change again; a failed allocation empties both and leaves the size
// fields as they were.
bool DecodedImage::Allocate(int w, int h, bool withAlpha, ImageTarget& target) {
  if (w <= 0 || h <= 0) return false;
  ptrdiff_t p = DibPitch(w);
  try {
    pixels.assign(static_cast<size_t>(p) * (static_cast<size_t>(h) + 2), 0);
    alpha.assign(static_cast<size_t>(w) * h, 0);
  } catch (const std::bad_alloc&) {
    pixels.clear();
    alpha.clear();
    return false;
  }
  width = w;
  height = h;
  pitch = p;
  hasAlpha = withAlpha;
  target.bgr = pixels.data();
  target.pitch = p;
  target.alpha = alpha.data();
  return true;
}
