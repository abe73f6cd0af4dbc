// Helpers of the pixel tests: surfaces from pixel lists, variant switching, reference channel maths.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"

namespace pixeltest {

inline constexpr int kFormats[] = {555, 565, 888, 8888, 0};
inline constexpr int kNonDibFormats[] = {555, 565, 888, 8888};

// The arithmetic variants: plain, SIMD through SSE2, SIMD in its portable scalar form.
enum class Variant { kPlain, kSse2, kPortable };
inline constexpr Variant kVariants[] = {Variant::kPlain, Variant::kSse2, Variant::kPortable};
inline const char* Name(Variant v) {
  return v == Variant::kPlain ? "plain" : v == Variant::kSse2 ? "sse2" : "portable";
}
inline bool IsSimd(Variant v) {
  return v != Variant::kPlain;
}

// Switches the process-wide flags for one test and puts them back afterwards.
class VariantScope {
 public:
  explicit VariantScope(Variant v) : m_simd(pixel::SimdEnabled()), m_portable(pixel::SimdPortable()) {
    pixel::SetSimdEnabled(v != Variant::kPlain);
    pixel::SetSimdPortable(v == Variant::kPortable);
  }
  ~VariantScope() {
    pixel::SetSimdEnabled(m_simd);
    pixel::SetSimdPortable(m_portable);
  }

 private:
  bool m_simd, m_portable;
};

inline int Bpp(int format) {
  return format == 555 || format == 565 ? 2 : format == 888 || format == 0 ? 3 : 4;
}

inline std::unique_ptr<CDirectDrawSurface> MakeSurface(int format, int w, int h) {
  auto s = std::make_unique<CDirectDrawSurface>();
  EXPECT_EQ(s->Create(w, h, DDSCAPS_SYSTEMMEMORY, format), 0);
  return s;
}

// A pixel as the little-endian value of its bytes (16-bit word, 24-bit b|g<<8|r<<16, 32-bit word).
inline uint32_t Get(CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Lock() + y * s.GetPitch() + x * Bpp(s.GetPixelFormat());
  uint32_t v = 0;
  for (int k = Bpp(s.GetPixelFormat()) - 1; k >= 0; --k) v = (v << 8) | p[k];
  s.Unlock();
  return v;
}
inline void Set(CDirectDrawSurface& s, int x, int y, uint32_t v) {
  uint8_t* p = s.Lock() + y * s.GetPitch() + x * Bpp(s.GetPixelFormat());
  for (int k = 0; k < Bpp(s.GetPixelFormat()); ++k) p[k] = uint8_t(v >> (8 * k));
  s.Unlock();
}
inline uint8_t& Alpha(CDirectDrawSurface& s, int x, int y) {
  return s.GetAlphaPlane().Row(y)[x];
}

// Pixel values of a surface row by row.
inline std::vector<uint32_t> Pixels(CDirectDrawSurface& s) {
  std::vector<uint32_t> out;
  for (int y = 0; y < s.GetHeight(); ++y)
    for (int x = 0; x < s.GetWidth(); ++x) out.push_back(Get(s, x, y));
  return out;
}

// Channels of a pixel in memory order: blue, green, red (fields or bytes) and the fourth 8888 byte.
struct Channels {
  int n = 3;
  uint32_t v[4] = {0, 0, 0, 0};
  uint32_t max[4] = {255, 255, 255, 255};
};
inline Channels Split(int format, uint32_t p) {
  Channels c;
  if (format == 555) {
    c.v[0] = p & 31, c.v[1] = (p >> 5) & 31, c.v[2] = (p >> 10) & 31;
    c.max[0] = c.max[1] = c.max[2] = 31;
  } else if (format == 565) {
    c.v[0] = p & 31, c.v[1] = (p >> 5) & 63, c.v[2] = (p >> 11) & 31;
    c.max[0] = c.max[2] = 31, c.max[1] = 63;
  } else {
    c.n = format == 8888 ? 4 : 3;
    for (int k = 0; k < c.n; ++k) c.v[k] = (p >> (8 * k)) & 255;
  }
  return c;
}
inline uint32_t Join(int format, const Channels& c) {
  if (format == 555) return c.v[0] | (c.v[1] << 5) | (c.v[2] << 10);
  if (format == 565) return c.v[0] | (c.v[1] << 5) | (c.v[2] << 11);
  uint32_t p = 0;
  for (int k = 0; k < c.n; ++k) p |= c.v[k] << (8 * k);
  return p;
}
// Applies f(a, b, max) to every channel of two pixels.
template <class Fn>
uint32_t PerChannel(int format, uint32_t a, uint32_t b, Fn f) {
  Channels ca = Split(format, a), cb = Split(format, b), r = ca;
  for (int k = 0; k < ca.n; ++k) r.v[k] = f(ca.v[k], cb.v[k], ca.max[k]);
  return Join(format, r);
}

inline uint32_t P(uint32_t x, uint32_t y) {
  return x * y / 255;
}
inline uint32_t R(uint32_t d, uint32_t a) {
  return d - d * a / 255;
}
inline uint32_t Plus(uint32_t v) {
  return v ? v + 1 : 0;
}

// A random pixel that is valid in the format (bit 15 clear in 555).
inline uint32_t RandomPixel(int format, std::mt19937& rng) {
  uint32_t v = rng();
  if (format == 555) return v & 0x7FFF;
  if (format == 565) return v & 0xFFFF;
  if (format == 8888) return v;
  return v & 0xFFFFFF;
}
// Weights for one row in blocks of 4 pixels: all 0, all 255, 255 and 128 mixed, or anything, so
// that every grouped shortcut and the mixed groups are exercised.
inline std::vector<uint8_t> RandomWeights(std::mt19937& rng, int n) {
  std::vector<uint8_t> w(static_cast<size_t>(n));
  int kind = 0;
  for (int x = 0; x < n; ++x) {
    if (x % 4 == 0) kind = int(rng() % 4);
    w[size_t(x)] = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? (x & 1 ? 128 : 255) : uint8_t(rng());
  }
  return w;
}

inline void FillRandom(CDirectDrawSurface& s, std::mt19937& rng, bool alphaToo = true) {
  for (int y = 0; y < s.GetHeight(); ++y) {
    std::vector<uint8_t> w = RandomWeights(rng, s.GetWidth());
    for (int x = 0; x < s.GetWidth(); ++x) {
      Set(s, x, y, RandomPixel(s.GetPixelFormat(), rng));
      if (alphaToo) Alpha(s, x, y) = w[size_t(x)];
    }
  }
}

inline std::string Label(int format, Variant v) {
  return "format " + std::to_string(format) + " " + Name(v);
}

}  // namespace pixeltest
