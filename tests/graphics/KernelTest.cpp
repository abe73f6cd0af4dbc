// The SSE2 kernels against their portable scalar form and the grouped mix written out byte by byte.
#include <gtest/gtest.h>

#include <tuple>

#include "graphics/BlendTables.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelReference.h"

using namespace pixeltest;

namespace {

// Weights in runs long enough for whole blocks of 16 pixels to be transparent or opaque.
std::vector<uint8_t> RunWeights(std::mt19937& rng, int n) {
  std::vector<uint8_t> w(static_cast<size_t>(n));
  int x = 0;
  while (x < n) {
    // Runs are 1 to 40 long; a quarter are all 0, a quarter all 255 and the rest random per pixel.
    // A run of 31 or more holds a whole aligned block of 16 wherever it starts.
    int run = 1 + int(rng() % 40), kind = int(rng() % 4);
    for (; run > 0 && x < n; --run, ++x) w[size_t(x)] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
  }
  return w;
}

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

// Lengths 0 to 89 put the end of the row at each offset from the 8-byte groups, in the 4-byte and
// the 3-byte layout. At three 4-byte pixels, for example, one group is mixed and 4 bytes are left
// for the tables.
TEST(Kernels, GroupedMixMatchesTheByteDescription) {
  std::mt19937 rng(5);
  for (int n = 0; n < 90; ++n) {
    for (int round = 0; round < 4; ++round) {
      auto w = RunWeights(rng, n);
      auto a = RandomBytes(rng, size_t(n) * 4), b = RandomBytes(rng, size_t(n) * 4);
      // The grouping shows in the result. A pixel of weight 0 keeps 200 if its whole group has
      // weight 0, but becomes 200 * 255 / 256 = 199 when the group also holds another weight. A
      // kernel that tested pixels one at a time would therefore fail.
      const Row expected8888 = Grouped(8888, FromBytes(8888, a), FromBytes(8888, b), w);
      for (bool sse2 : {false, true}) {
        for (bool inPlace : {false, true}) {
          // In place, the output buffer starts as a copy of the first input and is passed as both.
          // Otherwise it is filled with 0xEE so that bytes left unwritten stand out.
          std::vector<uint8_t> out = inPlace ? a : std::vector<uint8_t>(a.size(), 0xEE);
          pixel::kernels::GroupMix8888(out.data(), inPlace ? out.data() : a.data(), b.data(), w.data(), n, inPlace,
                                       sse2);
          ASSERT_EQ(FromBytes(8888, out), expected8888) << n << " sse2 " << sse2 << " in place " << inPlace;
        }
        // 888 rows through the spread weights.
        std::vector<uint8_t> a3(a.begin(), a.begin() + n * 3), b3(b.begin(), b.begin() + n * 3), wb(size_t(n) * 3);
        // Each weight is repeated for the three bytes of its pixel, since the byte kernel knows
        // nothing of pixels. A group of 8 bytes then spans parts of three pixels.
        pixel::kernels::ExpandWeights(w.data(), n, 3, wb.data());
        std::vector<uint8_t> out(a3.size());
        pixel::kernels::GroupMixBytes(out.data(), a3.data(), b3.data(), wb.data(), n * 3, false, sse2);
        ASSERT_EQ(FromBytes(888, out), Grouped(888, FromBytes(888, a3), FromBytes(888, b3), w)) << n;
      }
    }
  }
}

TEST(Kernels, FieldMixOfTheSixteenBitFormats) {
  std::mt19937 rng(8);
  // Counts just below, at and above 8, and a longer one that is no multiple of 8.
  for (int n : {1, 7, 8, 9, 64, 101}) {
    auto a = RandomBytes(rng, size_t(n) * 2), b = RandomBytes(rng, size_t(n) * 2);
    std::vector<uint16_t> w(static_cast<size_t>(n));
    // Weights run from 0 to 256 inclusive, hence 16-bit storage: 256 gives the second picture
    // exactly, and 0 the first.
    for (auto& x : w) x = uint16_t(rng() % 257);
    for (auto [format, redShift, greenBits] : {std::tuple{555, 10, 5}, std::tuple{565, 11, 6}}) {
      // A 555 pixel has 15 bits. The top bit of its high byte is cleared so that it cannot spill
      // into the red field.
      if (format == 555)
        for (size_t k = 1; k < a.size(); k += 2) a[k] &= 0x7F, b[k] &= 0x7F;
      std::vector<uint8_t> sse(a.size()), portable(a.size());
      pixel::kernels::MixFields16(sse.data(), a.data(), b.data(), w.data(), n, redShift, greenBits, true);
      pixel::kernels::MixFields16(portable.data(), a.data(), b.data(), w.data(), n, redShift, greenBits, false);
      ASSERT_EQ(sse, portable) << n;
      const Row pa = FromBytes(format, a), pb = FromBytes(format, b), out = FromBytes(format, portable);
      for (int i = 0; i < n; ++i) {
        const uint32_t wi = w[size_t(i)];
        ASSERT_EQ(out[size_t(i)],
                  PerChannel(format, pa[size_t(i)], pb[size_t(i)],
                             [wi](uint32_t x, uint32_t y, uint32_t) { return (x * (256 - wi) + y * wi) / 256; }));
      }
    }
  }
}

// 300 entries run through all alpha values and then 0 to 43 again, leaving a tail that is no whole
// block of 16.
TEST(Kernels, OpacityWeights) {
  std::vector<uint8_t> alpha(300);
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(i);
  // At 256 with the highest alpha the product reaches 256, which would wrap to 0 in a byte; the
  // kernel must cap it at 255.
  for (uint32_t bp : {0u, 2u, 129u, 255u, 256u}) {
    std::vector<uint8_t> sse(alpha.size()), portable(alpha.size());
    pixel::kernels::OpacityWeights(alpha.data(), int(alpha.size()), bp, sse.data(), true);
    pixel::kernels::OpacityWeights(alpha.data(), int(alpha.size()), bp, portable.data(), false);
    EXPECT_EQ(sse, portable);
    for (size_t i = 0; i < alpha.size(); ++i)
      ASSERT_EQ(portable[i], std::min<uint32_t>(255, bp * Plus(alpha[i]) / 256));
  }
}

TEST(Kernels, FadeAndBilinear) {
  std::mt19937 rng(6);
  for (int n : {0, 1, 15, 16, 17, 100}) {
    auto a = RandomBytes(rng, size_t(n)), b = RandomBytes(rng, size_t(n));
    // The two weights add up to 255 but the divisor is 256, so equal inputs darken a little: 200
    // faded into 200 gives 199.
    for (int g : {1, 100, 254}) {
      std::vector<uint8_t> sse(a.size()), portable(a.size());
      pixel::kernels::FadeBytes(sse.data(), a.data(), b.data(), n, g, true);
      pixel::kernels::FadeBytes(portable.data(), a.data(), b.data(), n, g, false);
      EXPECT_EQ(sse, portable);
      for (int k = 0; k < n; ++k) ASSERT_EQ(portable[size_t(k)], (a[size_t(k)] * (255 - g) + b[size_t(k)] * g) / 256);
    }
  }
  // Every fraction over random pixels: the arithmetic form equals the product table.
  const uint8_t* P = pixel::Tables().product;
  auto row = RandomBytes(rng, 8 * 256), other = RandomBytes(rng, 8 * 256);
  std::vector<int> xs(256);
  std::vector<uint8_t> fx(256);
  // Output pixel k mixes source pixels 2k and 2k + 1 with fraction k, so no two outputs share a
  // source pixel. The highest index read is 509, within the 512 pixels of the row.
  for (int k = 0; k < 256; ++k) xs[size_t(k)] = k * 2, fx[size_t(k)] = uint8_t(k);
  std::vector<uint8_t> sse(255 * 4), table(255 * 4);
  std::vector<int16_t> weights(255 * 8);
  // The weights must be prepared from the same fractions and count before the across pass; there
  // are eight 16-bit entries per pixel.
  pixel::kernels::PrepareAcross(fx.data(), 255, weights.data());
  pixel::kernels::BilinearAcross8888(sse.data(), row.data(), xs.data(), fx.data(), weights.data(), 255, true);
  pixel::kernels::BilinearAcross8888(table.data(), row.data(), xs.data(), fx.data(), weights.data(), 255, false);
  ASSERT_EQ(sse, table);
  for (int k = 0; k < 255; ++k)
    for (int j = 0; j < 4; ++j) {
      const uint8_t a = row[size_t(k * 8 + j)], b = row[size_t(k * 8 + 4 + j)];
      // The two weights are 255 - k and k, so at fraction 0 the left pixel comes back unchanged.
      ASSERT_EQ(table[size_t(k * 4 + j)], P[a * 256 + 255 - k] + P[b * 256 + k]);
    }
  // The same across pass on single bytes, which also hands back the left neighbours.
  std::vector<int> byteXs(256);
  // Positions stop at 254 and are in no order, so the kernel cannot count on neighbouring outputs
  // reading neighbouring bytes.
  for (int k = 0; k < 256; ++k) byteXs[size_t(k)] = int(rng() % 255);
  for (int count : {0, 7, 8, 9, 255}) {
    std::vector<uint8_t> out[2], first[2];
    // The flag doubles as the index: 0 holds the scalar result and 1 the SSE2 result.
    for (bool sse2 : {false, true}) {
      out[sse2].assign(size_t(count), 0);
      first[sse2].assign(size_t(count), 0);
      pixel::kernels::BilinearAcrossBytes(out[sse2].data(), first[sse2].data(), row.data(), byteXs.data(), fx.data(),
                                          count, sse2);
    }
    ASSERT_EQ(out[1], out[0]);
    ASSERT_EQ(first[1], first[0]);
    for (int k = 0; k < count; ++k) {
      const uint8_t a = row[size_t(byteXs[size_t(k)])], b = row[size_t(byteXs[size_t(k)] + 1)];
      ASSERT_EQ(out[0][size_t(k)], P[a * 256 + 255 - k] + P[b * 256 + k]);
      ASSERT_EQ(first[0][size_t(k)], a);
    }
  }
  // Steps of 3 from 0 include 255, so both ends are tried: the upper row alone and the lower row
  // alone.
  for (int fy = 0; fy < 256; fy += 3) {
    std::vector<uint8_t> down(100), plain(100);
    pixel::kernels::BilinearDown(down.data(), row.data(), other.data(), fy, 100, true);
    pixel::kernels::BilinearDown(plain.data(), row.data(), other.data(), fy, 100, false);
    ASSERT_EQ(down, plain) << fy;
    for (int k = 0; k < 100; ++k)
      ASSERT_EQ(plain[size_t(k)], P[row[size_t(k)] * 256 + 255 - fy] + P[other[size_t(k)] * 256 + fy]);
  }
}

// The scalers' row kernels on weights in runs (whole groups of 0 and 255) against the table formulas.
TEST(Kernels, ScalerBlendScreenAndWeights) {
  std::mt19937 rng(12);
  // Counts on either side of 4 and 16, so that whole blocks and leftovers both occur, and 0 for an
  // empty row.
  for (int n : {0, 1, 3, 4, 5, 15, 16, 17, 33, 100}) {
    for (int round = 0; round < 6; ++round) {
      auto w = RunWeights(rng, n), keep = RunWeights(rng, n);
      auto d = RandomBytes(rng, size_t(n) * 4), s = RandomBytes(rng, size_t(n) * 4);
      std::vector<uint8_t> blend[2], screen[2], kept[2], added[2];
      for (bool sse2 : {false, true}) {
        // Both kernels mix into their destination, so each starts from its own copy of d.
        blend[sse2] = screen[sse2] = d;
        pixel::kernels::TableBlend8888(blend[sse2].data(), s.data(), w.data(), n, sse2);
        pixel::kernels::ScreenWeighted8888(screen[sse2].data(), s.data(), w.data(), n, sse2);
        kept[sse2] = w;
        // Output and first input are the same buffer, so this also checks that working in place is
        // allowed.
        pixel::kernels::KeepWeights(kept[sse2].data(), kept[sse2].data(), keep.data(), n, sse2);
        added[sse2] = std::vector<uint8_t>(d.begin(), d.begin() + n);
        pixel::kernels::AddSaturated(added[sse2].data(), w.data(), n, sse2);
      }
      ASSERT_EQ(blend[1], blend[0]) << n;
      ASSERT_EQ(screen[1], screen[0]) << n;
      ASSERT_EQ(kept[1], kept[0]) << n;
      ASSERT_EQ(added[1], added[0]) << n;
      for (int i = 0; i < n; ++i) {
        const uint32_t wi = w[size_t(i)];
        for (int k = i * 4; k < i * 4 + 4; ++k) {
          ASSERT_EQ(blend[0][size_t(k)], P(s[size_t(k)], wi) + R(d[size_t(k)], wi));
          // The screen cannot overflow: with d = 100 and a weighted source of 200 it adds 200 *
          // 155 / 256 = 121, giving 221. What is added never exceeds 255 - d.
          ASSERT_EQ(screen[0][size_t(k)], d[size_t(k)] + P(s[size_t(k)], wi) * (255 - d[size_t(k)]) / 256);
        }
        // Any nonzero keep byte lets the weight through whole; it is a switch, not a factor.
        ASSERT_EQ(kept[0][size_t(i)], keep[size_t(i)] ? wi : 0u);
        ASSERT_EQ(added[0][size_t(i)], std::min<uint32_t>(255, d[size_t(i)] + wi));
      }
    }
  }
}

}  // namespace
