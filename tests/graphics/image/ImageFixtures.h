// Small picture files made in memory for the image tests: BMPs written byte by byte, PNGs through
// libpng's writer.
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

struct Bgra {
  uint8_t b, g, r, a;
};
using PixelFn = std::function<Bgra(int x, int y)>;

// A deterministic pattern that tells every pixel and channel apart.
inline Bgra Pattern(int x, int y) {
  return Bgra{static_cast<uint8_t>(x * 7 + y * 3), static_cast<uint8_t>(x * 11 + 50), static_cast<uint8_t>(y * 13 + 9),
              static_cast<uint8_t>(x * 29 + y * 17 + 1)};
}

// A BMP of 24 or 32 bits (or another bit count, with zero pixel bytes). With `attachAlpha` a
// 24-bit file gets reserved 1 = 1 and the alpha bytes after its rows, bottom row first.
inline Bytes MakeBmp(int width, int height, int bitCount, bool attachAlpha = false, const PixelFn& pixel = Pattern) {
  const size_t row = bitCount == 32 ? size_t(width) * 4 : ((size_t(width) * bitCount + 31) / 32) * 4;
  const size_t palette = bitCount <= 8 ? (size_t(1) << bitCount) * 4 : 0;
  const size_t offset = 54 + palette;
  const size_t alpha = attachAlpha ? size_t(width) * height : 0;
  Bytes b(offset + row * height + alpha, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put16(b, 6, attachAlpha ? 1 : 0);
  Put32(b, 10, static_cast<uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bitCount));
  Put32(b, 34, static_cast<uint32_t>(row * height));
  if (bitCount != 24 && bitCount != 32) return b;
  for (int y = 0; y < height; ++y) {
    // Bottom-up: image row y is stored as file row height - 1 - y.
    uint8_t* dst = b.data() + offset + size_t(height - 1 - y) * row;
    for (int x = 0; x < width; ++x) {
      Bgra p = pixel(x, y);
      uint8_t* px = dst + size_t(x) * (bitCount / 8);
      px[0] = p.b;
      px[1] = p.g;
      px[2] = p.r;
      if (bitCount == 32) px[3] = p.a;
      if (attachAlpha) b[offset + row * height + size_t(height - 1 - y) * width + x] = p.a;
    }
  }
  return b;
}

// What a PNG is made of: samples per pixel in the file's own depth, channel order as in PNG
// (gray | gray, alpha | red, green, blue | red, green, blue, alpha | palette index).
struct PngLayout {
  int width = 4;
  int height = 3;
  int colourType = PNG_COLOR_TYPE_RGB;
  int bitDepth = 8;
  bool interlaced = false;
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;  // tRNS of a palette image
  bool transparentColour = false;     // tRNS of a gray or RGB image (sample value 0)
  std::function<std::vector<uint32_t>(int x, int y)> samples;
};

inline int Channels(int colourType) {
  switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

inline void AppendPngBytes(png_structp p, png_bytep data, size_t n) {
  auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
  o->insert(o->end(), data, data + n);
}

// The libpng part, kept free of objects with destructors because libpng reports errors by longjmp.
inline bool EncodePng(const PngLayout& layout, png_bytep* rows, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  png_color_16 colour{};
  if (!layout.paletteAlpha.empty())
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
  else if (layout.transparentColour)
    png_set_tRNS(png, info, nullptr, 0, &colour);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

inline Bytes MakePng(const PngLayout& layout) {
  const int channels = Channels(layout.colourType);
  const size_t rowBits = size_t(layout.width) * channels * layout.bitDepth;
  std::vector<Bytes> rows(layout.height, Bytes((rowBits + 7) / 8, 0));
  for (int y = 0; y < layout.height; ++y) {
    size_t bit = 0;
    for (int x = 0; x < layout.width; ++x) {
      for (uint32_t v : layout.samples(x, y)) {
        if (layout.bitDepth == 16) {
          rows[y][bit / 8] = v >> 8;
          rows[y][bit / 8 + 1] = v & 0xFF;
        } else if (layout.bitDepth == 8) {
          rows[y][bit / 8] = v;
        } else {
          rows[y][bit / 8] |= v << (8 - layout.bitDepth - bit % 8);
        }
        bit += layout.bitDepth;
      }
    }
  }
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  Bytes out;
  if (!EncodePng(layout, pointers.data(), &out)) throw std::runtime_error("fixture PNG could not be written");
  return out;
}

}  // namespace fixtures
