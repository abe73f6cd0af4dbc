// The copying blits, fills, noise and the per-pixel blends without SIMD variants.
#include <gtest/gtest.h>

#include "core/DebugLog.h"
#include "graphics/PixelReference.h"
#include "graphics/PixelSimd.h"
#include "graphics/PixelTestUtil.h"
#include "platform/Sjis.h"

using namespace pixeltest;

namespace {

// Read before any test can draw noise.
const uint32_t kNoiseAtStart = CDirectDrawSurface::NoiseState();

// The colour 200, 100, 50 is cut down to the channel widths. In 565 that is 25 << 11 | 25 << 5 | 6
// = 0xCB26, and in 555 it is 25 << 10 | 12 << 5 | 6 = 0x6586.
TEST(Blit, FillRectPacksTheColourAndClips) {
  struct Case {
    int format;
    uint32_t packed;
  } cases[] = {{555, 0x6586}, {565, 0xCB26}, {888, 0xC86432}, {8888, 0xC86432}, {0, 0xC86432}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto s = MakeSurface(c.format, 4, 3);
    // A fill writes the whole 32-bit pixel: the 0xFF set here in the top byte must be gone
    // afterwards, leaving 0x00C86432.
    if (c.format == 8888) Set(*s, 3, 2, 0xFF000000);
    EXPECT_EQ(s->FillRect(2, 1, 5, 5, 200, 100, 50), 0);
    // A SurfaceRect holds edges, with right and bottom exclusive, and not a size. The 5 by 5 fill
    // at (2, 1) would reach (7, 6) and is cut to the surface's (4, 3).
    EXPECT_EQ(s->GetDirtyRect(), (pixel::SurfaceRect{2, 1, 4, 3}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(*s, x, y), x >= 2 && y >= 1 ? c.packed : 0u) << x << "," << y;
    // x = 4 is the first column past the right edge, so nothing remains after clipping and the
    // answer is 1.
    EXPECT_EQ(s->FillRect(4, 0, 2, 2, 1, 1, 1), 1);
    EXPECT_EQ(s->Fill(255, 255, 255), 0);
    EXPECT_EQ(Get(*s, 0, 0), c.format == 555 ? 0x7FFFu : c.format == 565 ? 0xFFFFu : 0xFFFFFFu);
  }
  CDirectDrawSurface empty;
  EXPECT_EQ(empty.FillRect(0, 0, 1, 1, 0, 0, 0), 1);
}

// The key is pure green and must match in every colour bit: 0x07E1 is already kept in 565. In 8888
// the top byte does not count for the match, so 0x7F00FF00 is skipped, but a kept pixel carries
// its own top byte across.
TEST(Blit, CopyAndColourKeyedCopy) {
  struct Case {
    int format;
    uint32_t keys[2], kept[2];
  } cases[] = {
      {555, {0x03E0, 0x03E0}, {0x03E1, 0x7C00}},         {565, {0x07E0, 0x07E0}, {0x07E1, 0x07C0}},
      {888, {0x00FF00, 0x00FF00}, {0x00FF01, 0x01FF00}}, {8888, {0x0000FF00, 0x7F00FF00}, {0x0000FF01, 0xFF01FF00}},
      {0, {0x00FF00, 0x00FF00}, {0x00FF01, 0x01FF00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto src = MakeSurface(c.format, 4, 1), dst = MakeSurface(c.format, 4, 1);
    Set(*src, 0, 0, c.keys[0]);
    Set(*src, 1, 0, c.kept[0]);
    Set(*src, 2, 0, c.keys[1]);
    Set(*src, 3, 0, c.kept[1]);
    dst->Fill(0, 0, 255);
    // The blue is read back from the surface, so the expectation holds in each format without a
    // packed constant.
    const uint32_t blue = Get(*dst, 0, 0);
    EXPECT_EQ(dst->BitBlt(0, 0, 4, 1, src.get(), 0, 0, 1), 0);
    EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{blue, c.kept[0], blue, c.kept[1]}));
    // The plain copy comes second, over the keyed result, and must now replace the two blue pixels
    // with the key colour itself.
    EXPECT_EQ(dst->BitBlt(0, 0, 4, 1, src.get(), 0, 0, 0), 0);
    EXPECT_EQ(Pixels(*dst), Pixels(*src));
    EXPECT_EQ(dst->BitBlt(0, 0, 4, 1, src.get(), 0, 0, 3), 1);
  }
}

TEST(Blit, SourceOutsideItsSurfaceDrawsTheOverlapShifted) {
  auto src = MakeSurface(8888, 3, 3), dst = MakeSurface(8888, 5, 5);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) Set(*src, x, y, uint32_t(10 * y + x + 1));
  // The source origin lies one column left of and two rows above its surface. Source pixel (0, 0)
  // therefore lands at (1 + 1, 1 + 2) = (2, 3) and the part before it stays undrawn.
  EXPECT_EQ(dst->BitBlt(1, 1, 4, 4, src.get(), -1, -2, 0), 0);
  EXPECT_EQ(dst->GetDirtyRect(), (pixel::SurfaceRect{2, 3, 5, 5}));
  EXPECT_EQ(Get(*dst, 2, 3), 1u);
  // Destination (4, 4) takes source column 4 - 1 - 1 = 2 and row 4 - 1 - 2 = 1, which holds 10 * 1
  // + 2 + 1 = 13.
  EXPECT_EQ(Get(*dst, 4, 4), 13u);
  EXPECT_EQ(Get(*dst, 1, 1), 0u);
  EXPECT_EQ(dst->BitBlt(0, 0, 2, 2, src.get(), 3, 0, 0), 1);
}

TEST(Blit, FailureCodes) {
  auto a = MakeSurface(8888, 4, 4), b = MakeSurface(565, 4, 4);
  CDirectDrawSurface empty;
  EXPECT_EQ(a->BitBlt(0, 0, 4, 4, &empty, 0, 0, 0), 3);
  EXPECT_EQ(a->BitBlt(0, 0, 4, 4, nullptr, 0, 0, 0), 3);
  EXPECT_EQ(a->BitBlt(0, 0, 4, 4, b.get(), 0, 0, 0), 3);  // formats differ
  EXPECT_EQ(empty.BitBlt(0, 0, 4, 4, a.get(), 0, 0, 0), 3);
  EXPECT_EQ(a->InnerAlphaBlt(0, 0, 4, 4, b.get(), 0, 0), 3);
  // CrossFadeBlt has no status code, so a mismatched format shows only as an empty rectangle.
  EXPECT_TRUE(a->CrossFadeBlt(a.get(), 0, 0, 4, 4, b.get(), 0, 0, 100).IsEmpty());
}

TEST(Blit, CopyOntoItselfScrolls) {
  for (int format : kFormats) {
    auto s = MakeSurface(format, 2, 4);
    for (int y = 0; y < 4; ++y) Set(*s, 0, y, uint32_t(y + 1));
    // Moving down by one must give 1, 1, 2, 3. Copying the top row first would spread it and give
    // 1, 1, 1, 1.
    s->BitBlt(0, 1, 2, 3, s.get(), 0, 0, 0);
    for (int y = 1; y < 4; ++y) EXPECT_EQ(Get(*s, 0, y), uint32_t(y)) << format;
    // Moving up needs the opposite row order: starting at the bottom would fill the column with 3.
    // The two calls together force the copy to choose its direction.
    s->BitBlt(0, 0, 2, 3, s.get(), 0, 1, 0);
    EXPECT_EQ(Get(*s, 0, 0), 1u) << format;
    EXPECT_EQ(Get(*s, 0, 2), 3u) << format;
  }
}

// In 8888 both the key and magenta are recognised whatever their top byte holds, 0x55 and 0x66
// here. The replacement colour is written with a zero top byte, while any other pixel is copied
// whole, 0x77 included.
TEST(Blit, RecolorReplacesMagentaAndSkipsTheKey) {
  struct Case {
    int format;
    uint32_t key, magenta, other, colour;
  } cases[] = {
      {555, 0x03E0, 0x7C1F, 0x1111, 0x6586},         {565, 0x07E0, 0xF81F, 0x1111, 0xCB26},
      {888, 0x00FF00, 0xFF00FF, 0x111111, 0xC86432}, {8888, 0x5500FF00, 0x66FF00FF, 0x77111111, 0xC86432},
      {0, 0x00FF00, 0xFF00FF, 0x111111, 0xC86432},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto src = MakeSurface(c.format, 3, 1), dst = MakeSurface(c.format, 3, 1);
    Set(*src, 0, 0, c.key);
    Set(*src, 1, 0, c.magenta);
    Set(*src, 2, 0, c.other);
    // The 5 marks the pixel under the key colour, which has to survive the blit.
    Set(*dst, 0, 0, 5);
    EXPECT_EQ(dst->RecolorBlt(0, 0, 3, 1, src.get(), 0, 0, 200, 100, 50), 0);
    EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{5, c.colour, c.other}));
    EXPECT_TRUE(dst->HasDirtyRect());
  }
}

