// BMP decoding: bottom-up rows into a top-down 24-bit picture and its alpha plane.
#include "graphics/image/BmpDecoder.h"

#include <cstring>

#include "graphics/image/RowCopy.h"

namespace {

// The file header (14 bytes) and the BITMAPINFOHEADER (40 bytes) that follows it.
constexpr size_t kHeaderSize = 54;
constexpr size_t kReserved1 = 6;
constexpr size_t kPixelOffset = 10;
constexpr size_t kWidth = 18;
constexpr size_t kHeight = 22;
constexpr size_t kBitCount = 28;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

int DecodeBmp(const uint8_t* data, size_t size, ImageSink& sink, const ImageLimits& limits) {
  if (data == nullptr || size < kHeaderSize) return kImageDamaged;
  const uint16_t bitCount = Le16(data + kBitCount);
  if (bitCount != 24 && bitCount != 32) return kImageBadFormat;

  // Positive heights only: rows are stored bottom-up, and a negative or zero height is no picture.
  const int32_t width = static_cast<int32_t>(Le32(data + kWidth));
  const int32_t height = static_cast<int32_t>(Le32(data + kHeight));
  if (width <= 0 || height <= 0 || width > limits.maxSize || height > limits.maxSize) return kImageDamaged;

  // Everything in 64 bits: the limits keep these far from overflowing, the data must hold them all.
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t h = static_cast<uint64_t>(height);
  const uint64_t fileRow = bitCount == 24 ? static_cast<uint64_t>(DibPitch(width)) : 4 * w;
  const uint64_t pixelStart = Le32(data + kPixelOffset);
  const uint64_t pixelEnd = pixelStart + fileRow * h;
  const bool attachedAlpha = bitCount == 24 && Le16(data + kReserved1) != 0;
  const uint64_t end = pixelEnd + (attachedAlpha ? w * h : 0);
  if (end > size) return kImageDamaged;

  ImageTarget target;
  if (!sink.Allocate(width, height, bitCount == 32 || attachedAlpha, target)) return kImageNotFound;

  const uint8_t* rows = data + pixelStart;
  const size_t rowBytes = static_cast<size_t>(w) * 3;
  const size_t padding = static_cast<size_t>(target.pitch) - rowBytes;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = rows + (static_cast<uint64_t>(height) - 1 - y) * fileRow;
    uint8_t* dst = target.bgr + y * target.pitch;
    uint8_t* alphaRow = target.alpha + static_cast<size_t>(y) * w;
    if (bitCount == 24) {
      std::memcpy(dst, src, rowBytes);
    } else {
      SplitBgraRow(src, dst, alphaRow, width);
    }
    if (padding) std::memset(dst + rowBytes, 0, padding);
  }

  if (bitCount == 24) {
    // The attached plane is bottom-up too; without one the picture brings no alpha and the plane is 0.
    const uint8_t* plane = data + pixelEnd;
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* alphaRow = target.alpha + static_cast<size_t>(y) * w;
      if (attachedAlpha)
        std::memcpy(alphaRow, plane + (static_cast<uint64_t>(height) - 1 - y) * w, w);
      else
        std::memset(alphaRow, 0, w);
    }
  }
  return kImageOk;
}
