// The frame-rate pixel operations on 1024 x 768 pictures in 8888 (alpha blit of a character sprite,
// cross-fade, mask blend, bilinear scaling to 800 x 600, the zoomed and fading alpha scalers) against
// pixman doing the same job and a memcpy of the frame, all in the same run.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/ScalePaths.h"

namespace {

// Times each pixel operation by running it repeatedly on one shared set of 1024 x 768 surfaces,
// which F() builds on first use and keeps until the program ends. Small wrapper functions choose
// the sprite and the variant, then hand over to a common loop such as Alpha, Mask or ScaleAlpha.
// The SIMD and row-path switches are global, so each loop that changes them puts them back before
// the next benchmark runs. The pixman references wrap the memory of the same surfaces, so both
// sides work on equal sizes and mostly the same pixels. The registrations at the end fix the
// reported names.
constexpr int kW = 1024, kH = 768;

// The state runs on from one picture to the next, so the pictures differ from each other, yet come
// out the same in every run of the program.
uint32_t g_seed = 2024;
uint32_t Next() {
  // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. Its lowest bits repeat
  // after very few steps (bit 0 simply alternates), so the result drops the low eight.
  g_seed = g_seed * 1103515245u + 12345u;
  return g_seed >> 8;
}

// A character sprite: per row about half transparent, 40 % opaque and 10 % soft edge (two ramps of
// about 51 pixels), its outline drifting from row to row so that edges fall anywhere in a group.
void TypicalAlpha(CAlphaPlane& plane) {
  // Writes only the alpha plane; the colours stay as Picture() made them.
  for (int y = 0; y < kH; ++y) {
    uint8_t* row = plane.Row(y);
    // The drift stays within 40 pixels either way, so left lies in 216..296 and right in 728..808.
    // Both edges remain inside the row, and the sprite is 512 pixels wide in every row.
    const int shift = int(40.0 * std::sin(y / 37.0));
    const int left = 256 + shift, right = 768 + shift;
    for (int x = 0; x < kW; ++x) {
      int a = 0;
      if (x >= left && x < right) {
        // Distance to the nearer edge, 0 on the outermost pixel of either side, which makes the
        // two ramps mirror each other.
        const int in = std::min(x - left, right - 1 - x);
        // The ramp runs from 5 at distance 0 to 5 + 50 * 245 / 51 = 245 at distance 50, then jumps
        // to 255. Two ramps of 51 leave 410 opaque pixels, 40 % of the row.
        a = in >= 51 ? 255 : 5 + in * 245 / 51;
      }
      row[x] = uint8_t(a);
    }
  }
}

// Every pixel partly transparent (1..254).
void TranslucentAlpha(CAlphaPlane& plane) {
  // The remainder is 0..253, so adding 1 keeps clear of both 0 and 255. A blend with shortcuts for
  // fully clear or fully opaque pixels can't use them here.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) plane.Row(y)[x] = uint8_t(1 + (x * 7 + y * 3) % 254);
}

// Noise in all four bytes of each pixel. Rows are stepped by the surface's pitch, not by kW * 4,
// so the fill doesn't depend on how rows are laid out.
std::unique_ptr<CDirectDrawSurface> Picture() {
  auto s = std::make_unique<CDirectDrawSurface>();
  s->Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888);
  uint8_t* p = s->Lock();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW * 4; ++x) p[size_t(y) * size_t(s->GetPitch()) + size_t(x)] = uint8_t(Next());
  s->Unlock();
  return s;
}

// The surfaces and the mask shared by the benchmarks. Members are initialised in the order
// declared, and each Picture() call draws on the same generator, so reordering them changes which
// noise each one gets.
struct Frames {
  std::unique_ptr<CDirectDrawSurface> dst = Picture(), first = Picture(), second = Picture(), typical = Picture(),
                                      translucent = Picture();
  std::vector<uint8_t> mask = std::vector<uint8_t>(size_t(kW) * kH);
  // The pictures already exist when the body runs; only two alpha planes are replaced. In the
  // mask's top row the ramp starts after x = 384 and reaches 255 at x = 639; in the bottom row, y
  // / 4 = 191 moves it left to 193 and 448.
  Frames() {
    TypicalAlpha(typical->GetAlphaPlane());
    TranslucentAlpha(translucent->GetAlphaPlane());
    // A soft wipe mask like the transitions give: 0 on one side, 255 on the other, a ramp between.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) mask[size_t(y) * kW + size_t(x)] = uint8_t(std::clamp(x - 384 + y / 4, 0, 255));
  }
};

// A function-local static, so the pictures are made at the first call and not at program start.
// The benchmarks share dst and don't reset it, so each starts from what the previous one left
// there.
Frames& F() {
  static Frames frames;
  return frames;
}

