// The glyph rasterizer on FreeType, fontconfig and HarfBuzz.
#include "platform/GlyphRasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <unordered_map>

namespace platform {
namespace {

// Pinned so that frames are the same on every machine: no hinting (the TrueType interpreter differs
// between FreeType builds), outlines only (no embedded bitmaps), monochrome rendering.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_MONOCHROME;

// Open asks this only once no such file was found: a name that looks like a file is then reported
// missing and not looked up as a family.
bool LooksLikeFile(std::string_view font) {
  if (font.find('/') != std::string_view::npos) return true;
  auto ends = [font](std::string_view ext) {
    if (font.size() < ext.size()) return false;
    for (size_t i = 0; i < ext.size(); ++i) {
      char c = font[font.size() - ext.size() + i];
      if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      if (c != ext[i]) return false;
    }
    return true;
  };
  return ends(".ttf") || ends(".otf") || ends(".ttc") || ends(".otc");
}

// Family names compare as fontconfig compares them: without regard to ASCII case and blanks.
bool SameFamily(std::string_view a, std::string_view b) {
  // Gives the next non-blank byte in lower case, or -1 at the end. The unsigned cast keeps a byte
  // such as 0xFF from being taken for that -1.
  auto next = [](std::string_view s, size_t& i) -> int {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return -1;
    char c = s[i++];
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : static_cast<unsigned char>(c);
  };
  size_t i = 0, j = 0;
  for (;;) {
    int ca = next(a, i), cb = next(b, j);
    if (ca != cb) return false;
    if (ca < 0) return true;
  }
}

// Rounds toward minus infinity, where plain division would round toward zero: -3 gives -2, not -1.
int FloorDiv2(int v) {
  return v >= 0 ? v / 2 : -((-v + 1) / 2);
}

// The code point takes bits 0 to 20 and the size bits 21 to 29, so a size must stay below 512 or
// it would run into the vertical flag.
uint64_t CacheKey(char32_t code, int size, bool vertical, bool bold, uint32_t face) {
  return (uint64_t(face) << 32) | (uint64_t(bold) << 31) | (uint64_t(vertical) << 30) | (uint64_t(size) << 21) |
         (uint64_t(code) & 0x1FFFFF);
}

}  // namespace

struct GlyphRasterizer::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;
  std::string file;
  std::string problem;
  bool bold = true;
  int pixelSize = 0;  // the size the face is set to (twice the em size asked for)
  // Goes up with each opened face and is not reset on closing, so keys of different faces differ.
  uint32_t faceSerial = 0;
  std::unordered_map<uint64_t, Glyph> cache;

  ~Impl() {
    CloseFace();
    if (library) FT_Done_FreeType(library);
  }

  void CloseFace() {
    // The shaper holds its own reference to the face, so it is released before the face, and both
    // before the library in the destructor.
    if (shaper) hb_font_destroy(shaper);
    shaper = nullptr;
    if (face) FT_Done_Face(face);
    face = nullptr;
    file.clear();
    pixelSize = 0;
    cache.clear();
  }