TEST(Blit, ScreenAndMultiplyMatchTheFormulas) {
  for (int format : kFormats) {
    CheckBlit(
        format, Variant::kPlain,
        [](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
          // A few colour keys in the source.
          for (int x = 0; x < 13; x += 5)
            Set(s, x, 1, d.GetPixelFormat() == 555 ? 0x03E0 : d.GetPixelFormat() == 565 ? 0x07E0 : 0x00FF00);
          return d.ScreenBlt(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy);
        },
        [](int f, const Row& d, const Row& s, const std::vector<uint8_t>&) {
          Row out;
          for (size_t i = 0; i < d.size(); ++i) {
            const uint32_t key = f == 555 ? 0x03E0 : f == 565 ? 0x07E0 : 0x00FF00;
            // Only the colour bits take part in the key test, so the top byte of an 8888 pixel is
            // masked away first.
            const uint32_t mask = f == 555 || f == 565 ? 0xFFFF : 0xFFFFFF;
            if ((s[i] & mask) == key) {
              out.push_back(d[i]);
              continue;
            }
            out.push_back(PerChannel(f, d[i], s[i], [](uint32_t dc, uint32_t sc, uint32_t max) {
              // The division is by max + 1 and truncates, so white over black gives 255 * 255 /
              // 256 = 254 and not 255. With d = 200 and s = 100 the result is 200 + 100 * 55 / 256
              // = 221.
              return dc + sc * (max - dc) / (max + 1);
            }));
          }
          return out;
        });
  }
  for (int format : kNonDibFormats) {
    for (int opacity : {0, 90, 255}) {
      CheckBlit(
          format, Variant::kPlain,
          [opacity](CDirectDrawSurface& d, CDirectDrawSurface& s, const Geometry& g) {
            return d.MultiplyBlt(g.dx, g.dy, g.w, g.h, &s, g.sx, g.sy, opacity);
          },
          [opacity](int f, const Row& d, const Row& s, const std::vector<uint8_t>& a) {
            Row out;
            for (size_t i = 0; i < d.size(); ++i) {
              // A transparent pixel must bypass the formula: even with e = 0 it would turn 255
              // into 255 * 255 / 256 = 254.
              if (a[i] == 0) {
                out.push_back(d[i]);
                continue;
              }
              const uint32_t e = std::min<uint32_t>(255, Plus(uint32_t(opacity)) * (a[i] + 1u) / 256);
              out.push_back(PerChannel(f, d[i], s[i], [e](uint32_t dc, uint32_t sc, uint32_t max) {
                // Three separate truncations, and merging them would change results. With e, s and
                // d all 255 the product is 254, then 255 * 254 / 256 = 253, and the second term
                // adds 0.
                return e * (sc * dc / (max + 1)) / 256 + dc * (255 - e) / 256;
              }));
            }
            return out;
          });
    }
  }
  auto dib = MakeSurface(0, 2, 2), src = MakeSurface(0, 2, 2);
  // Format 0 is refused with 2, whereas an unknown format gives 1 and a log message.
  EXPECT_EQ(dib->MultiplyBlt(0, 0, 2, 2, src.get(), 0, 0, 255), 2);
  auto odd = MakeSurface(1234, 2, 2), oddSrc = MakeSurface(1234, 2, 2);
  DebugLog().Write("-");
  EXPECT_EQ(odd->MultiplyBlt(0, 0, 2, 2, oddSrc.get(), 0, 0, 255), 1);
  EXPECT_EQ(DebugLog().GetLastMessage(),
            sjis(u8"CDirectDrawSurface::BitBltAlpha(MMX off)で謎のピクセルフォーマットが…"));
}