// Sets the global SIMD switch for the length of a benchmark and restores the earlier value on any
// way out.
class SimdScope {
 public:
  // The old value is read in the initialiser list, before the body overwrites the switch.
  explicit SimdScope(bool on) : m_saved(pixel::SimdEnabled()) { pixel::SetSimdEnabled(on); }
  ~SimdScope() { pixel::SetSimdEnabled(m_saved); }

 private:
  bool m_saved;
};

// The frame isn't refilled between iterations: the sprite is blended again over its own earlier
// result, which keeps a copy out of the measured time.
void Alpha(benchmark::State& state, bool simd, CDirectDrawSurface* sprite) {
  SimdScope scope(simd);
  for (auto _ : state) {
    F().dst->InnerAlphaBlt(0, 0, kW, kH, sprite, 0, 0);
    // Makes the compiler treat the written pixels as observed, so that it can't drop or merge the
    // repeated blits.
    benchmark::ClobberMemory();
  }
}

void BM_AlphaSimdTypical(benchmark::State& s) {
  Alpha(s, true, F().typical.get());
}
void BM_AlphaSimdTranslucent(benchmark::State& s) {
  Alpha(s, true, F().translucent.get());
}
void BM_AlphaPlainTypical(benchmark::State& s) {
  Alpha(s, false, F().typical.get());
}
void BM_AlphaPlainTranslucent(benchmark::State& s) {
  Alpha(s, false, F().translucent.get());
}

void BM_AlphaOpacitySimdTypical(benchmark::State& state) {
  SimdScope scope(true);
  for (auto _ : state) {
    F().dst->BitBltAlpha(0, 0, kW, kH, F().typical.get(), 0, 0, 200);
    benchmark::ClobberMemory();
  }
}

void CrossFade(benchmark::State& state, bool simd) {
  SimdScope scope(simd);
  for (auto _ : state) {
    // Level 100 is the one BM_PixmanCrossFade uses, so change both together.
    F().dst->CrossFadeBlt(F().first.get(), 0, 0, kW, kH, F().second.get(), 0, 0, 100);
    benchmark::ClobberMemory();
  }
}
void BM_CrossFadeSimd(benchmark::State& s) {
  CrossFade(s, true);
}
void BM_CrossFadePlain(benchmark::State& s) {
  CrossFade(s, false);
}

void Mask(benchmark::State& state, bool simd) {
  SimdScope scope(simd);
  for (auto _ : state) {
    // The mask is passed without a stride: one byte per pixel, kW bytes per row.
    F().dst->MaskBlend(F().first.get(), F().second.get(), F().mask.data());
    benchmark::ClobberMemory();
  }
}
void BM_MaskSimd(benchmark::State& s) {
  Mask(s, true);
}
void BM_MaskPlain(benchmark::State& s) {
  Mask(s, false);
}

void BM_ScaleBilinear(benchmark::State& state) {
  SimdScope scope(true);
  // A target of its own, since dst has the full frame size. The ratio is 1.28 in both directions.
  CDirectDrawSurface small;
  small.Create(800, 600, DDSCAPS_SYSTEMMEMORY, 8888);
  for (auto _ : state) {
    small.ScaleCopyBilinear(0, 0, 800, 600, F().first.get(), 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
}

// The zoomed and fading image objects: the typical sprite at percent % centred on the frame, through
// ScaleAlphaBlt (opacity 255) or ScaleAlphaBltOpacity, in the SIMD or plain variant or with the
// per-pixel loop the row paths are checked against.
enum class ScalePath { kSimd, kPlain, kPerPixel };

// The per-pixel variant leaves SIMD on and turns only the row paths off, so it differs from kSimd
// in that one switch.
void ScaleAlpha(benchmark::State& state, ScalePath path, int percent, int opacity) {
  SimdScope scope(path != ScalePath::kPlain);
  const bool rows = pixel::ScaleRowPaths();
  pixel::SetScaleRowPaths(path != ScalePath::kPerPixel);
  CDirectDrawSurface* sprite = F().typical.get();
  // Fixed point with 1024 as 100 %: 110 gives 1126, 90 gives 921 and 50 gives 512.
  const int scale = percent * 1024 / 100;
  // Half of what the scaled size leaves over. At 110 % the sprite is 1126 x 844, so the origin is
  // (-51, -38) and part of it falls outside the frame; at 50 % it is (256, 192).
  const int dx = (kW - kW * scale / 1024) / 2, dy = (kH - kH * scale / 1024) / 2;
  for (auto _ : state) {
    if (opacity >= 255) {
      F().dst->ScaleAlphaBlt(dx, dy, sprite, scale);
    } else {
      F().dst->ScaleAlphaBltOpacity(dx, dy, sprite, 0, 0, kW, kH, scale, opacity, 0);
    }
    benchmark::ClobberMemory();
  }
  // Restored by hand, unlike the SIMD switch, so a return added above this line would leave the
  // row paths changed for later benchmarks.
  pixel::SetScaleRowPaths(rows);
}

void BM_ScaleSimd110(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kSimd, 110, 255);
}
void BM_ScalePlain110(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kPlain, 110, 255);
}
void BM_ScalePerPixel110(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kPerPixel, 110, 255);
}
void BM_ScaleSimd50(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kSimd, 50, 255);
}
void BM_ScaleOpacitySimd100(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kSimd, 100, 160);
}
void BM_ScaleOpacityPlain100(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kPlain, 100, 160);
}
void BM_ScaleOpacityPerPixel100(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kPerPixel, 100, 160);
}
void BM_ScaleOpacitySimd90(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kSimd, 90, 160);
}
void BM_ScaleOpacityPerPixel90(benchmark::State& s) {
  ScaleAlpha(s, ScalePath::kPerPixel, 90, 160);
}

