// The transitions on the virtual clock: when each ends, what its first and last frames show, and small
// pixel checks of the frames between, in both arithmetic variants where they differ.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/transition/TransitionTestUtil.h"

namespace transitiontest {
namespace {

using pixeltest::Variant;
using pixeltest::VariantScope;

constexpr Variant kBothVariants[] = {Variant::kPlain, Variant::kSse2};

// A frame of the reference: dst mixed by the primitive itself at one level or one mask.
std::unique_ptr<CDirectDrawSurface> CrossFadeOf(CDirectDrawSurface& a, CDirectDrawSurface& b, int level) {
  auto out = MakeSurface(a.GetPixelFormat(), a.GetWidth(), a.GetHeight());
  out->CrossFadeBlt(&a, 0, 0, a.GetWidth(), a.GetHeight(), &b, 0, 0, level);
  return out;
}
std::unique_ptr<CDirectDrawSurface> Copy(CDirectDrawSurface& a) {
  auto out = MakeSurface(a.GetPixelFormat(), a.GetWidth(), a.GetHeight());
  out->BitBlt(0, 0, a.GetWidth(), a.GetHeight(), &a, 0, 0, 0);
  return out;
}
std::unique_ptr<CDirectDrawSurface> MaskBlendOf(CDirectDrawSurface& a, CDirectDrawSurface& b,
                                                const std::vector<uint8_t>& mask) {
  auto out = MakeSurface(a.GetPixelFormat(), a.GetWidth(), a.GetHeight());
  EXPECT_EQ(out->MaskBlend(&a, &b, mask.data()), 0);
  return out;
}

TEST_F(TransitionTest, CrossEndsWhenTheLevelReaches255) {
  struct Case {
    uint32_t duration, end;
  };
  // D = 100: a step a millisecond, two levels a step; D = 1000: a level every 3 ms; D = 0 is 1.
  for (Case c : {Case{100, 128}, Case{1000, 765}, Case{256, 255}, Case{0, 1}}) {
    for (int format : {8888, 565}) {
      SCOPED_TRACE(testing::Message() << "D " << c.duration << " format " << format);
      MakeScreen(format, 16, 4);
      resumed = 0;
      Begin(Request(TransitionKind::kCross, c.duration));
      FrameAt(0);
      EXPECT_TRUE(SamePixels(*dst, *old));
      FrameAt(c.end - 1);
      EXPECT_TRUE(Running());
      EXPECT_FALSE(SamePixels(*dst, *neu));
      FrameAt(c.end);
      EXPECT_FALSE(Running());
      EXPECT_TRUE(SamePixels(*dst, *neu));
      EXPECT_EQ(resumed, 1);
    }
  }
}

TEST_F(TransitionTest, CrossFramesAreTheCrossFadeAtTheStepLevel) {
  for (Variant v : kBothVariants) {
    VariantScope scope(v);
    for (int format : {8888, 888, 565, 555}) {
      SCOPED_TRACE(pixeltest::Label(format, v));
      MakeScreen(format, 16, 4);
      Begin(Request(TransitionKind::kCross, 1000));
      auto& cross = static_cast<CUpdateCross&>(runner->Task(TransitionKind::kCross));
      EXPECT_EQ(cross.LevelAt(400), 133);
      FrameAt(400);
      EXPECT_TRUE(SamePixels(*dst, *CrossFadeOf(*old, *neu, 133)));
    }
  }
}

// A 1024 x 768 mask whose value is x mod 16, so every row holds the values around the threshold.
void StripedMask(CAlphaPlane& mask) {
  ASSERT_EQ(mask.Create(1024, 768), 0);
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) mask.Row(y)[x] = uint8_t(x % 16);
}

// The soft band's mix: fields widened to 8 bits, mixed, narrowed.
uint32_t BandMix(int format, uint32_t oldPixel, uint32_t newPixel, uint32_t wo, uint32_t wn) {
  return pixeltest::PerChannel(format, oldPixel, newPixel, [&](uint32_t a, uint32_t b, uint32_t max) {
    const int up = max == 31 ? 3 : max == 63 ? 2 : 0;
    return (((a << up) * wo + (b << up) * wn) >> 8) >> up;
  });
}

TEST_F(TransitionTest, MaskCrossAtTheStartForwardAndReverse) {
  CAlphaPlane mask;
  StripedMask(mask);
  for (int format : {8888, 888, 565, 555}) {
    SCOPED_TRACE(format);
    MakeScreen(format, 1024, 768);
    TransitionRequest forward = Request(TransitionKind::kMaskCross, 1020);
    forward.mask = &mask;
    Begin(forward);
    dst->ClearDirtyRect();
    FrameAt(0);
    // c = 0: mask 0 new, 1..7 mixed with ramp[m] on the old pixel, 8 and above old.
    for (int x = 0; x < 16; ++x) {
      const uint32_t o = Get(*old, x, 5), n = Get(*neu, x, 5);
      const uint32_t want = x == 0 ? n
                            : x >= 8
                                ? o
                                : BandMix(format, o, n, CUpdateMaskCross::kRamp[x], 255 - CUpdateMaskCross::kRamp[x]);
      EXPECT_EQ(Get(*dst, x, 5), want) << x;
    }
    // The frame is written directly, and the presentation is still told to show all of it.
    EXPECT_EQ(dst->GetDirtyRect(), (pixel::SurfaceRect{0, 0, 1024, 768}));
    FrameAt(1020);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(SamePixels(*dst, *neu));

    TransitionRequest reverse = Request(TransitionKind::kMaskCrossReverse, 1020);
    reverse.mask = &mask;
    Begin(reverse);
    FrameAt(0);
    EXPECT_TRUE(SamePixels(*dst, *old));
    // Reversed, high mask values change first: at c = 255 - 245 = 10 the values 11..15 are in the soft
    // band and 0..10 are still old.
    FrameAt(980);
    for (int x = 0; x < 16; ++x) {
      const uint32_t o = Get(*old, x, 7), n = Get(*neu, x, 7);
      const uint32_t want =
          x <= 10 ? o : BandMix(format, o, n, 255 - CUpdateMaskCross::kRamp[x - 10], CUpdateMaskCross::kRamp[x - 10]);
      EXPECT_EQ(Get(*dst, x, 7), want) << x;
    }
  }
}

// Waip and Circle read their tables at the top-left pixel of each 4 x 4 block.
TEST_F(TransitionTest, WaipAndCircleAtTheStartAndTheEnd) {
  for (Variant v : kBothVariants) {
    VariantScope scope(v);
    SCOPED_TRACE(pixeltest::Name(v));
    MakeScreen(8888, 64, 48);
    Begin(Request(TransitionKind::kWaip, 1000));
    FrameAt(0);
    // Within about 10 pixels of the centre R = 861 and L[861] = 174 of the new picture shows; from about
    // 20 pixels on R < 512 and the old picture stays.
    std::vector<uint8_t> mask(64 * 48, 0);
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const double dx = (x & ~3) - 32, dy = (y & ~3) - 24, d = std::sqrt(dx * dx + dy * dy);
        const double pi = std::numbers::pi;
        const int e = std::min(1023, int(std::trunc(1024.0 * std::sin(2 * pi / std::max(2 * pi, 2 / pi * d)))));
        mask[size_t(y) * 64 + size_t(x)] = uint8_t(e < 512 ? 0 : (e - 512) / 2);
      }
    }
    EXPECT_EQ(mask[24 * 64 + 32], 174);
    EXPECT_EQ(mask[21 * 64 + 38], 174);
    EXPECT_EQ(mask[24 * 64 + 56], 0);
    EXPECT_TRUE(SamePixels(*dst, *MaskBlendOf(*old, *neu, mask)));
    EXPECT_TRUE(Is(*old, 0, 0));
    FrameAt(999);
    EXPECT_TRUE(Running());
    FrameAt(1000);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(SamePixels(*dst, *neu));

