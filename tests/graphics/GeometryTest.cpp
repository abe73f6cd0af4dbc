// Lines, saturating stretches, bilinear scalers and rotations.
#include <gtest/gtest.h>

#include "graphics/PixelReference.h"
#include "graphics/PixelTestUtil.h"

using namespace pixeltest;

namespace {

// Pixels whose value differs from the snapshot, as (x, y). The index is split row by row, so on a
// surface 8 wide index 19 is (3, 2). A pixel drawn with the value it already had goes unnoticed,
// and the snapshot must come from the same surface because the loop runs over the size of the new
// copy.
std::vector<std::pair<int, int>> Changed(const std::vector<uint32_t>& before, CDirectDrawSurface& s) {
  std::vector<std::pair<int, int>> out;
  auto after = Pixels(s);
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != before[i]) out.emplace_back(int(i) % s.GetWidth(), int(i) / s.GetWidth());
  return out;
}

// Each case draws on a new surface and compares the set of changed pixels. The short lines pin the
// rounding: (0, 0) to (4, 2) takes y = 1 at both x = 1 and x = 2. The last case spans 2^32 - 1 on
// each axis, more than a 32-bit int can hold, and must still give the plain diagonal.
TEST(Line, BresenhamClippedBothEndsDrawn) {
  using Points = std::vector<std::pair<int, int>>;
  struct Case {
    int x0, y0, x1, y1;
    Points points;
  } cases[] = {
      {5, 5, 5, 5, {{5, 5}}},
      {0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {1, 0, 2, 3, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
      {-5, 2, 20, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}}},
      {-3, 1, -1, 6, {}},
      {2, -10, 2, -1, {}},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
    // Eight columns and seven rows: the level line from -5 to 20 is cut to x = 0..7, and the
    // extreme diagonal ends at (6, 6).
    auto s = MakeSurface(8888, 8, 7);
    auto before = Pixels(*s);
    EXPECT_EQ(s->DrawLine(c.x0, c.y0, c.x1, c.y1, 255), 0);
    Points got = Changed(before, *s);
    // Both lists are put in order of y, then x, so the order in which points are drawn or listed
    // does not matter.
    std::sort(got.begin(), got.end(),
              [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    Points want = c.points;
    std::sort(want.begin(), want.end(),
              [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
    EXPECT_EQ(got, want);
    EXPECT_FALSE(s->HasDirtyRect());
  }
}

TEST(Line, IntensityPerFormatAndTheMask) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    std::mt19937 rng{uint32_t(format)};
    auto s = MakeSurface(format, 6, 1);
    FillRandom(*s, rng, false);
    auto before = Pixels(*s);
    // The surface's own alpha masks: drawn where it is 0 (in DIB mode: where it is not 255).
    Alpha(*s, 1, 0) = 255;
    Alpha(*s, 2, 0) = 128;
    EXPECT_EQ(s->DrawLine(0, 0, 5, 0, 100), 0);
    for (int x = 0; x < 6; ++x) {
      // Pixel 1 has alpha 255 and is masked in each format. Pixel 2 has alpha 128, which masks it
      // everywhere but in DIB mode (format 0).
      bool drawn = format == 0 ? x != 1 : x != 1 && x != 2;
      // 555 mixes towards the full field with weight 100 of 256: 0 becomes 3100 / 256 = 12, and 31
      // stays 31. 565 adds 25 to green and 12 to red and blue, capped at the field's maximum, so a
      // green of 50 becomes 63. The byte formats scale the old value down through R before adding
      // 100, so they need no cap here.
      uint32_t expected = !drawn ? before[size_t(x)]
                                 : PerChannel(format, before[size_t(x)], 0, [&](uint32_t d, uint32_t, uint32_t max) {
                                     if (format == 555) return (31 * 100 + d * 156) / 256;
                                     if (format == 565) return std::min(max, d + (max == 63 ? 25u : 12u));
                                     return R(d, 100) + 100;
                                   });
      EXPECT_EQ(Get(*s, x, 0), expected) << x;
    }
    // A plane of our own in place of the alpha; one without storage masks nothing.
    CAlphaPlane mask, none;
    // The plane covers x = 0..2 of a surface 6 wide, so pixels 3 to 5 have no mask byte and must
    // be drawn.
    mask.Create(3, 1);
    mask.Row(0)[0] = 255;
    auto again = Pixels(*s);
    EXPECT_EQ(s->DrawLineMasked(0, 0, 5, 0, 100, mask), 0);
    EXPECT_EQ(Get(*s, 0, 0), again[0]);
    // The surface's own alpha is still 255 here, so this change shows that the plane replaces that
    // alpha and is not combined with it.
    EXPECT_NE(Get(*s, 1, 0), again[1]);
    EXPECT_NE(Get(*s, 5, 0), again[5]);  // outside the plane
    EXPECT_EQ(s->DrawLineMasked(0, 0, 0, 0, 100, none), 0);
    EXPECT_NE(Get(*s, 0, 0), again[0]);
  }
}

// White added to random pixels must reach the maximum in each channel without wrapping. The second
// half fixes which source pixel feeds which destination pixel when the left edge is cut off.
TEST(Stretch, AddSaturatesAndSamplesFromTheUnclippedCorner) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    std::mt19937 rng{uint32_t(format + 1)};
    auto white = MakeSurface(format, 3, 2), dst = MakeSurface(format, 5, 4);
    white->Fill(255, 255, 255);
    FillRandom(*dst, rng, false);
    EXPECT_EQ(dst->StretchAdd(0, 0, 5, 4, white.get()), 0);
    // Compares the colour bits alone: bit 15 of 555 and the top byte of the 32-bit formats are
    // left out.
    const uint32_t colour = format == 555 ? 0x7FFF : format == 565 ? 0xFFFF : 0xFFFFFF;
    for (uint32_t p : Pixels(*dst)) EXPECT_EQ(p & colour, colour);

    auto src = MakeSurface(format, 2, 1), out = MakeSurface(format, 4, 2);
    Set(*src, 0, 0, 1);
    Set(*src, 1, 0, 2);
    Set(*out, 2, 0, 1);
    // Two pixels stretched to four from x = -1 cover x = -1..2 with the samples 1, 1, 2, 2. The
    // first falls off the surface, so x = 0..2 gain 1, 2, 2, and the 1 already at x = 2 makes 3.
    // Sampling from the clipped corner would give 1, 1, 3 instead.
    EXPECT_EQ(out->StretchAdd(-1, 0, 4, 1, src.get()), 0);
    EXPECT_EQ(Pixels(*out), (std::vector<uint32_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    CAlphaPlane mask;
    mask.Create(4, 2);
    // The mask is indexed by destination position, not by offset into the stretch: x = 1 keeps its
    // 2 while its neighbours go from 1 to 2 and from 3 to 5.
    mask.Row(0)[1] = 255;
    EXPECT_EQ(out->StretchAddMasked(-1, 0, 4, 1, src.get(), mask), 0);
    EXPECT_EQ(Pixels(*out), (std::vector<uint32_t>{2, 2, 5, 0, 0, 0, 0, 0}));
    // A stretch of width 0 is reported as 1.
    EXPECT_EQ(out->StretchAdd(0, 0, 0, 1, src.get()), 1);
  }
}

// A scale of 1024 is actual size, so 512 turns the 4 x 2 source into 2 x 1. Destination pixels 0
// and 1 then sample source pixels 0 and 2 with no fraction, which is why 0x10 comes through
// unmixed.
TEST(Scale, AlphaScalerHalvesAndKeepsTransparentSamples) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    auto src = MakeSurface(format, 4, 2), dst = MakeSurface(format, 3, 2);
    for (int x = 0; x < 4; ++x) {
      Set(*src, x, 0, 0x10u * uint32_t(x + 1));
      Alpha(*src, x, 0) = 255;
    }
    Alpha(*src, 2, 0) = 0;  // top-left sample of the second destination pixel
    Set(*dst, 1, 0, 7);
    // Must end at 255 after an opaque pixel is drawn over it; a byte sum that wrapped would leave
    // 99.
    Alpha(*dst, 0, 0) = 100;
    EXPECT_EQ(dst->ScaleAlphaBlt(0, 0, src.get(), 512), 0);
    // 555 blends by floor((s a + d (255 - a)) / 256): a blue field of 16 at alpha 255 becomes 15.
    EXPECT_EQ(Get(*dst, 0, 0), format == 555 ? 0x0Fu : 0x10u);
    EXPECT_EQ(Get(*dst, 1, 0), 7u);
    EXPECT_EQ(Get(*dst, 2, 0), 0u);  // the scaled picture is 2 x 1
    EXPECT_EQ(Alpha(*dst, 0, 0), 255);
    EXPECT_EQ(Alpha(*dst, 1, 0), 0);
    // The sizes are floored: 4 * 255 / 1024 gives width 0. In the next call 4 * 300 / 1024 gives
    // width 1, but 2 * 300 / 1024 gives height 0, hence the different result code.
    EXPECT_EQ(dst->ScaleAlphaBlt(0, 0, src.get(), 255), 1);  // width 0
    EXPECT_EQ(dst->ScaleAlphaBlt(0, 0, src.get(), 300), 2);  // height 0
  }
}