TEST(Blit, ColorFadeAndNegate) {
  // Wide enough for the 16-byte kernel and its scalar tail; every level class, plain and SIMD.
  for (bool simd : {false, true})
    for (int format : kFormats)
      for (int level : {0, 1, 100, 128, 254, 255}) {
        SCOPED_TRACE(testing::Message() << format << " level " << level << " simd " << simd);
        pixel::SetSimdPortable(!simd);
        std::mt19937 rng{uint32_t(format + level)};
        auto s = MakeSurface(format, 37, 2);
        FillRandom(*s, rng);
        auto before = Pixels(*s);
        EXPECT_EQ(s->ColorFade(level, 200, 100, 50), 0);
        // A one-pixel surface packs the target colour in the format under test, so the reference
        // compares channels of equal width.
        auto colourSurface = MakeSurface(format, 1, 1);
        colourSurface->Fill(200, 100, 50);
        uint32_t colour = Get(*colourSurface, 0, 0);
        // At level 128, for example, the 8888 target becomes 0x80C86432.
        if (format == 8888) colour |= uint32_t(level) << 24;  // the fourth byte fades toward the level
        auto after = Pixels(*s);
        for (size_t i = 0; i < before.size(); ++i) {
          // Channels narrower than 8 bits use weights that add up to 256, so even level 255 does
          // not quite reach the colour: c = 25 over d = 0 gives 25 * 255 / 256 = 24.
          uint32_t expected = PerChannel(format, before[i], colour, [&](uint32_t d, uint32_t c, uint32_t max) {
            return max == 255 ? R(d, level) + P(c, level) : (c * level + d * (256 - level)) / 256;
          });
          ASSERT_EQ(after[i], expected) << i;
        }
        EXPECT_FALSE(s->HasDirtyRect());
      }
  // The setting outlives the loop, so it is put back before anything else runs.
  pixel::SetSimdPortable(false);
  struct Case {
    int format;
    uint32_t in, out;
  } cases[] = {{555, 0x1234, 0x6DCB},
               {565, 0x1234, 0xEDCB},
               {888, 0x123456, 0xEDCBA9},
               {8888, 0xAB123456, 0x00EDCBA9},
               {0, 0x123456, 0xEDCBA9}};
  // Only colour bits are inverted: 555 gives 0x1234 ^ 0x7FFF = 0x6DCB with the unused bit still 0,
  // and 8888 ends with a zero top byte whatever it held before.
  for (const Case& c : cases) {
    auto s = MakeSurface(c.format, 3, 1);
    Set(*s, 2, 0, c.in);
    EXPECT_EQ(s->Negate(), 0);
    EXPECT_EQ(Get(*s, 2, 0), c.out) << c.format;
  }
}