    Begin(Request(TransitionKind::kCircle, 1000));
    FrameAt(0);
    EXPECT_TRUE(SamePixels(*dst, *old));
    // The sweep takes one and a half durations.
    FrameAt(1499);
    EXPECT_TRUE(Running());
    FrameAt(1500);
    EXPECT_FALSE(Running());
    EXPECT_TRUE(SamePixels(*dst, *neu));
  }
}

TEST_F(TransitionTest, CircleMaskIsOneValuePerBlock) {
  MakeScreen(8888, 64, 48);
  Begin(Request(TransitionKind::kCircle, 1000));
  FrameAt(700);
  const auto& circle = static_cast<CUpdateCircle&>(runner->Task(TransitionKind::kCircle));
  const int b = circle.BaseAt(700);
  EXPECT_EQ(b, 700 * 1024 / 1000 - 512);
  const CEffectTables& t = runner->Tables();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const int e = std::clamp(b + t.AngularTable()[size_t(y & ~3) * 64 + size_t(x & ~3)], 0, 1023);
      ASSERT_EQ(circle.Mask()[size_t(y) * 64 + size_t(x)], t.LevelTable()[e]) << x << "," << y;
    }
  }
}

TEST_F(TransitionTest, BlindTakes80StepsAndSkipsNone) {
  MakeScreen(8888, 1024, 2);
  Begin(Request(TransitionKind::kBlind, 8000));
  auto& blind = static_cast<CUpdateBlind&>(runner->Task(TransitionKind::kBlind));
  EXPECT_EQ(blind.TotalSteps(), 80);
  // The last slat (x = 1008) starts opening at step 63.
  FrameAt(6299);
  EXPECT_TRUE(Is(*old, 1008, 0));
  FrameAt(6300);
  EXPECT_TRUE(Is(*neu, 1008, 0));
  EXPECT_TRUE(Is(*old, 1009, 0));
  FrameAt(7999);
  EXPECT_TRUE(Running());
  FrameAt(8000);
  EXPECT_FALSE(Running());
  EXPECT_TRUE(SamePixels(*dst, *neu));

  // One frame from step 0 to step 40 draws every step between: slat i is min(16, 41 - i) columns wide.
  Begin(Request(TransitionKind::kBlind, 8000));
  FrameAt(4000);
  for (int x = 0; x < 1024; ++x) {
    const int slat = x / 16, column = x % 16;
    const bool open = slat <= 40 && column < 40 - slat + 1;
    ASSERT_TRUE(Is(open ? *neu : *old, x, 1)) << x;
  }
}