  // The file and face index fontconfig has for exactly this family (its own fallbacks do not count).
  // A configuration of our own, destroyed at once: the process-wide one would live until exit.
  bool FindFamily(const std::string& family, std::string& path, int& index) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Substitution adds fallback families and the match returns the nearest font, so a result
    // alone does not show that the family is installed; the names are compared below.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    bool found = false;
    if (match) {
      FcChar8* name = nullptr;
      // A font can carry several family names, for instance one per language; one equal name is
      // enough.
      for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (SameFamily(reinterpret_cast<const char*>(name), family)) found = true;
      FcChar8* fileName = nullptr;
      if (found && FcPatternGetString(match, FC_FILE, 0, &fileName) == FcResultMatch) {
        // The string belongs to the match, so it is copied before the pattern is destroyed.
        path = reinterpret_cast<const char*>(fileName);
        int faceIndex = 0;
        index = FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex) == FcResultMatch ? faceIndex : 0;
      } else {
        found = false;
      }
      FcPatternDestroy(match);
    }
    FcConfigDestroy(config);
    return found;
  }

  FontOpenResult OpenFile(const std::string& path, int index, const std::string& lookedFor) {
    // The library starts with the first font and stays up across later opens until the destructor.
    if (!library && FT_Init_FreeType(&library) != 0) {
      library = nullptr;
      problem = "font cannot be opened: FreeType did not start (" + lookedFor + ")";
      return FontOpenResult::kUnreadable;
    }
    // A face with only bitmaps is refused too, since Render works from outlines.
    if (FT_New_Face(library, path.c_str(), index, &face) != 0 || !FT_IS_SCALABLE(face)) {
      if (face) FT_Done_Face(face);
      face = nullptr;
      problem = "font cannot be read: " + path + " (" + lookedFor + ")";
      return FontOpenResult::kUnreadable;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    hb_face_t* hbFace = hb_ft_face_create_referenced(face);
    shaper = hb_font_create(hbFace);
    // Drops only the local reference; the shaper keeps the HarfBuzz face alive.
    hb_face_destroy(hbFace);
    file = path;
    ++faceSerial;
    return FontOpenResult::kOpened;
  }

  // The glyph index of `code`, through the vertical substitutions when asked.
  FT_UInt GlyphIndex(char32_t code, bool vertical) {
    if (!vertical) return FT_Get_Char_Index(face, FT_ULong(code));
    hb_buffer_t* buffer = hb_buffer_create();
    uint32_t text = uint32_t(code);
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_script(buffer, HB_SCRIPT_KATAKANA);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_feature_t features[2];
    hb_feature_from_string("vert", -1, &features[0]);
    hb_feature_from_string("vrt2", -1, &features[1]);
    hb_shape(shaper, buffer, features, 2);
    unsigned count = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    // After shaping, `codepoint` holds a glyph index, no longer a character. If shaping did not
    // give exactly one glyph, the plain upright index is used.
    FT_UInt index = count == 1 ? FT_UInt(info[0].codepoint) : FT_Get_Char_Index(face, FT_ULong(code));
    hb_buffer_destroy(buffer);
    return index;
  }

  // Draws the glyph in black and white at twice the size, then turns each 2x2 block into one
  // coverage value. An early return leaves `out` as it came in, which for Rasterize is a fresh,
  // empty entry.
  void Render(char32_t code, int size, bool vertical, Glyph& out) {
    int em2 = size * 2;
    if (pixelSize != em2) {
      if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(em2)) != 0) return;
      pixelSize = em2;
    }
    FT_UInt index = GlyphIndex(code, vertical);
    if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    // Widens the outline by 1/24 em, sideways only, in 1/64 pixels: size 24 gives 48 * 64 / 24 =
    // 128, two doubled pixels or one final pixel.
    if (bold) FT_Outline_EmboldenXY(&slot->outline, FT_Pos(em2) * 64 / 24, 0);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
    // Scales the ascender from font units to 1/64 pixels and rounds to whole pixels, so `y2`
    // counts down from the ascender line.
    int ascender = int((FT_MulFix(face->ascender, face->size->metrics.y_scale) + 32) >> 6);
    // Top-left of the bitmap at twice the size, from the em box's corner.
    int x2 = slot->bitmap_left, y2 = ascender - slot->bitmap_top;
    int w2 = int(bitmap.width), h2 = int(bitmap.rows);
    out.left = FloorDiv2(x2);
    out.top = FloorDiv2(y2);
    // Both edges round outward so no set bit is lost: x2 = -3 and w2 = 5 give left -2, right edge
    // 1 and width 3.
    out.width = FloorDiv2(x2 + w2 + 1) - out.left;
    out.height = FloorDiv2(y2 + h2 + 1) - out.top;
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    // Bits outside the bitmap read as 0, since the outward rounding can make edge blocks reach
    // past it. Within a byte the leftmost pixel is the highest bit.
    auto bit = [&](int x, int y) -> int {
      if (x < 0 || y < 0 || x >= w2 || y >= h2) return 0;
      const uint8_t* row = bitmap.buffer + ptrdiff_t(y) * bitmap.pitch;
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    };
    for (int j = 0; j < out.height; ++j) {
      for (int i = 0; i < out.width; ++i) {
        int bx = (out.left + i) * 2 - x2, by = (out.top + j) * 2 - y2;
        int sum = bit(bx, by) + bit(bx + 1, by) + bit(bx, by + 1) + bit(bx + 1, by + 1);
        // Zero to four set bits give 0, 63, 127, 191 or 255.
        out.coverage[size_t(j) * size_t(out.width) + size_t(i)] = uint8_t(sum * 255 / 4);
      }
    }
  }
};

