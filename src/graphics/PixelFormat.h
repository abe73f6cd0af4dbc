// Pixel format codes and the format traits every pixel operation is templated over.
#pragma once

#include <cstdint>
#include <cstring>

namespace pixel {

// Format codes name a layout by its bit counts; 0 is the 24-bit DIB mode.
enum FormatCode : int {
  kFormatDib = 0,
  kFormat555 = 555,
  kFormat565 = 565,
  kFormat888 = 888,
  kFormat8888 = 8888,
};

constexpr bool IsKnownFormat(int code) {
  return code == kFormatDib || code == kFormat555 || code == kFormat565 || code == kFormat888 || code == kFormat8888;
}

// Bytes per pixel of a format code; codes we do not know are held in 32-bit pixels so that a
// surface carrying one still has sound memory (operations refuse to draw on it).
constexpr int BytesPerPixel(int code) {
  switch (code) {
    case kFormat555:
    case kFormat565:
      return 2;
    case kFormat888:
    case kFormatDib:
      return 3;
    default:
      return 4;
  }
}

// Traits of the 16-bit formats: three bit fields in a little-endian word. Channel order is blue,
// green, red (low to high), the same order the byte formats store their bytes in.
template <int Code, int RedShift, int GreenBits>
struct FieldFormat {
  static constexpr int kCode = Code;
  static constexpr int kBytes = 2;
  static constexpr bool kFields = true;
  static constexpr int kChannels = 3;
  static constexpr int kRedShift = RedShift;
  static constexpr int kGreenBits = GreenBits;
  static constexpr int kShift[3] = {0, 5, RedShift};
  static constexpr uint32_t kMax[3] = {31, (1u << GreenBits) - 1, 31};
  static constexpr uint32_t kKeyMask = 0xFFFF;
  static constexpr uint32_t kColorKey = kMax[1] << 5;               // pure green
  static constexpr uint32_t kRecolorKey = (31u << RedShift) | 31u;  // pure magenta
  static constexpr uint32_t kWhite = kColorKey | kRecolorKey;

  static uint32_t Load(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
  static void Store(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
  }
  static uint32_t Field(uint32_t pixel, int c) { return (pixel >> kShift[c]) & kMax[c]; }
  static uint32_t Compose(uint32_t blue, uint32_t green, uint32_t red) {
    return (blue & kMax[0]) | ((green & kMax[1]) << 5) | ((red & kMax[2]) << RedShift);
  }
  // Colour arguments are packed by dropping low bits.
  static uint32_t Pack(int red, int green, int blue) {
    return Compose(uint32_t(blue & 255) >> 3, uint32_t(green & 255) >> (8 - GreenBits), uint32_t(red & 255) >> 3);
  }
  // Widening for converting copies: the top bits are repeated into the low ones so white stays white.
  static void ToBgr(uint32_t pixel, uint8_t* bgr) {
    uint32_t b = Field(pixel, 0), g = Field(pixel, 1), r = Field(pixel, 2);
    bgr[0] = uint8_t((b << 3) | (b >> 2));
    bgr[1] = GreenBits == 6 ? uint8_t((g << 2) | (g >> 4)) : uint8_t((g << 3) | (g >> 2));
    bgr[2] = uint8_t((r << 3) | (r >> 2));
  }
  static uint32_t FromBgr(const uint8_t* bgr) { return Pack(bgr[2], bgr[1], bgr[0]); }
};

// 16 bits: bit 15 always 0 when written, red 5, green 5, blue 5.
using Fmt555 = FieldFormat<kFormat555, 10, 5>;
// 16 bits: red 5, green 6, blue 5.
using Fmt565 = FieldFormat<kFormat565, 11, 6>;

// Traits of the byte formats: blue, green, red and (8888) a fourth byte, blended like a channel.
template <int Code, int Bytes>
struct ByteFormat {
  static constexpr int kCode = Code;
  static constexpr int kBytes = Bytes;
  static constexpr bool kFields = false;
  static constexpr int kChannels = Bytes;
  static constexpr uint32_t kKeyMask = 0xFFFFFF;
  static constexpr uint32_t kColorKey = 0x00FF00;
  static constexpr uint32_t kRecolorKey = 0xFF00FF;
  static constexpr uint32_t kWhite = 0xFFFFFF;

  // The pixel as red << 16 | green << 8 | blue (| fourth << 24).
  static uint32_t Load(const uint8_t* p) {
    if constexpr (Bytes == 4) {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    } else {
      return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    }
  }
  static void Store(uint8_t* p, uint32_t v) {
    if constexpr (Bytes == 4) {
      std::memcpy(p, &v, 4);
    } else {
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
    }
  }
  static uint32_t Pack(int red, int green, int blue) {
    return (uint32_t(red & 255) << 16) | (uint32_t(green & 255) << 8) | uint32_t(blue & 255);
  }
  static void ToBgr(uint32_t pixel, uint8_t* bgr) {
    bgr[0] = uint8_t(pixel);
    bgr[1] = uint8_t(pixel >> 8);
    bgr[2] = uint8_t(pixel >> 16);
  }
  static uint32_t FromBgr(const uint8_t* bgr) { return Pack(bgr[2], bgr[1], bgr[0]); }
};

using Fmt888 = ByteFormat<kFormat888, 3>;
// 32 bits: blue, green, red and a fourth byte that is not alpha (written 0 with a colour).
using Fmt8888 = ByteFormat<kFormat8888, 4>;
// The 24-bit DIB mode: bytes as 888, rows padded to a multiple of 4 bytes.
using FmtDib = ByteFormat<kFormatDib, 3>;

// Runs fn with a value of the traits type for a format code; codes we do not know give `unknown`.
template <class Fn>
auto WithFormat(int code, int unknown, Fn&& fn) {
  switch (code) {
    case kFormat555:
      return fn(Fmt555{});
    case kFormat565:
      return fn(Fmt565{});
    case kFormat888:
      return fn(Fmt888{});
    case kFormat8888:
      return fn(Fmt8888{});
    case kFormatDib:
      return fn(FmtDib{});
    default:
      return unknown;
  }
}

}  // namespace pixel