TEST(Scale, BilinearSampleThroughTheProductTable) {
  // Two opaque pixels doubled: fractions 0 and 128 across and down; the right and lower neighbours
  // past the edge are the edge pixels themselves.
  for (int format : {888, 8888, 0}) {
    SCOPED_TRACE(format);
    auto src = MakeSurface(format, 2, 1), dst = MakeSurface(format, 4, 2);
    Set(*src, 0, 0, 0xC86432);
    Set(*src, 1, 0, 0x204060);
    src->GetAlphaPlane().Fill(255);
    EXPECT_EQ(dst->ScaleAlphaBlt(0, 0, src.get(), 2048), 0);
    // Red of the first pixel is 200 and of the second 32. Halfway across, the floored products 99
    // and 16 add to 115 (0x73). Mixing a value with itself loses one to the two floors, so halfway
    // down 200 becomes 199 (0xC7), and the last pixel, mixed both ways, goes from 32 to 31 to 30.
    EXPECT_EQ(Pixels(*dst),
              (std::vector<uint32_t>{0xC86432, 0x735148, 0x204060, 0x1F3F5F, 0xC76331, 0x725047, 0x1F3F5F, 0x1E3E5E}));
    auto copy = MakeSurface(format, 4, 2);
    // The presentation's copy samples the same way (and does nothing in DIB mode).
    EXPECT_EQ(copy->ScaleCopyBilinear(0, 0, 4, 2, src.get(), 0, 0, 2, 1), 0);
    if (format != 0) {
      EXPECT_EQ(Pixels(*copy), Pixels(*dst));
    } else {
      EXPECT_EQ(Get(*copy, 1, 0), 0u);
    }
  }
}

