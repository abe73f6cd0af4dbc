// The glyph rasterizer: finding the face, the five coverage levels, the em box and baseline, synthetic bold,
// vertical forms, the cache, and a missing font.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/GlyphRasterizer.h"

using platform::FontOpenResult;
using platform::Glyph;
using platform::GlyphRasterizer;

namespace {

// The face the engine's frames are made with (Debian package fonts-ipafont-gothic).
const char* const kIpaGothic = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Ink {
  int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);  // right, bottom exclusive
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

Ink InkOf(const Glyph& g) {
  Ink ink;
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x)
      if (g.At(x, y)) {
        ink.left = std::min(ink.left, g.left + x);
        ink.right = std::max(ink.right, g.left + x + 1);
        ink.top = std::min(ink.top, g.top + y);
        ink.bottom = std::max(ink.bottom, g.top + y + 1);
      }
  return ink;
}

class WithIpaGothic : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kIpaGothic)) GTEST_SKIP() << "needs " << kIpaGothic << " (fonts-ipafont-gothic)";
    ASSERT_EQ(raster.Open(kIpaGothic), FontOpenResult::kOpened) << raster.Problem();
  }
  GlyphRasterizer raster;
};

}  // namespace

TEST(GlyphRasterizerTest, MissingFontNamesWhatWasLookedForAndDrawsNothing) {
  struct Case {
    const char* font;
    const char* named;
  };
  for (const Case& c : {Case{"NoSuchFamilyForNvxTests", "NoSuchFamilyForNvxTests"},
                        Case{"/nonexistent/nvx/font.ttf", "/nonexistent/nvx/font.ttf"}, Case{"gone.otf", "gone.otf"}}) {
    GlyphRasterizer raster;
    EXPECT_EQ(raster.Open(c.font), FontOpenResult::kNotFound) << c.font;
    EXPECT_NE(raster.Problem().find(c.named), std::string::npos) << raster.Problem();
    EXPECT_FALSE(raster.IsOpen());
    EXPECT_EQ(raster.Rasterize(U'A', 22, false), nullptr);
  }
  // A file that is not a font.
  GlyphRasterizer raster;
  std::filesystem::path notFont = std::filesystem::temp_directory_path() / "nvx-not-a-font.ttf";
  {
    FILE* f = std::fopen(notFont.c_str(), "wb");
    std::fputs("not a font", f);
    std::fclose(f);
  }
  EXPECT_EQ(raster.Open(notFont.string()), FontOpenResult::kUnreadable);
  EXPECT_NE(raster.Problem().find(notFont.string()), std::string::npos);
  EXPECT_EQ(raster.Rasterize(U'A', 22, false), nullptr);
  std::filesystem::remove(notFont);
}

TEST(GlyphRasterizerTest, DefaultFamilyIsFoundThroughFontconfig) {
  if (!std::filesystem::exists(kIpaGothic)) GTEST_SKIP() << "needs " << kIpaGothic;
  GlyphRasterizer raster;
  ASSERT_EQ(raster.Open(""), FontOpenResult::kOpened) << raster.Problem();
  EXPECT_EQ(std::filesystem::canonical(raster.FontFile()), std::filesystem::canonical(kIpaGothic));
  EXPECT_TRUE(raster.Problem().empty());
}

TEST_F(WithIpaGothic, CoverageHasFiveLevelsAndSitsInTheEmBox) {
  for (int size : {8, 12, 22, 28, 64}) {
    const Glyph* g = raster.Rasterize(U'漢', size, false);
    ASSERT_NE(g, nullptr);
    std::set<int> levels;
    for (uint8_t c : g->coverage) levels.insert(c);
    for (int level : levels) EXPECT_TRUE(level == 0 || level == 63 || level == 127 || level == 191 || level == 255);
    EXPECT_TRUE(size < 22 || levels.size() >= 4) << "averaged edges at size " << size;
    Ink ink = InkOf(*g);
    EXPECT_GE(ink.left, 0);
    EXPECT_GE(ink.top, 0);
    EXPECT_LE(ink.right, size + 1);
    EXPECT_LE(ink.bottom, size);
    EXPECT_GT(ink.Width(), size * 3 / 4);
  }
  // The baseline is at the ascender (1802/2048 em in IPAGothic, 44 px at size 50); its capitals stand
  // 104/2048 em above it.
  Ink h = InkOf(*raster.Rasterize(U'H', 50, false));
  EXPECT_EQ(h.bottom, 42);
  // A character the face lacks is empty, not an error.
  const Glyph* none = raster.Rasterize(U'\U0001F600', 22, false);
  ASSERT_NE(none, nullptr);
  EXPECT_TRUE(none->coverage.empty());
  EXPECT_EQ(raster.Rasterize(U'A', 0, false), nullptr);
  EXPECT_EQ(raster.Rasterize(U'A', GlyphRasterizer::kMaxSize + 1, false), nullptr);
}

TEST_F(WithIpaGothic, SyntheticBoldWidensOnlyHorizontally) {
  raster.SetBold(false);
  Ink regular = InkOf(*raster.Rasterize(U'口', 40, false));
  raster.SetBold(true);
  Ink bold = InkOf(*raster.Rasterize(U'口', 40, false));
  EXPECT_GT(bold.Width(), regular.Width());
  EXPECT_EQ(bold.top, regular.top);
  EXPECT_EQ(bold.bottom, regular.bottom);
}

TEST_F(WithIpaGothic, VerticalFormsOfBracketsAndPunctuation) {
  // Brackets turn: tall in horizontal text, wide in vertical text.
  Ink open = InkOf(*raster.Rasterize(U'「', 40, false));
  Ink openV = InkOf(*raster.Rasterize(U'「', 40, true));
  EXPECT_GT(open.Height(), open.Width());
  EXPECT_GT(openV.Width(), openV.Height());
  // The full stop moves from the lower left to the upper right of the box.
  Ink stop = InkOf(*raster.Rasterize(U'。', 40, false));
  Ink stopV = InkOf(*raster.Rasterize(U'。', 40, true));
  EXPECT_LT(stop.left, 20);
  EXPECT_GT(stop.top, 20);
  EXPECT_GT(stopV.left, 20);
  EXPECT_LT(stopV.bottom, 20);
  // A character without a vertical form is the same glyph.
  EXPECT_EQ(raster.Rasterize(U'漢', 40, true)->coverage, raster.Rasterize(U'漢', 40, false)->coverage);
}

TEST_F(WithIpaGothic, CacheKeyedByCharacterSizeDirectionAndFace) {
  const Glyph* a = raster.Rasterize(U'あ', 22, false);
  EXPECT_EQ(raster.Rasterize(U'あ', 22, false), a);
  size_t count = raster.CachedGlyphs();
  raster.Rasterize(U'あ', 24, false);
  raster.Rasterize(U'あ', 22, true);
  raster.Rasterize(U'い', 22, false);
  EXPECT_EQ(raster.CachedGlyphs(), count + 3);
  std::vector<uint8_t> before = raster.Rasterize(U'あ', 22, false)->coverage;
  // A second rasterizer on the same face gives the same bits: frames do not depend on the cache.
  GlyphRasterizer other;
  ASSERT_EQ(other.Open(kIpaGothic), FontOpenResult::kOpened);
  EXPECT_EQ(other.Rasterize(U'あ', 22, false)->coverage, before);
  // Reopening starts a new face: nothing of the old one is served.
  ASSERT_EQ(raster.Open(kIpaGothic), FontOpenResult::kOpened);
  EXPECT_EQ(raster.CachedGlyphs(), 0u);
}
