// The mask fade's work-plane arithmetic in every variant, for every mask value and position.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/PixelSimd.h"
#include "graphics/transition/TransitionKernels.h"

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
