// Painting glyphs: the outline's coverage and alpha, the colour mix, clipping at every edge, every pixel
// format, the quarter turn, and the read-text style of a rendered page.
#include <gtest/gtest.h>

#include "MessageTestUtil.h"
#include "graphics/PixelFormat.h"
#include "script/message/GlyphPainter.h"
#include "script/message/MessageRenderer.h"

using namespace msgtest;

namespace {

platform::Glyph MakeGlyph(int width, int height, std::vector<uint8_t> coverage, int left = 0, int top = 0) {
  platform::Glyph g;
  g.left = left;
  g.top = top;
  g.width = width;
  g.height = height;
  g.coverage = std::move(coverage);
  return g;
}

}  // namespace

TEST(GlyphPainterTest, OutlineThenColourByCoverage) {
  CDirectDrawSurface s;
  ASSERT_EQ(s.Create(16, 16, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  // Two pixels: full and half coverage.
  platform::Glyph g = MakeGlyph(2, 1, {255, 127}, 1, 1);
  ASSERT_TRUE(PaintGlyph(s, 4, 4, g, {200, 100, 50}, {0, 0, 255}));
  // Full coverage: the glyph colour; its alpha the outline sum 127 + 63.
  EXPECT_EQ(PixelAt(s, 5, 5), Rgb(200, 100, 50));
  EXPECT_EQ(AlphaAt(s, 5, 5), 190);
  // Half coverage: the colour mixed over the outline colour.
  EXPECT_EQ(PixelAt(s, 6, 5), Rgb(200 * 127 / 255, 100 * 127 / 255, (255 * 128 + 50 * 127) / 255));
  // Around them only the outline: its colour, and half of each neighbour's coverage as alpha.
  EXPECT_EQ(PixelAt(s, 4, 4), Rgb(0, 0, 255));
  EXPECT_EQ(AlphaAt(s, 4, 4), 127);
  EXPECT_EQ(AlphaAt(s, 7, 6), 63);
  EXPECT_EQ(AlphaAt(s, 8, 5), 0);
  EXPECT_EQ(PixelAt(s, 8, 5), 0u);
  // Alpha adds up to 255 where glyphs meet.
  ASSERT_TRUE(PaintGlyph(s, 4, 4, g, {200, 100, 50}, {0, 0, 255}));
  EXPECT_EQ(AlphaAt(s, 5, 5), 255);
}

TEST(GlyphPainterTest, ClippedAtEveryEdgeInEveryFormat) {
  platform::Glyph g = MakeGlyph(3, 3, std::vector<uint8_t>(9, 255));
  for (int format : {pixel::kFormat555, pixel::kFormat565, pixel::kFormat888, pixel::kFormat8888, pixel::kFormatDib}) {
    CDirectDrawSurface s;
    ASSERT_EQ(s.Create(8, 6, DDSCAPS_SYSTEMMEMORY, format), 0);
    for (auto [x, y] : {std::pair{-2, -2}, {6, 4}, {-100, 3}, {3, 100}, {7, -1}}) {
      EXPECT_TRUE(PaintGlyph(s, x, y, g, {255, 255, 255}, {0, 0, 0})) << format;
    }
    EXPECT_EQ(s.GetAlphaPlane().Row(0)[0], 255) << format;  // the corner glyph's inside
    EXPECT_EQ(s.GetAlphaPlane().Row(5)[7], 255) << format;
    EXPECT_EQ(s.GetAlphaPlane().Row(3)[3], 0) << format;
    ClearToTransparentBlack(s);
    EXPECT_EQ(s.GetAlphaPlane().Row(5)[7], 0) << format;
  }
  CDirectDrawSurface none;
  EXPECT_FALSE(PaintGlyph(none, 0, 0, g, {}, {}));
}

TEST(GlyphPainterTest, QuarterTurnClockwise) {
  // A 2 x 1 glyph at (1, 0) in an em box of 4: a horizontal bar turns into a vertical one at the right.
  platform::Glyph g = MakeGlyph(2, 1, {10, 20}, 1, 0);
  platform::Glyph t = TurnClockwise(g, 4);
  EXPECT_EQ(t.width, 1);
  EXPECT_EQ(t.height, 2);
  EXPECT_EQ(t.left, 3);
  EXPECT_EQ(t.top, 1);
  EXPECT_EQ(t.At(0, 0), 10);
  EXPECT_EQ(t.At(0, 1), 20);
}

TEST(GlyphPainterTest, ReadTextStyle) {
  if (!HaveFont()) GTEST_SKIP() << "needs " << kFontFile;
  MessageRenderer renderer;
  ASSERT_TRUE(renderer.LoadFont(kFontFile));
  MessageWindowRecord page;
  renderer.SetColour({255, 0, 0});
  renderer.AppendText(page, sjis(u8"既読"));
  auto count = [&](bool read, bool toldApart, uint32_t colour) {
    renderer.SetReadTextToldApart(toldApart);
    CDirectDrawSurface s;
    s.Create(200, 80, DDSCAPS_SYSTEMMEMORY, 8888);
    renderer.RenderPage(page, s, read, true);
    int n = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 200; ++x) n += PixelAt(s, x, y) == colour;
    return n;
  };
  EXPECT_GT(count(true, true, Rgb(0, 0, 128)), 20);
  EXPECT_GT(count(true, true, Rgb(255, 255, 255)), 20);
  EXPECT_EQ(count(true, true, Rgb(255, 0, 0)), 0);
  EXPECT_EQ(count(true, false, Rgb(0, 0, 128)), 0);
  EXPECT_GT(count(true, false, Rgb(255, 0, 0)), 20);
  EXPECT_EQ(count(false, true, Rgb(0, 0, 128)), 0);
}
