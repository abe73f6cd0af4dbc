// The blend formulas written out per channel, one row at a time, as references for the pixel tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/PixelTestUtil.h"

namespace pixeltest {

using Row = std::vector<uint32_t>;

inline std::vector<uint8_t> Bytes(int format, const Row& row) {
  std::vector<uint8_t> out;
  for (uint32_t p : row)
    for (int k = 0; k < Bpp(format); ++k) out.push_back(uint8_t(p >> (8 * k)));
  return out;
}
inline Row FromBytes(int format, const std::vector<uint8_t>& bytes) {
  Row out;
  for (size_t i = 0; i < bytes.size(); i += size_t(Bpp(format))) {
    uint32_t p = 0;
    for (int k = Bpp(format) - 1; k >= 0; --k) p = (p << 8) | bytes[i + size_t(k)];
    out.push_back(p);
  }
  return out;
}

// The grouped mix as described for the SIMD byte variants: each pixel's weight spread over its
// bytes, groups of 8 bytes from the row start (all 0: a, all 255: b, else floor((a(255-w) + bw)/256)),
// the leftover bytes by the tables R[a][w] + P[b][w].
inline Row Grouped(int format, const Row& a, const Row& b, const std::vector<uint8_t>& w) {
  std::vector<uint8_t> ab = Bytes(format, a), bb = Bytes(format, b), wb, out(ab.size());
  for (uint8_t x : w)
    for (int k = 0; k < Bpp(format); ++k) wb.push_back(x);
  size_t k = 0;
  for (; k + 8 <= ab.size(); k += 8) {
    bool all0 = std::all_of(wb.begin() + long(k), wb.begin() + long(k) + 8, [](uint8_t x) { return x == 0; });
    bool all255 = std::all_of(wb.begin() + long(k), wb.begin() + long(k) + 8, [](uint8_t x) { return x == 255; });
    for (size_t j = k; j < k + 8; ++j) {
      out[j] = all0 ? ab[j] : all255 ? bb[j] : uint8_t((ab[j] * (255 - wb[j]) + bb[j] * wb[j]) / 256);
    }
  }
  for (; k < ab.size(); ++k) out[k] = uint8_t(R(ab[k], wb[k]) + P(bb[k], wb[k]));
  return FromBytes(format, out);
}

// Per-pixel helper: out[i] = f(d[i], s[i], w[i]) channel by channel.
template <class Fn>
Row EachPixel(int format, const Row& d, const Row& s, const std::vector<uint8_t>& w, Fn f) {
  Row out;
  for (size_t i = 0; i < d.size(); ++i) {
    uint32_t wi = w.empty() ? 0 : w[i];
    out.push_back(
        PerChannel(format, d[i], s[i], [&](uint32_t dc, uint32_t sc, uint32_t max) { return f(dc, sc, wi, max); }));
  }
  return out;
}

// InnerAlphaBlt.
inline Row RefAlpha(int format, bool simd, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
  if (format == 555 || format == 565) {
    return EachPixel(format, d, s, a, [](uint32_t dc, uint32_t sc, uint32_t w, uint32_t) {
      return (sc * Plus(w) + dc * (256 - Plus(w))) / 256;
    });
  }
  if (format == 0) {
    return EachPixel(format, d, s, a, [](uint32_t dc, uint32_t sc, uint32_t w, uint32_t) {
      return uint32_t(((int(sc) - int(dc)) * int(w) + 255 * int(dc) + 255) / 256);
    });
  }
  if (simd) return Grouped(format, d, s, a);
  return EachPixel(format, d, s, a, [](uint32_t dc, uint32_t sc, uint32_t w, uint32_t) { return P(sc, w) + R(dc, w); });
}

// BitBltAlpha: e = floor(b+ a+ / 256), capped at 255 in the byte formats.
inline Row RefAlphaOpacity(int format, bool simd, const Row& d, const Row& s, const std::vector<uint8_t>& a,
                           int opacity) {
  std::vector<uint32_t> e;
  for (uint8_t x : a) e.push_back(Plus(uint32_t(opacity)) * Plus(x) / 256);
  if (format == 555 || format == 565) {
    Row out;
    for (size_t i = 0; i < d.size(); ++i) {
      out.push_back(PerChannel(format, d[i], s[i], [&](uint32_t dc, uint32_t sc, uint32_t) {
        return (sc * e[i] + dc * (256 - e[i])) / 256;
      }));
    }
    return out;
  }
  std::vector<uint8_t> capped;
  for (uint32_t x : e) capped.push_back(uint8_t(std::min<uint32_t>(x, 255)));
  return RefAlpha(format, simd, d, s, capped);
}

// CrossFadeBlt with A the first picture and B the second.
inline Row RefCrossFade(int format, bool simd, const Row& a, const Row& b, int level) {
  const uint32_t g = uint32_t(level);
  return EachPixel(format, a, b, {}, [&](uint32_t ac, uint32_t bc, uint32_t, uint32_t) -> uint32_t {
    if (format == 555 || format == 565) {
      if (simd) return (ac * (256 - g) + bc * g) / 256;
      return (ac * (255 - g) + bc * (format == 565 ? g + 1 : g)) / 256;
    }
    if (simd && format != 0) return (ac * (255 - g) + bc * g) / 256;
    return R(ac, g) + P(bc, g);
  });
}

// MaskBlend.
inline Row RefMask(int format, bool simd, const Row& a, const Row& b, const std::vector<uint8_t>& m) {
  if (format == 555 || format == 565) {
    return EachPixel(format, a, b, m, [](uint32_t ac, uint32_t bc, uint32_t w, uint32_t) {
      return (ac * (256 - Plus(w)) + bc * Plus(w)) / 256;
    });
  }
  if (simd && format != 0) return Grouped(format, a, b, m);
  return EachPixel(format, a, b, m, [](uint32_t ac, uint32_t bc, uint32_t w, uint32_t) { return R(ac, w) + P(bc, w); });
}

// Blits of a 13 x 4 source onto an 11 x 5 destination at positions that move the start of the
// groups, clip on every side, and leave pixels over after the groups.
struct Geometry {
  int dx, dy, w, h, sx, sy;
};
inline constexpr Geometry kGeometries[] = {
    {0, 0, 11, 4, 0, 0}, {1, 1, 9, 3, 2, 0}, {-2, -1, 13, 4, 0, 0}, {3, 2, 13, 4, -1, 1}, {0, 0, 3, 1, 10, 3},
};

using RowRef = std::function<Row(int format, const Row& d, const Row& s, const std::vector<uint8_t>& a)>;

// Reshapes the random source alpha of CheckBlit.
using AlphaShape = std::function<void(CDirectDrawSurface& src, std::mt19937& rng)>;

inline void CheckBlit(int format, Variant v,
                      const std::function<int(CDirectDrawSurface&, CDirectDrawSurface&, const Geometry&)>& op,
                      const RowRef& ref, const AlphaShape& shape = nullptr) {
  VariantScope scope(v);
  for (const Geometry& g : kGeometries) {
    SCOPED_TRACE(Label(format, v) + " at " + std::to_string(g.dx) + "," + std::to_string(g.dy));
    std::mt19937 rng(uint32_t(format * 31 + g.dx * 7 + g.sx));
    auto dst = MakeSurface(format, 11, 5), src = MakeSurface(format, 13, 4);
    FillRandom(*dst, rng);
    FillRandom(*src, rng);
    if (shape) shape(*src, rng);
    auto before = Pixels(*dst);
    op(*dst, *src, g);
    // The drawn offsets: both positions inside their surfaces.
    const int i0 = std::max({0, -g.dx, -g.sx}), i1 = std::min({g.w, 11 - g.dx, 13 - g.sx});
    const int j0 = std::max({0, -g.dy, -g.sy}), j1 = std::min({g.h, 5 - g.dy, 4 - g.sy});
    std::vector<uint32_t> expected = before;
    for (int j = j0; j < j1; ++j) {
      Row d, s;
      std::vector<uint8_t> a;
      for (int i = i0; i < i1; ++i) {
        d.push_back(before[size_t((g.dy + j) * 11 + g.dx + i)]);
        s.push_back(Get(*src, g.sx + i, g.sy + j));
        a.push_back(Alpha(*src, g.sx + i, g.sy + j));
      }
      Row out = ref(format, d, s, a);
      for (int i = i0; i < i1; ++i) expected[size_t((g.dy + j) * 11 + g.dx + i)] = out[size_t(i - i0)];
    }
    EXPECT_EQ(Pixels(*dst), expected);
  }
}

}  // namespace pixeltest
