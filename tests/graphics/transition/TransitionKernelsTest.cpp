// The row kernels of the mask transitions: the fade's work plane in every variant for every mask value and
// position, and the threshold wipe's SSE2 paths against its portable code.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/PixelSimd.h"
#include "graphics/transition/TransitionKernels.h"
#include "graphics/transition/TransitionTestUtil.h"

namespace {

TEST(TransitionKernelsTest, ImageCrossRowInEveryVariant) {
  // 256 mask values and a few more, so the SSE2 form also has a leftover tail.
  std::vector<uint8_t> mask(256 + 7), out(mask.size());
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 91 + 3);
  struct Variant {
    bool simd, sse2;
  };
  for (Variant v : {Variant{false, false}, Variant{true, false}, Variant{true, pixel::HasSse2()}}) {
    for (int p = 0; p < 512; ++p) {
      transition::kernels::ImageCrossRow(out.data(), mask.data(), int(mask.size()), p, v.simd, v.sse2);
      for (size_t i = 0; i < mask.size(); ++i) {
        const int m = mask[i], q = p - 256;
        int want;
        if (v.simd)
          want = p <= 255 ? m * p / 256 : (255 * q + m * (256 - q)) / 256;
        else
          want = p <= 255 ? m * p / 255 : m - m * q / 255 + q;
        ASSERT_EQ(out[i], want) << "simd " << v.simd << " sse2 " << v.sse2 << " p " << p << " m " << m;
      }
    }
  }
}

}  // namespace

namespace transitiontest {
namespace {

// The SSE2 group test and band mix give the bytes of the portable code, on a mask with runs on both
// sides of the band and noise inside it.
TEST(TransitionKernelsTest, MaskCrossFrameTheSameWithAndWithoutSse2) {
  std::mt19937 rng(3);
  CAlphaPlane mask;
  ASSERT_EQ(mask.Create(1024, 768), 0);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x)
      mask.Row(y)[x] = uint8_t(x < 300 ? (x + y) / 8 : x < 700 ? rng() : 255 - (x - 700) / 4);
  for (int format : {8888, 888, 565}) {
    auto old = MakeSurface(format, 1024, 768), neu = MakeSurface(format, 1024, 768);
    pixeltest::FillRandom(*old, rng, false);
    pixeltest::FillRandom(*neu, rng, false);
    auto a = MakeSurface(format, 1024, 768), b = MakeSurface(format, 1024, 768);
    for (int c : {-3, 0, 37, 128, 250, 255}) {
      for (bool reverse : {false, true}) {
        {
          pixeltest::VariantScope scope(pixeltest::Variant::kSse2);
          CUpdateMaskCross::Draw({a.get(), old.get(), neu.get()}, &mask, c, reverse);
        }
        {
          pixeltest::VariantScope scope(pixeltest::Variant::kPlain);
          CUpdateMaskCross::Draw({b.get(), old.get(), neu.get()}, &mask, c, reverse);
        }
        EXPECT_TRUE(SamePixels(*a, *b)) << format << " c " << c << " reverse " << reverse;
      }
    }
  }
}

}  // namespace
}  // namespace transitiontest