void BM_Memcpy(benchmark::State& state) {
  // 3,145,728 bytes copied as one block, which relies on both surfaces having rows of exactly kW *
  // 4 bytes.
  const size_t bytes = size_t(kW) * kH * 4;
  for (auto _ : state) {
    std::memcpy(F().dst->Lock(), F().first->Lock(), bytes);
    benchmark::ClobberMemory();
  }
}

// pixman images over the same memory.
pixman_image_t* Wrap(CDirectDrawSurface& s, pixman_format_code_t format = PIXMAN_x8r8g8b8) {
  // The image borrows the surface's pixels, so the surface must outlive it. The x8 format ignores
  // the fourth byte, which Picture() filled with noise, and treats every pixel as opaque.
  return pixman_image_create_bits(format, s.GetWidth(), s.GetHeight(), reinterpret_cast<uint32_t*>(s.Lock()),
                                  s.GetPitch());
}
pixman_image_t* WrapAlpha(CAlphaPlane& plane) {
  // The plane's width serves as the stride in bytes. Pixman wants strides that are multiples of
  // four, which 1024 is.
  return pixman_image_create_bits(PIXMAN_a8, plane.Width(), plane.Height(), reinterpret_cast<uint32_t*>(plane.Data()),
                                  plane.Width());
}