TEST(Blit, NoiseSequenceFromStateOne) {
  EXPECT_EQ(kNoiseAtStart, 1u);
  // The first values from state 1: 198, 126, 129, 107.
  struct Case {
    int format;
    uint32_t grey198;
  } cases[] = {
      {555, (24u << 10) | (24u << 5) | 24u}, {565, (24u << 11) | (49u << 5) | 24u}, {888, 0xC6C6C6}, {8888, 0xC6C6C6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    auto s = MakeSurface(c.format, 5, 2);
    Set(*s, 4, 0, 7);
    // The state is shared by all surfaces, so each format has to start again from 1 to meet the
    // same sequence.
    CDirectDrawSurface::SetNoiseState(1);
    EXPECT_EQ(s->Noise(0, 0, 5, 2), 0);
    EXPECT_EQ(Get(*s, 0, 0), c.grey198);
    // One value covers two neighbouring columns, so a row of five uses two values: 198 and 126 in
    // the first row, 129 and 107 in the second.
    EXPECT_EQ(Get(*s, 1, 0), c.grey198);
    EXPECT_EQ(Get(*s, 4, 0), 7u);  // the odd last column is left
    if (c.format >= 888) {
      EXPECT_EQ(Get(*s, 2, 0), 0x7E7E7Eu);
      EXPECT_EQ(Get(*s, 0, 1), 0x818181u);  // the state carries over to the next row
      EXPECT_EQ(Get(*s, 3, 1), 0x6B6B6Bu);
    }
    EXPECT_FALSE(s->HasDirtyRect());
  }
  auto dib = MakeSurface(0, 2, 1);
  CDirectDrawSurface::SetNoiseState(1);
  EXPECT_EQ(dib->Noise(0, 0, 2, 1), 1);
  // A refused surface must not use up a value, or the noise drawn next would change.
  EXPECT_EQ(CDirectDrawSurface::NoiseState(), 1u);
  auto odd = MakeSurface(4444, 2, 1);
  EXPECT_EQ(odd->Noise(0, 0, 2, 1), 1);
  EXPECT_EQ(DebugLog().GetLastMessage(), sjis(u8"CDirectDrawSurface::Noiseで謎のピクセルフォーマットが… 4444"));
}

TEST(Blit, StretchBltSamplesPixelCentres) {
  for (int format : kFormats) {
    SCOPED_TRACE(format);
    auto src = MakeSurface(format, 2, 1), dst = MakeSurface(format, 5, 3);
    Set(*src, 0, 0, 1);
    Set(*src, 1, 0, 2);
    EXPECT_EQ(dst->StretchBlt(1, 0, 4, 2, src.get(), 0, 0, 2, 1), 0);
    // Four columns from two sample at 0.25, 0.75, 1.25 and 1.75, giving 1, 1, 2, 2. Column 0 and
    // the third row lie outside the target and stay 0.
    EXPECT_EQ(Pixels(*dst), (std::vector<uint32_t>{0, 1, 1, 2, 2, 0, 1, 1, 2, 2, 0, 0, 0, 0, 0}));
    // Shrinking 3 columns to 1 takes the middle one; a sample outside the source is not drawn.
    auto wide = MakeSurface(format, 3, 1), one = MakeSurface(format, 2, 1);
    Set(*wide, 1, 0, 9);
    EXPECT_EQ(one->StretchBlt(0, 0, 1, 1, wide.get(), 0, 0, 3, 1), 0);
    EXPECT_EQ(Get(*one, 0, 0), 9u);
    // Column 0 samples source column 2, whose 0 replaces the 9. Column 1 would need source column
    // 3, which does not exist in a picture three wide.
    EXPECT_EQ(one->StretchBlt(0, 0, 2, 1, wide.get(), 2, 0, 2, 1), 0);
    EXPECT_EQ(Get(*one, 0, 0), 0u);
    EXPECT_EQ(Get(*one, 1, 0), 0u);
    EXPECT_EQ(one->StretchBlt(0, 0, 0, 1, wide.get(), 0, 0, 3, 1), 1);
    // A target wholly off the surface gives 2, distinct from the 1 for a size of zero.
    EXPECT_EQ(one->StretchBlt(5, 0, 2, 1, wide.get(), 0, 0, 3, 1), 2);
    // Stretching does not record a dirty rectangle, even after the calls above that drew.
    EXPECT_FALSE(one->HasDirtyRect());
  }
}

}  // namespace