GlyphRasterizer::GlyphRasterizer() : m_impl(std::make_unique<Impl>()) {}
GlyphRasterizer::~GlyphRasterizer() = default;

FontOpenResult GlyphRasterizer::Open(std::string_view font) {
  Impl& m = *m_impl;
  // The old face goes first, so after a failed Open no font is open and pointers from Rasterize
  // are no longer valid.
  m.CloseFace();
  m.problem.clear();
  std::string name(font.empty() ? std::string_view(kDefaultFamily) : font);
  std::error_code ec;
  // An existing file wins over a family of the same name. The error code overload reports failure
  // without throwing.
  if (std::filesystem::is_regular_file(name, ec)) return m.OpenFile(name, 0, "font file " + name);
  if (LooksLikeFile(name)) {
    m.problem = "font file not found: " + name;
    return FontOpenResult::kNotFound;
  }
  std::string path;
  int index = 0;
  if (!m.FindFamily(name, path, index)) {
    m.problem = "font not found: no font of family \"" + name + "\" through fontconfig" +
                (font.empty() ? " (install fonts-ipafont-gothic, or set font to a font file or family)"
                              : " (set font to a font file or an installed family)");
    return FontOpenResult::kNotFound;
  }
  return m.OpenFile(path, index, "family \"" + name + "\"");
}

void GlyphRasterizer::Close() {
  m_impl->CloseFace();
}

bool GlyphRasterizer::IsOpen() const {
  return m_impl->face != nullptr;
}

const std::string& GlyphRasterizer::Problem() const {
  return m_impl->problem;
}

const std::string& GlyphRasterizer::FontFile() const {
  return m_impl->file;
}

void GlyphRasterizer::SetBold(bool bold) {
  // The cache can stay, as the weight is part of each key. The setting also outlasts Open and
  // Close.
  m_impl->bold = bold;
}

bool GlyphRasterizer::Bold() const {
  return m_impl->bold;
}

const Glyph* GlyphRasterizer::Rasterize(char32_t code, int size, bool vertical) {
  Impl& m = *m_impl;
  // Null means no open face or an argument out of range; a character the font lacks gives an empty
  // glyph instead.
  if (!m.face || size < 1 || size > kMaxSize || code > 0x10FFFF) return nullptr;
  uint64_t key = CacheKey(code, size, vertical, m.bold, m.faceSerial);
  auto it = m.cache.find(key);
  if (it != m.cache.end()) return &it->second;
  // A full cache is emptied whole, which ends the life of every glyph pointer handed out before;
  // until then, adding entries does not move them.
  if (m.cache.size() >= kMaxCachedGlyphs) m.cache.clear();
  // The entry is made before drawing, so a glyph that cannot be drawn is remembered as empty and
  // not tried again.
  Glyph& glyph = m.cache[key];
  m.Render(code, size, vertical, glyph);
  return &glyph;
}

size_t GlyphRasterizer::CachedGlyphs() const {
  return m_impl->cache.size();
}

void GlyphRasterizer::ClearCache() {
  m_impl->cache.clear();
}

}  // namespace platform
