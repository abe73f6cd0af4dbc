// The decoders' common ground: result codes, the storage a decoder writes into, and a plain owned picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Results of the image readers (0 success; the values are those the image reader reports).
enum ImageResult : int {
  kImageOk = 0,
  kImageNotFound = 1,   // missing, unreadable, or no memory for the picture
  kImageBadFormat = 3,  // a BMP that is neither 24 nor 32 bits per pixel
  kImageInUse = 4,      // the target already holds a picture
  kImageNotPng = 5,
  kImagePngStruct = 6,
  kImagePngInfo = 7,
  kImageDamaged = 8,  // truncated or inconsistent data, or a picture larger than the limit
};

// Where a decoder puts a width × height picture: 24-bit blue-green-red rows, top row first, and an
// alpha plane of packed rows of width bytes. The decoder writes every byte of rows 0 .. height - 1
// (row padding as zero); the storage behind them (spare rows) is the provider's.
struct ImageTarget {
  uint8_t* bgr = nullptr;
  ptrdiff_t pitch = 0;
  uint8_t* alpha = nullptr;
};

class ImageSink {
 public:
  virtual ~ImageSink() = default;
  // Storage for the picture; false when it cannot be had (the read fails with kImageNotFound).
  // `hasAlpha` says whether the picture brings its own alpha.
  virtual bool Allocate(int width, int height, bool hasAlpha, ImageTarget& target) = 0;
};

// Bytes per 24-bit row: width × 3 rounded up to a multiple of 4.
constexpr ptrdiff_t DibPitch(int width) {
  return (static_cast<ptrdiff_t>(width) * 3 + 3) & ~static_cast<ptrdiff_t>(3);
}

// A picture owned in plain memory, laid out as the DIB keeps it: `height + 2` rows of `pitch`
// bytes (the two spare rows zero) and a packed alpha plane.
struct DecodedImage : ImageSink {
  int width = 0;
  int height = 0;
  ptrdiff_t pitch = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> alpha;

  bool Allocate(int w, int h, bool withAlpha, ImageTarget& target) override;

  const uint8_t* Pixel(int x, int y) const { return pixels.data() + y * pitch + x * 3; }
  uint8_t Alpha(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x]; }
};