// The ripple written out from its formulas, for a faded picture equal to `work`.
uint32_t RippleSource(CDirectDrawSurface& work, int x, int y, uint32_t t) {
  const double pi = std::numbers::pi;
  const int w = work.GetWidth(), h = work.GetHeight();
  const int c = std::min<int>(255, int(t / 11));
  const int amplitude = c < 128 ? 2 * c : 2 * (255 - c);
  const int bx = x & ~1, by = y & ~1;
  const int ring =
      int(std::trunc(std::sqrt(double(by - h / 2) * (by - h / 2) + double(w / 2 - bx) * (w / 2 - bx)) / 2)) * 32;
  int j = (ring - int(t / 10)) % 1024;
  if (j < 0) j += 1024;
  const int wave = int(std::trunc((std::sin(2.0 * pi * j / 1024) + 1.0) * 127.0));
  const int u = std::clamp(bx + amplitude * (wave - 128) / 255, 0, w - 2);
  return Get(work, u + (x - bx), y);
}

TEST_F(TransitionTest, WaterLasts3000MsAndEndsAt2805) {
  MakeScreen(8888, 64, 48);
  Begin(Request(TransitionKind::kWater, 500));
  EXPECT_EQ(runner->Task(TransitionKind::kWater).Duration(), 3000u);
  dst->Fill(1, 2, 3);
  auto blank = MakeSurface(8888, 64, 48);
  blank->Fill(1, 2, 3);
  FrameAt(10);  // step 0: nothing drawn
  EXPECT_TRUE(SamePixels(*dst, *blank));
  FrameAt(2804);
  EXPECT_TRUE(Running());
  FrameAt(2805);
  EXPECT_FALSE(Running());
  EXPECT_TRUE(SamePixels(*dst, *neu));
}

TEST_F(TransitionTest, WaterRingsAtANegativePhase) {
  // Old and new the same picture: the plain cross-fade gives it back exactly, so each 2 x 2 block
  // shows where the ripple took it from. The ring index G + phase is negative near the centre.
  VariantScope scope(Variant::kPlain);
  MakeScreen(8888, 64, 48);
  Paint(*neu, 0);
  Begin(Request(TransitionKind::kWater, 0));
  for (uint32_t t : {1100u, 2000u}) {
    FrameAt(t);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x)
        ASSERT_EQ(Get(*dst, x, y), RippleSource(*old, x, y, t)) << x << "," << y << " t " << t;
  }
}

TEST_F(TransitionTest, NoiseGoesThroughNoiseInTwoHalves) {
  MakeScreen(8888, 32, 8);
  Begin(Request(TransitionKind::kNoise, 1024));  // halves of 512 ms: a level every 2 ms
  auto& noise = static_cast<CUpdateNoise&>(runner->Task(TransitionKind::kNoise));
  FrameAt(1);
  EXPECT_TRUE(SamePixels(*dst, *old));
  FrameAt(510);
  EXPECT_EQ(noise.Phase(), 2);
  EXPECT_TRUE(SamePixels(*dst, runner->WorkSurface()));  // the noise itself
  auto noisy = Copy(*dst);
  FrameAt(511);  // phase 2 at its step 0 draws nothing
  EXPECT_TRUE(SamePixels(*dst, *noisy));
  FrameAt(1019);
  EXPECT_TRUE(Running());
  FrameAt(1020);
  EXPECT_FALSE(Running());
  EXPECT_TRUE(SamePixels(*dst, *neu));
}