// The arguments after the source are its rectangle, the scale with 1024 as actual size, the
// opacity, and a last flag that is 0 for the blend and 1 for the screen.
TEST(Scale, OpacityScaler) {
  for (int format : kNonDibFormats) {
    SCOPED_TRACE(format);
    auto src = MakeSurface(format, 3, 3), dst = MakeSurface(format, 4, 4);
    src->Fill(255, 255, 255);
    src->GetAlphaPlane().Fill(255);
    auto before = Pixels(*dst);
    // Opacity 0 and opacity 256 both report success and draw nothing.
    EXPECT_EQ(dst->ScaleAlphaBltOpacity(0, 0, src.get(), 0, 0, 3, 3, 1024, 0, 0), 0);
    EXPECT_EQ(dst->ScaleAlphaBltOpacity(0, 0, src.get(), 0, 0, 3, 3, 1024, 256, 0), 0);
    EXPECT_EQ(Pixels(*dst), before);
    // Opacity 255 and alpha 255 weigh 256, taken as 255; the source rectangle is cut to the surface.
    EXPECT_EQ(dst->ScaleAlphaBltOpacity(1, 1, src.get(), -1, 0, 3, 2, 1024, 255, 0), 0);
    const uint32_t white = format == 555 ? 0x7FFF : format == 565 ? 0xFFFF : 0xFFFFFF;
    // In 555 a field of 31 at weight 255 gives 31 * 255 / 256 = 30, so white falls one short. The
    // other formats keep full white.
    const uint32_t near = format == 555 ? (30u << 10) | (30u << 5) | 30u : white;
    EXPECT_EQ(Get(*dst, 1, 1), near);
    EXPECT_EQ(Get(*dst, 2, 2), near);
    EXPECT_EQ(Get(*dst, 3, 1), 0u);
    EXPECT_EQ(Get(*dst, 1, 3), 0u);
    // Screened on black: d + s * (max - d) / (max + 1).
    auto black = MakeSurface(format, 2, 2);
    EXPECT_EQ(black->ScaleAlphaBltOpacity(0, 0, src.get(), 0, 0, 2, 2, 1024, 255, 1), 0);
    // With d = 0 the screen gives max * max / (max + 1): 31 becomes 30, 63 becomes 62 and 255
    // becomes 254.
    const uint32_t screened = format == 555   ? (30u << 10) | (30u << 5) | 30u
                              : format == 565 ? (30u << 11) | (62u << 5) | 30u
                                              : 0xFEFEFE;
    EXPECT_EQ(Get(*black, 0, 0), screened);
  }
  // DIB mode reports success but leaves the destination untouched.
  auto dib = MakeSurface(0, 2, 2), dibSrc = MakeSurface(0, 2, 2);
  dibSrc->GetAlphaPlane().Fill(255);
  dibSrc->Fill(255, 255, 255);
  EXPECT_EQ(dib->ScaleAlphaBltOpacity(0, 0, dibSrc.get(), 0, 0, 2, 2, 1024, 255, 0), 0);
  EXPECT_EQ(Get(*dib, 0, 0), 0u);
}