void PixmanOver(benchmark::State& state, CDirectDrawSurface* sprite) {
  // The images are made before the loop and released after it, so only the compositing is timed.
  pixman_image_t* dst = Wrap(*F().dst);
  pixman_image_t* src = Wrap(*sprite);
  pixman_image_t* mask = WrapAlpha(sprite->GetAlphaPlane());
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
void BM_PixmanOverTypical(benchmark::State& s) {
  PixmanOver(s, F().typical.get());
}
void BM_PixmanOverTranslucent(benchmark::State& s) {
  PixmanOver(s, F().translucent.get());
}

void BM_PixmanCrossFade(benchmark::State& state) {
  // The second picture over the first through a solid mask of the level.
  pixman_image_t* dst = Wrap(*F().dst);
  pixman_image_t* src = Wrap(*F().second);
  // Pixman colours have 16 bits per channel; times 257 widens an 8-bit level exactly (255 becomes
  // 65535, 100 becomes 25700). Only the alpha matters in a mask used this way.
  pixman_color_t level = {0, 0, 0, uint16_t(100 * 257)};
  pixman_image_t* mask = pixman_image_create_solid_fill(&level);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

void BM_PixmanMaskBlend(benchmark::State& state) {
  // The same job as MaskBlend: the first picture copied, the second over it through the mask.
  pixman_image_t* dst = Wrap(*F().dst);
  pixman_image_t* first = Wrap(*F().first);
  pixman_image_t* second = Wrap(*F().second);
  pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, kW, kH, reinterpret_cast<uint32_t*>(F().mask.data()), kW);
  for (auto _ : state) {
    // SRC overwrites the frame, so every iteration blends onto a fresh copy of the first picture.
    pixman_image_composite32(PIXMAN_OP_SRC, first, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_OVER, second, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  for (pixman_image_t* i : {dst, first, second, mask}) pixman_image_unref(i);
}

void BM_PixmanBilinear(benchmark::State& state) {
  CDirectDrawSurface small;
  small.Create(800, 600, DDSCAPS_SYSTEMMEMORY, 8888);
  pixman_image_t* dst = Wrap(small);
  pixman_image_t* src = Wrap(*F().first);
  pixman_transform_t t;
  // A pixman transform maps destination coordinates back to the source, so the factors are source
  // size over target size, 1.28, and not 0.78.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(1024.0 / 800.0), pixman_double_to_fixed(768.0 / 600.0));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, 800, 600);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

// The same job as ScaleAlphaBlt at 110 %: the sprite premultiplied by its alpha, scaled bilinearly and
// laid OVER the frame, centred.
void BM_PixmanScaledOver(benchmark::State& state) {
  CDirectDrawSurface& sprite = *F().typical;
  // Must live until src is released, because the image made from it points into this buffer.
  std::vector<uint32_t> premultiplied(size_t(kW) * kH);
  const uint8_t* p = sprite.Lock();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* q = p + size_t(y) * size_t(sprite.GetPitch()) + size_t(x) * 4;
      const uint32_t a = sprite.GetAlphaPlane().Row(y)[x];
      // OVER without a mask expects colours already multiplied by alpha: 200 at alpha 128 becomes
      // 200 * 128 / 255 = 100. This preparation runs once, outside the timed loop.
      premultiplied[size_t(y) * kW + size_t(x)] =
          (a << 24) | (q[2] * a / 255 << 16) | (q[1] * a / 255 << 8) | (q[0] * a / 255);
    }
  sprite.Unlock();
  pixman_image_t* dst = Wrap(*F().dst);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kW, kH, premultiplied.data(), kW * 4);
  // The same rounding as in ScaleAlpha, giving 1126 x 844 at (-51, -38), so both cover the same
  // area.
  const int scale = 110 * 1024 / 100, w = kW * scale / 1024, h = kH * scale / 1024;
  pixman_transform_t t;
  // The inverse of the zoom, about 0.909 source pixels per frame pixel.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(1024.0 / scale), pixman_double_to_fixed(1024.0 / scale));
  pixman_image_set_transform(src, &t);
  pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, (kW - w) / 2, (kH - h) / 2, w, h);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

}  // namespace

// The names read operation, pixel format, variant, sprite; a benchmark filter matches against
// them, so a filter can pick one operation or variant.
BENCHMARK(BM_AlphaSimdTypical)->Name("InnerAlphaBlt/8888/simd/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaSimdTranslucent)->Name("InnerAlphaBlt/8888/simd/translucent")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaPlainTypical)->Name("InnerAlphaBlt/8888/plain/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaPlainTranslucent)->Name("InnerAlphaBlt/8888/plain/translucent")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AlphaOpacitySimdTypical)->Name("BitBltAlpha/8888/simd/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossFadeSimd)->Name("CrossFadeBlt/8888/simd")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CrossFadePlain)->Name("CrossFadeBlt/8888/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskSimd)->Name("MaskBlend/8888/simd")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaskPlain)->Name("MaskBlend/8888/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleBilinear)->Name("ScaleCopyBilinear/8888")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleSimd110)->Name("ScaleAlphaBlt/8888/simd/typical/110")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalePlain110)->Name("ScaleAlphaBlt/8888/plain/typical/110")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScalePerPixel110)->Name("ScaleAlphaBlt/8888/perpixel/typical/110")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleSimd50)->Name("ScaleAlphaBlt/8888/simd/typical/50")->Unit(benchmark::kMicrosecond);
// The last two parts are the percentage and the opacity, and must be kept in step with the
// arguments in the wrapper.
BENCHMARK(BM_ScaleOpacitySimd100)
    ->Name("ScaleAlphaBltOpacity/8888/simd/typical/100/160")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOpacityPlain100)
    ->Name("ScaleAlphaBltOpacity/8888/plain/typical/100/160")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOpacityPerPixel100)
    ->Name("ScaleAlphaBltOpacity/8888/perpixel/typical/100/160")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOpacitySimd90)->Name("ScaleAlphaBltOpacity/8888/simd/typical/90/160")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScaleOpacityPerPixel90)
    ->Name("ScaleAlphaBltOpacity/8888/perpixel/typical/90/160")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->Name("Reference/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverTypical)->Name("Reference/pixman/over_a8/typical")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanOverTranslucent)->Name("Reference/pixman/over_a8/translucent")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanCrossFade)->Name("Reference/pixman/crossfade")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanMaskBlend)->Name("Reference/pixman/maskblend")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PixmanBilinear)->Name("Reference/pixman/bilinear")->Unit(benchmark::kMicrosecond);
// Compare with the ScaleAlphaBlt entries ending in 110, the only zoom this reference covers.
BENCHMARK(BM_PixmanScaledOver)->Name("Reference/pixman/over_bilinear/110")->Unit(benchmark::kMicrosecond);