TEST_F(TransitionTest, NoiseRepeatsWithTheEngineSeed) {
  auto frameWithSeed = [&](uint32_t seed) {
    random.Seed(seed);
    MakeScreen(8888, 32, 8);
    Begin(Request(TransitionKind::kNoise, 1000));
    FrameAt(200);
    auto copy = Copy(*dst);
    runner->Task(TransitionKind::kNoise).Stop();
    return copy;
  };
  auto a = frameWithSeed(5), b = frameWithSeed(5), c = frameWithSeed(6);
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *c));
}

TEST_F(TransitionTest, ImageCrossWithAWhiteMask) {
  CAlphaPlane white;
  ASSERT_EQ(white.Create(32, 8), 0);
  white.Fill(255);
  for (Variant v : kBothVariants) {
    VariantScope scope(v);
    SCOPED_TRACE(pixeltest::Name(v));
    MakeScreen(8888, 32, 8);
    TransitionRequest r = Request(TransitionKind::kImageCross, 512);  // p = t
    r.mask = &white;
    Begin(r);
    auto& cross = static_cast<CUpdateImageCross&>(runner->Task(TransitionKind::kImageCross));
    FrameAt(0);
    EXPECT_TRUE(SamePixels(*dst, *old));
    // The first half brings the screen to the mask value: 255 plainly, 254 in the SIMD arithmetic.
    FrameAt(255);
    EXPECT_EQ(cross.WorkPlane().Row(3)[7], v == Variant::kPlain ? 255 : 254);
    EXPECT_EQ(SamePixels(*dst, *neu), v == Variant::kPlain);
    // The second half has nothing left to change.
    for (uint32_t t : {256u, 400u, 510u}) {
      FrameAt(t);
      EXPECT_EQ(cross.WorkPlane().Row(3)[7], 255) << t;
      EXPECT_TRUE(SamePixels(*dst, *neu)) << t;
    }
    FrameAt(511);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(cross.WorkPlane().HasStorage());
  }
}

TEST_F(TransitionTest, ImageCrossDirectionSlidesTheMaskAcross) {
  CAlphaPlane mask;
  ASSERT_EQ(mask.Create(64, 48), 0);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) mask.Row(y)[x] = uint8_t(1 + x + y * 3);
  // 64 wide: N = 24 steps; D = 2400: a step every 100 ms.
  for (int direction = 0; direction < 4; ++direction) {
    SCOPED_TRACE(direction);
    MakeScreen(8888, 64, 48);
    TransitionRequest r = Request(TransitionKind::kImageCross, direction == 1 || direction == 3 ? 1800 : 2400);
    r.mask = &mask;
    r.direction = direction;
    Begin(r);
    auto& slide = static_cast<CUpdateImageCross_Direction&>(runner->Task(TransitionKind::kImageCross, direction));
    EXPECT_EQ(slide.TotalSteps(), direction == 1 || direction == 3 ? 18 : 24);
    FrameAt(50);
    EXPECT_TRUE(SamePixels(*dst, *old));
    // After a third the mask covers the screen exactly.
    FrameAt(direction == 1 || direction == 3 ? 600 : 800);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) ASSERT_EQ(slide.WorkPlane().Row(y)[x], mask.Row(y)[x]) << x << "," << y;
    // After two thirds it has left, and the screen is all new.
    FrameAt(direction == 1 || direction == 3 ? 1200 : 1600);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(SamePixels(*dst, *neu));
  }
  // From the left at step 1 the mask's last 8 columns are on screen, the rest still old.
  MakeScreen(8888, 64, 48);
  TransitionRequest r = Request(TransitionKind::kImageCross, 2400);
  r.mask = &mask;
  r.direction = CUpdateImageCross_Direction::kLeft;
  Begin(r);
  FrameAt(100);
  auto& slide = static_cast<CUpdateImageCross_Direction&>(runner->Task(TransitionKind::kImageCross, 0));
  EXPECT_EQ(slide.WorkPlane().Row(2)[0], mask.Row(2)[56]);
  EXPECT_EQ(slide.WorkPlane().Row(2)[7], mask.Row(2)[63]);
  EXPECT_EQ(slide.WorkPlane().Row(2)[8], 0);
}