TEST(Scale, CopyBilinearVariantsAgreeAndOneToOneIsExact) {
  for (int format : kNonDibFormats) {
    SCOPED_TRACE(format);
    std::mt19937 rng{uint32_t(format + 9)};
    auto src = MakeSurface(format, 37, 23);
    FillRandom(*src, rng, false);
    auto same = MakeSurface(format, 37, 23);
    EXPECT_EQ(same->ScaleCopyBilinear(0, 0, 37, 23, src.get(), 0, 0, 37, 23), 0);
    EXPECT_EQ(Pixels(*same), Pixels(*src));
    // One size shrinks the 37 x 23 source and the other enlarges it. Drawing at x = -3 also makes
    // both variants start inside the picture.
    for (auto [dw, dh] : {std::pair{20, 11}, std::pair{61, 40}}) {
      std::vector<uint32_t> results[2];
      for (Variant v : {Variant::kPlain, Variant::kSse2}) {
        VariantScope scope(v);
        auto dst = MakeSurface(format, 64, 48);
        EXPECT_EQ(dst->ScaleCopyBilinear(-3, 2, dw, dh, src.get(), 0, 0, 37, 23), 0);
        results[v == Variant::kSse2] = Pixels(*dst);
      }
      EXPECT_EQ(results[0], results[1]) << dw;
      // The alpha scaler samples the same way; with alpha 255 everywhere its blend is the sample
      // itself in these formats.
      if (format != 555) {
        src->GetAlphaPlane().Fill(255);
        auto scaled = MakeSurface(format, 64, 48);
        // The added 1 makes up for the floor in the division. For 61, 1024 * 61 / 37 is 1688,
        // which would scale 37 to 60; 1689 gives 61.
        const int scale = dw == 61 ? 1024 * 61 / 37 + 1 : 1024 * 20 / 37 + 1;
        // One scale serves both axes, so the height follows from it (37 or 12) and is not the 40
        // or 11 of the loop. The copy must be given exactly this size for its samples to match.
        const int sw = int(int64_t(scale) * 37 / 1024), sh = int(int64_t(scale) * 23 / 1024);
        EXPECT_EQ(scaled->ScaleAlphaBlt(0, 0, src.get(), scale), 0);
        auto copy = MakeSurface(format, 64, 48);
        EXPECT_EQ(copy->ScaleCopyBilinear(0, 0, sw, sh, src.get(), 0, 0, 37, 23), 0);
        EXPECT_EQ(Pixels(*scaled), Pixels(*copy)) << dw;
      }
    }
  }
  auto dst = MakeSurface(8888, 4, 4), src = MakeSurface(8888, 4, 4);
  CDirectDrawSurface empty;
  empty.SetPixelFormat(8888);
  // Result codes: 3 when the destination or source rectangle leaves nothing to draw, 2 for a
  // source without pixels, 1 for a destination without pixels.
  EXPECT_EQ(dst->ScaleCopyBilinear(4, 0, 4, 4, src.get(), 0, 0, 4, 4), 3);
  EXPECT_EQ(dst->ScaleCopyBilinear(0, 0, 4, 4, src.get(), 0, 0, 0, 4), 3);
  EXPECT_EQ(dst->ScaleCopyBilinear(0, 0, 4, 4, &empty, 0, 0, 4, 4), 2);
  EXPECT_EQ(empty.ScaleCopyBilinear(0, 0, 4, 4, src.get(), 0, 0, 4, 4), 1);
}

// A 5 x 5 source with a distinct value per pixel (never the colour key).
std::unique_ptr<CDirectDrawSurface> Numbered(int format) {
  auto s = MakeSurface(format, 5, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // Values run from 1 to 25. They stay clear of the 0 of an untouched destination and fit the
      // lowest 5-bit field, so the same numbers serve all formats.
      Set(*s, x, y, uint32_t(1 + x + 5 * y));
      Alpha(*s, x, y) = 255;
    }
  return s;
}

