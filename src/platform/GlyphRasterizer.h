// One character of text as 8-bit coverage at a given em size: FreeType with a face found by fontconfig,
// rasterised the way the engine's text has always looked (monochrome at twice the size, 2 x 2 averaged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Coverage 0..255 in five levels (0, 63, 127, 191, 255), placed relative to the top-left corner of the
// character's em box: the box is `size` pixels square with the baseline at the face's ascender.
struct Glyph {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, rows packed

  uint8_t At(int x, int y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

enum class FontOpenResult { kOpened, kNotFound, kUnreadable };

class GlyphRasterizer {
 public:
  // The family used when the setting names none (fonts-ipafont-gothic).
  static constexpr const char* kDefaultFamily = "IPAGothic";
  static constexpr int kMaxSize = 256;
  // The cache is emptied when it grows past this many glyphs.
  static constexpr size_t kMaxCachedGlyphs = 8192;

  GlyphRasterizer();
  ~GlyphRasterizer();
  GlyphRasterizer(const GlyphRasterizer&) = delete;
  GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

  // `font` names a font file (a path to an existing file, or anything with '/' or a font extension) or
  // a family that fontconfig must know by that name; empty means kDefaultFamily. On failure the
  // rasterizer has no face, Problem() says what was looked for, and every glyph is null.
  [[nodiscard]] FontOpenResult Open(std::string_view font);
  void Close();
  bool IsOpen() const;
  // What was looked for and what went wrong at the last Open; empty after a success.
  const std::string& Problem() const;
  // The font file in use (empty without a face).
  const std::string& FontFile() const;

  // Synthetic bold: the outline widened horizontally by 1/24 em before rendering (on by default, since
  // the Japanese faces have no bold of their own).
  void SetBold(bool bold);
  bool Bold() const;

  // The glyph of code point `code` at em size `size` (1..kMaxSize) pixels; with `vertical` the face's
  // vertical forms (OpenType vert/vrt2) are taken where it has them. An empty glyph for a character the
  // face lacks; null without a face or for a size out of range. The pointer stays valid until the next
  // call that rasterises (the cache may be emptied then), Open, Close or ClearCache.
  const Glyph* Rasterize(char32_t code, int size, bool vertical);

  size_t CachedGlyphs() const;
  void ClearCache();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
