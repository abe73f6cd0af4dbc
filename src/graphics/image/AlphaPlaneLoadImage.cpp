// CAlphaPlane's mask loading: a picture's blue channel becomes the plane.
#include "graphics/AlphaPlane.h"
#include "graphics/DIB.h"
#include "graphics/image/DecodedImage.h"

// Decodes a picture into a temporary image and copies one byte per pixel into this plane, which
// must have no storage yet; a failed read leaves it without any.
int CAlphaPlane::LoadImage(const char* fileName, CArchive* archive) {
  if (HasStorage()) return kImageInUse;
  CDIB image;
  const int result = image.Read(fileName, archive);
  if (result != kImageOk) return result;
  const int width = image.GetWidth(), height = image.GetHeight();
  if (Create(width, height) != 0) return kImageNotFound;
  for (int y = 0; y < height; ++y) {
    const uint8_t* src = image.DibRow(y);
    uint8_t* dst = Row(y);
    // Source pixels are three bytes apart, so x = 2 reads byte 6.
    for (int x = 0; x < width; ++x) dst[x] = src[size_t(x) * 3];
  }
  return kImageOk;
}