// Angles count 1024 to the full turn, so 256 is a quarter turn. It is clockwise: the source's
// top-left pixel, value 1, appears at (6, 2), the top right of the drawn square.
TEST(Rotate, QuarterTurnAndActualSize) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    auto src = Numbered(format);
    auto flat = MakeSurface(format, 10, 10), turned = MakeSurface(format, 10, 10);
    EXPECT_EQ(flat->RotateBlt(2, 2, src.get(), 0, 0, 5, 5, 0, 1024.0), 0);
    EXPECT_EQ(turned->RotateBlt(2, 2, src.get(), 0, 0, 5, 5, 256, 1024.0), 0);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        bool inside = x >= 2 && x < 7 && y >= 2 && y < 7;
        ASSERT_EQ(Get(*flat, x, y), inside ? uint32_t(1 + (x - 2) + 5 * (y - 2)) : 0u) << x << "," << y;
        // Destination (x, y) shows source (y - 2, 6 - x).
        ASSERT_EQ(Get(*turned, x, y), inside ? uint32_t(1 + (y - 2) + 5 * (6 - x)) : 0u) << x << "," << y;
      }
    // A scale of 3.9 is refused with 1, and a position wholly outside the destination with 2.
    EXPECT_EQ(flat->RotateBlt(2, 2, src.get(), 0, 0, 5, 5, 0, 3.9), 1);
    EXPECT_EQ(flat->RotateBlt(40, 2, src.get(), 0, 0, 5, 5, 0, 1024.0), 2);
    // Sizes far beyond both surfaces only visit the destination.
    EXPECT_EQ(flat->RotateBlt(-1000, -1000, src.get(), 0, 0, INT32_MAX, INT32_MAX, 100, 900000.0), 0);
    EXPECT_FALSE(flat->HasDirtyRect());
  }
}

TEST(Rotate, DoubleSizeKeyMaskAndAlpha) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    auto src = Numbered(format);
    auto big = MakeSurface(format, 20, 20);
    EXPECT_EQ(big->RotateBlt(5, 5, src.get(), 0, 0, 5, 5, 0, 2048.0), 0);
    int drawn = 0;
    for (uint32_t p : Pixels(*big)) drawn += p != 0;
    // Each of the 25 source pixels covers 2 x 2. The count works because no source value is 0.
    EXPECT_EQ(drawn, 100);
    EXPECT_EQ(Get(*big, 3, 3), 1u);  // the centre (7, 7) less 2 x 2 pixels
    EXPECT_EQ(Get(*big, 12, 12), 25u);

    // The colour key is skipped, and so are destination pixels whose mask byte is 255.
    Set(*src, 0, 0, format == 555 ? 0x03E0 : format == 565 ? 0x07E0 : 0x00FF00);
    auto keyed = MakeSurface(format, 5, 5);
    CAlphaPlane mask;
    mask.Create(5, 5);
    mask.Row(4)[4] = 255;
    EXPECT_EQ(keyed->RotateMaskedBlt(0, 0, src.get(), 0, 0, 5, 5, 0, 1024.0, mask), 0);
    EXPECT_EQ(Get(*keyed, 0, 0), 0u);
    EXPECT_EQ(Get(*keyed, 4, 4), 0u);
    // The neighbour of the masked pixel is still drawn: 1 + 3 + 5 * 4 = 24.
    EXPECT_EQ(Get(*keyed, 3, 4), 24u);

    auto blended = MakeSurface(format, 8, 8);
    // In DIB mode this call must answer 2, and the blended checks below are skipped.
    if (format == 0) {
      EXPECT_EQ(blended->RotateAlphaBlt(0, 0, src.get(), 0, 0, 5, 5, 0, 1024.0, -1024, -1024), 2);
      continue;
    }
    Alpha(*src, 1, 0) = 0;
    Set(*blended, 1, 0, 9);
    // About the pivot (0, 0) placed at (1, 1): actual size at angle 0 lands at (1, 1).
    EXPECT_EQ(blended->RotateAlphaBlt(1, 1, src.get(), 0, 0, 5, 5, 0, 1024.0, 0, 0), 0);
    EXPECT_EQ(Get(*blended, 2, 1), 0u);  // source alpha 0: left as it was
    EXPECT_EQ(Get(*blended, 3, 1), 3u);
    EXPECT_EQ(Get(*blended, 5, 5), 25u);
    EXPECT_EQ(Get(*blended, 1, 0), 9u);
  }
}

}  // namespace