TEST_F(TransitionTest, ImageBlindSwitchesInMaskOrder) {
  CAlphaPlane mask;
  ASSERT_EQ(mask.Create(16, 4), 0);
  for (int x = 0; x < 16; ++x) mask.Row(1)[x] = uint8_t(x * 17);  // 0, 17, ..., 255
  MakeScreen(8888, 16, 4);
  TransitionRequest r = Request(TransitionKind::kImageBlind, 256);  // a level a millisecond
  r.mask = &mask;
  Begin(r);
  const CAlphaPlane& work = static_cast<CUpdateImageBlind&>(runner->Task(TransitionKind::kImageBlind)).WorkPlane();
  FrameAt(0);
  EXPECT_TRUE(SamePixels(*dst, *old));
  FrameAt(1);
  EXPECT_EQ(work.Row(1)[15], 255);  // 255 switches at the first step
  EXPECT_EQ(work.Row(1)[14], 0);
  FrameAt(255 - 17 * 7);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(work.Row(1)[x], x >= 7 ? 255 : 0) << x;
  FrameAt(254);
  EXPECT_EQ(work.Row(1)[0], 0);  // 0 only at the last
  EXPECT_EQ(work.Row(0)[0], 0);
  FrameAt(255);
  EXPECT_FALSE(Running());
  EXPECT_FALSE(work.HasStorage());
  EXPECT_TRUE(SamePixels(*dst, *neu));
}

// A pattern of n + 1 frames of w x h side by side: frame f is colour f + 1 over its first f + 1 columns
// and transparent elsewhere.
std::unique_ptr<CDirectDrawSurface> PatternFrames(int frames, int w, int h) {
  auto p = MakeSurface(8888, w * frames, h);
  for (int f = 0; f < frames; ++f) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        Set(*p, f * w + x, y, 0x00101010u * uint32_t(f + 1));
        pixeltest::Alpha(*p, f * w + x, y) = x <= f ? 255 : 0;
      }
    }
  }
  return p;
}

// The plain alpha blit is exact at alpha 0 and 255, so the tiles can be checked pixel for pixel.
TEST_F(TransitionTest, PatternWithOneFrame) {
  VariantScope scope(Variant::kPlain);
  MakeScreen(8888, 64, 48);
  auto pattern = PatternFrames(1, 16, 16);
  TransitionRequest r = Request(TransitionKind::kPattern, 100);
  r.pattern = pattern.get();
  r.patternCount = 0;
  r.tileWidth = 16;
  r.tileHeight = 16;
  Begin(r);
  FrameAt(99);
  EXPECT_TRUE(SamePixels(*dst, *neu));
  FrameAt(100);
  EXPECT_FALSE(Running());
  EXPECT_EQ(resumed, 1);
  // The only frame over every tile of the new picture: its first column opaque.
  for (int y = 0; y < 48; y += 7)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(Get(*dst, x, y), x % 16 == 0 ? 0x00101010u : Get(*neu, x, y)) << x;
}

TEST_F(TransitionTest, PatternFramesAndRoundedTileCounts) {
  VariantScope scope(Variant::kPlain);
  MakeScreen(8888, 64, 48);
  auto pattern = PatternFrames(4, 26, 16);
  TransitionRequest r = Request(TransitionKind::kPattern, 400);  // 4 frames: one every 100 ms
  r.pattern = pattern.get();
  r.patternCount = 3;
  r.tileWidth = 26;  // 64 / 26 = 2.46: two columns, the last 12 pixels no tile's
  r.tileHeight = 16;
  Begin(r);
  auto& task = static_cast<CUpdatePattern&>(runner->Task(TransitionKind::kPattern));
  EXPECT_EQ(task.FrameCount(), 4);
  EXPECT_EQ(task.Columns(), 2);
  EXPECT_EQ(task.Rows(), 3);
  dst->Fill(0, 0, 0);
  FrameAt(150);  // step 1 shows frame 1: columns 0 and 1 of each tile
  EXPECT_EQ(Get(*dst, 26 + 1, 20), 0x00202020u);
  EXPECT_TRUE(Is(*neu, 26 + 2, 20));
  EXPECT_EQ(Get(*dst, 60, 20), 0u);
  FrameAt(400);
  EXPECT_FALSE(Running());
  EXPECT_EQ(Get(*dst, 3, 47), 0x00404040u);

  r.tileWidth = 25;  // 2.56 rounds to three columns, the last cut at the edge
  Begin(r);
  EXPECT_EQ(static_cast<CUpdatePattern&>(runner->Task(TransitionKind::kPattern)).Columns(), 3);
}

}  // namespace
}  // namespace transitiontest
