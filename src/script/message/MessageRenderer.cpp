// The text renderer: appending, layout, placement and rendering of a window's page.
#include "script/message/MessageRenderer.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"
#include "script/message/GlyphPainter.h"
#include "script/message/Kinsoku.h"

namespace {

// The column of a page that may take no more characters: it would need a 21st line.
constexpr float kPageFull = 1000.0f;
// 16 pixels, added by Place once per line and also above the first, so that every line has room
// for its ruby.
constexpr int kLinePitch = MessageRenderer::kLineSpacing + MessageRenderer::kRubySpace;

// Breaks and dropped breaks take up cells but leave no picture, so placement and ruby have to step
// over them.
bool IsDrawn(const MessageCell& c) {
  return c.kind == kCellWide || c.kind == kCellNarrow || c.kind == kCellIcon;
}

std::string_view Character(const MessageCell& c) {
  return std::string_view(c.ch, strnlen(c.ch, sizeof c.ch));
}

// What a cell adds to x in the layout.
int Advance(const MessageCell& c, LayoutAdvance advance = LayoutAdvance::kTight) {
  // At size 24 a full-width cell advances 23 tight or 24 full, a half-width one 11 or 12.
  const int tighten = advance == LayoutAdvance::kTight ? 1 : 0;
  switch (c.kind) {
    case kCellWide:
    case kCellIcon:
      return c.size - tighten;
    case kCellNarrow:
      return c.size / 2 - tighten;
    default:
      return 0;
  }
}

// What a cell adds to its line's width for the alignment.
int Width(const MessageCell& c) {
  // The one-pixel tightening is ignored here: ten full-width cells of size 24 count as 240,
  // although the tight layout moves x by 230.
  switch (c.kind) {
    case kCellWide:
    case kCellIcon:
      return c.size;
    case kCellNarrow:
      return c.size / 2;
    default:
      return 0;
  }
}

// AppendText and AppendIcon store their own line breaks with empty text, while a break from the
// text keeps its CR LF; that difference is the mark tested here.
bool IsAutomaticBreak(const MessageCell& c) {
  return c.kind == kCellBreak && c.ch[0] == '\0';
}

// A rectangle given along and across the line, in window coordinates; vertical writing turns it so that
// lines run down and follow one another leftwards from the area's right edge.
TextRect Turn(bool vertical, int areaWidth, int along0, int along1, int across0, int across1) {
  if (!vertical) return {along0, across0, along1 - along0, across1 - across0};
  // With an area 1000 wide, a band 16..40 across the line lands at x 960, 24 wide, and the
  // distance along the line becomes y.
  return {areaWidth - across1, along0, across1 - across0, along1 - along0};
}

}  // namespace

bool MessageRenderer::LoadFont(std::string_view setting) {
  if (m_glyphs.Open(setting) == platform::FontOpenResult::kOpened) return true;
  GameErrorLog().Report(m_glyphs.Problem());
  return false;
}

PageGeometry MessageRenderer::GeometryOf(const WindowSettings& settings, int frameWidth, int frameHeight) {
  PageGeometry g;
  g.originX = settings.originX;
  g.originY = settings.originY;
  g.align = settings.align;
  // Without a frame picture the window is as large as the screen.
  int width = frameWidth > 0 && frameHeight > 0 ? frameWidth : PageGeometry::kDefaultWidth;
  // Both sizes must be positive for either to count; otherwise width and height fall back
  // together.
  int height = frameWidth > 0 && frameHeight > 0 ? frameHeight : PageGeometry::kDefaultHeight;
  g.areaWidth = width - 2 * settings.originX;
  g.areaHeight = height - settings.originY;
  return g;
}

void MessageRenderer::ApplyWindowSettings(const WindowSettings& settings, int frameWidth, int frameHeight) {
  m_colour = settings.colour;
  m_size = ClampFontSize(settings.fontSize);
  // Place takes the writing direction from the record, so this flag alone does not turn a page.
  m_vertical = settings.vertical != 0;
  m_geometry = GeometryOf(settings, frameWidth, frameHeight);
}

// ---- Appending ----

void MessageRenderer::AppendCell(MessageWindowRecord& record, const char* ch, size_t length, int kind, int icon,
                                 int& breaks) const {
  // A full page drops the cell silently; a caller that must know compares cellCount before and
  // after.
  if (record.cellCount >= MessageWindowRecord::kMaxCells) return;
  if (kind == kCellBreak) {
    // The break would open a 21st line: the page is full.
    if (breaks + 1 >= MessageWindowRecord::kMaxLines) {
      // With 20 lines at most, the 20th break is refused. The mark stays in the record's column,
      // so later appends to this page stop as well.
      record.column = kPageFull;
      return;
    }
    ++breaks;
  }
  MessageCell& c = record.cells[record.cellCount++];
  // The slot may still hold a cell of an earlier page; the reset clears its position and reveal
  // step before the new values go in.
  c = MessageCell{};
  std::memcpy(c.ch, ch, std::min(length, sizeof c.ch - 1));
  c.kind = kind;
  c.size = m_size;
  c.red = m_colour.red;
  c.green = m_colour.green;
  c.blue = m_colour.blue;
  c.icon = icon;
}

void MessageRenderer::AppendText(MessageWindowRecord& record, std::string_view text) const {
  record.cellCount = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  int breaks = 0;
  // The record keeps no break count, so it is recounted on each append. Dropped breaks are left
  // out because they open no line.
  for (int i = 0; i < record.cellCount; ++i) breaks += record.cells[i].kind == kCellBreak ? 1 : 0;
  size_t i = 0;
  while (i < text.size()) {
    size_t length = 1;
    int kind = kCellNarrow;
    // Only the CR LF pair makes a break; a lone CR or LF falls through as a half-width cell.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      length = 2;
      kind = kCellBreak;
    } else if (platform::IsSjisLead(text[i])) {
      if (i + 1 >= text.size()) break;  // a lead byte without its second byte
      length = 2;
      kind = kCellWide;
    }
    std::string_view ch = text.substr(i, length);
    i += length;
    if (record.cellCount >= MessageWindowRecord::kMaxCells || record.column >= kPageFull) continue;
    // At column 30 the line is broken before the next character, unless that character may not
    // start a line; then it hangs past the edge and the break waits for the next one.
    if (record.column >= kCharsPerLine && !MayNotStartLine(ch)) {
      AppendCell(record, "", 0, kCellBreak, 0, breaks);
      // AppendCell may just have marked the page full; setting the column to 0 now would erase the
      // mark and let text in again.
      if (record.column >= kPageFull) continue;
      record.column = 0;
    }
    if (kind == kCellBreak) {
      // When the text's own CR LF comes right after an automatic break, it is stored as a dropped
      // break, so the page moves down one line instead of two.
      bool afterAutomatic = record.cellCount > 0 && IsAutomaticBreak(record.cells[record.cellCount - 1]);
      AppendCell(record, ch.data(), ch.size(), afterAutomatic ? kCellDroppedBreak : kCellBreak, 0, breaks);
      if (record.column < kPageFull) record.column = 0;
    } else {
      AppendCell(record, ch.data(), ch.size(), kind, 0, breaks);
      // A line holds 30 full-width or 60 half-width characters. Halves are exact in a float, so
      // the comparison with 30 is exact too.
      record.column += kind == kCellWide ? 1.0f : 0.5f;
    }
  }
  Layout(record);
}

void MessageRenderer::AppendRuby(MessageWindowRecord& record, std::string_view base, std::string_view ruby) const {
  int first = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  // The base may begin with an automatic break when the line was full; the loop after this moves
  // the start to the first drawn cell, where the ruby gets its position.
  AppendText(record, base);
  while (first < record.cellCount && !IsDrawn(record.cells[first])) ++first;
  int last = record.cellCount - 1;
  if (last < first || record.rubyCount >= MessageWindowRecord::kMaxRuby || record.rubyCount < 0) return;
  RubyEntry& e = record.ruby[record.rubyCount++];
  e = RubyEntry{};
  e.active = 1;
  e.first = first;
  e.last = last;
  std::string text = CutSjis(ruby, sizeof e.text - 1);
  std::memcpy(e.text, text.data(), text.size());
  // AppendText laid the page out before this entry existed; the second pass gives the entry its x
  // and y.
  Layout(record);
}

void MessageRenderer::AppendIcon(MessageWindowRecord& record, std::string_view name) const {
  record.cellCount = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  if (record.column >= kPageFull) return;
  int breaks = 0;
  for (int i = 0; i < record.cellCount; ++i) breaks += record.cells[i].kind == kCellBreak ? 1 : 0;
  // An icon counts as one full-width character but has no exception at the line's edge: at column
  // 30 it goes to the next line.
  if (record.column >= kCharsPerLine) {
    AppendCell(record, "", 0, kCellBreak, 0, breaks);
    if (record.column >= kPageFull) return;
    record.column = 0;
  }
  int before = record.cellCount;
  AppendCell(record, "", 0, kCellIcon, m_icons.Find(name), breaks);
  if (record.cellCount > before) record.column += 1.0f;
  Layout(record);
}

// The text is appended even when every choice row is taken; it is then on the page without a row
// that records it.
void MessageRenderer::AppendChoiceRow(MessageWindowRecord& record, std::string_view text) const {
  ChoiceRow* row = nullptr;
  for (ChoiceRow& r : record.choices)
    if (!r.active) {
      row = &r;
      break;
    }
  int first = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  AppendText(record, text);
  // Taken before the line break is appended, so the row's range ends at its text.
  int last = record.cellCount - 1;
  AppendText(record, "\r\n");
  if (!row) return;
  *row = ChoiceRow{};
  row->active = 1;
  // On a full page first is 400 and last 399; the limits make both 399, so the row still names an
  // existing cell.
  row->first = std::min(first, MessageWindowRecord::kMaxCells - 1);
  row->last = std::max(last, row->first);
  std::string cut = CutSjis(text, sizeof row->text - 1);
  std::memcpy(row->text, cut.data(), cut.size());
}

// ---- Layout ----

void MessageRenderer::Layout(MessageWindowRecord& record, LayoutAdvance advance) {
  // Everything is recomputed from the cells, so repeated calls are fine, but cells may change
  // places: indices into the page can then name a different cell.
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  std::fill(std::begin(record.lineHeight), std::end(record.lineHeight), 0);
  std::fill(std::begin(record.lineEnd), std::end(record.lineEnd), 0);
  int x = 0, y = 0, line = 0, height = 0;
  for (int i = 0; i < n; ++i) {
    // This points at the slot, not at one cell: after a swap below, c is the cell that has moved
    // into position i.
    MessageCell* c = &record.cells[i];
    // An opening mark before a break goes to the next line; a closing mark after one stays on this line.
    if (c->kind == kCellWide && i + 1 < n && record.cells[i + 1].kind == kCellBreak && MayNotEndLine(Character(*c)))
      std::swap(record.cells[i], record.cells[i + 1]);
    // After the swap above, this test sees the break and the opening mark now behind it, so a
    // character belonging to both sets would be swapped back.
    if (c->kind == kCellBreak && i + 1 < n && record.cells[i + 1].kind == kCellWide &&
        MayNotStartLine(Character(record.cells[i + 1])))
      std::swap(record.cells[i], record.cells[i + 1]);
    c->x = x;
    c->y = y;
    c->line = line;
    // The break's own size counts, which gives an empty line its height: 27 for size 24. A dropped
    // break adds nothing.
    if (c->kind != kCellDroppedBreak) height = std::max(height, c->size + 3);
    if (c->kind == kCellBreak) {
      record.lineHeight[line] = height;
      // The index of the break, or n for a last line without one: either way one past the line's
      // last cell before the break.
      record.lineEnd[line] = i;
      if (line + 1 >= MessageWindowRecord::kMaxLines) {
        n = i;  // only a damaged record gets here: appending never opens a 21st line
        break;
      }
      ++line;
      // Line spacing is not included here. Two lines of size 24 have y 0 and 27; Place adds 16 and
      // 32, so they end up 43 pixels apart.
      y += height;
      x = 0;
      height = 0;
    } else {
      x += Advance(*c, advance);
    }
  }
  // Stores the shortened count when the loop stopped early, which cuts off the cells that have no
  // line.
  record.cellCount = n;
  if (n > 0 && record.cells[n - 1].kind != kCellBreak) {
    record.lineHeight[line] = height;
    record.lineEnd[line] = n;
  }
  record.rubyCount = std::clamp(record.rubyCount, 0, MessageWindowRecord::kMaxRuby);
  for (int r = 0; r < record.rubyCount; ++r) {
    RubyEntry& e = record.ruby[r];
    if (e.first < 0 || e.first >= n) continue;
    e.x = record.cells[e.first].x;
    e.y = record.cells[e.first].y;
  }
}

// ---- Placement ----

void MessageRenderer::Place(const MessageWindowRecord& record, const PageGeometry& geometry, PageView view,
                            PagePlacement& placement) {
  // Uses the x, y, line and line heights left by Layout, which must have run on this record since
  // its cells last changed.
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  const bool vertical = record.vertical != 0;
  placement.cellCount = n;
  placement.vertical = vertical;
  placement.areaWidth = geometry.areaWidth;
  int width[MessageWindowRecord::kMaxLines] = {};
  auto lineOf = [](const MessageCell& c) { return std::clamp(c.line, 0, MessageWindowRecord::kMaxLines - 1); };
  for (int i = 0; i < n; ++i) width[lineOf(record.cells[i])] += Width(record.cells[i]);
  // Vertical lines run along the area's height.
  const int area = vertical ? geometry.areaHeight : geometry.areaWidth;
  auto offset = [&](int line) {
    if (geometry.align == kAlignCentre) return (area - width[line]) / 2;
    if (geometry.align == kAlignRight) return area - width[line];
    return 0;
  };
  auto lineTop = [&](const MessageCell& c) { return c.y + (lineOf(c) + 1) * kLinePitch + geometry.originY; };
  auto along = [&](const MessageCell& c) { return offset(lineOf(c)) + c.x + geometry.originX; };
  auto across = [&](const MessageCell& c) { return lineTop(c) + record.lineHeight[lineOf(c)] - c.size; };

  for (int i = 0; i < n; ++i) {
    const MessageCell& c = record.cells[i];
    PagePlacement::Cell& p = placement.cells[size_t(i)];
    p = PagePlacement::Cell{};
    if (!IsDrawn(c)) continue;
    int a = along(c), b = across(c);
    TextRect box = Turn(vertical, geometry.areaWidth, a, a + c.size, b, b + c.size);
    p.x = box.x;
    p.y = box.y;
    // Copy rectangles split the line's band between its cells, so that nothing is drawn twice.
    int previous = i - 1, next = i + 1;
    while (previous >= 0 && record.cells[previous].kind == kCellDroppedBreak) --previous;
    while (next < n && record.cells[next].kind == kCellDroppedBreak) ++next;
    bool firstInLine = previous < 0 || !IsDrawn(record.cells[previous]) || record.cells[previous].line != c.line;
    bool lastInLine = next >= n || !IsDrawn(record.cells[next]) || record.cells[next].line != c.line;
    // The first cell's rectangle starts 2 pixels early and the last one ends past its advance;
    // between them each ends where the next begins. A first cell at 40 with its neighbour at 63
    // copies 38..63.
    int a0 = firstInLine ? a - 2 : a;
    int a1 = lastInLine ? a + Advance(c) + 3 : std::max(a, along(record.cells[next]));
    int top = lineTop(c);
    p.copy = Turn(vertical, geometry.areaWidth, a0, a1, top, top + record.lineHeight[lineOf(c)] + 2);
  }

  placement.rubyCount = std::clamp(record.rubyCount, 0, MessageWindowRecord::kMaxRuby);
  for (int r = 0; r < placement.rubyCount; ++r) {
    const RubyEntry& e = record.ruby[r];
    PagePlacement::Ruby& p = placement.ruby[size_t(r)];
    p = PagePlacement::Ruby{};
    // A skipped entry keeps its empty copy rectangle, so there is nothing to copy for it.
    if (!e.active || e.first < 0 || e.first >= n || !IsDrawn(record.cells[e.first])) continue;
    int w = 0;
    for (int i = e.first; i <= std::min(e.last, n - 1); ++i) w += Width(record.cells[i]);
    int bytes = int(strnlen(e.text, sizeof e.text));
    const MessageCell& base = record.cells[e.first];
    // Centres the ruby at 5 pixels per byte. Two base cells of size 24 are 48 wide and six bytes
    // of ruby 30, so the ruby starts 9 pixels in.
    p.along = along(base) + w / 2 - 5 * bytes / 2;
    p.across = across(base) - kRubySpace + (view == PageView::kWindow ? kRubyLiveDrop : 0);
    int top = lineTop(base);
    p.copy = Turn(vertical, geometry.areaWidth, p.along - 2, p.along + 5 * bytes + 4, p.across - 2,
                  std::max(p.across - 2, top));
  }
}

// ---- Rendering ----

char32_t MessageRenderer::CodePoint(const char* ch) {
  size_t length = strnlen(ch, 2);
  if (length == 0) return 0;
  // The two bytes form the table index, lead byte high: 0x82 0xA0 becomes 0x82A0, which converts
  // to U+3042.
  unsigned code = length == 1 ? uint8_t(ch[0]) : (unsigned(uint8_t(ch[0])) << 8) | uint8_t(ch[1]);
  // The table is made at the first character; 0xFFFFFFFF is no code point, so it can mark entries
  // not yet converted.
  if (m_codePoints.empty()) m_codePoints.assign(65536, char32_t(0xFFFFFFFF));
  char32_t& known = m_codePoints[code];
  if (known == char32_t(0xFFFFFFFF)) {
    std::u32string converted = platform::SjisToUtf32(std::string_view(ch, length));
    // Anything that does not convert to exactly one code point is remembered as U+FFFD, so the
    // conversion is not tried again.
    known = converted.size() == 1 ? converted[0] : U'\uFFFD';
  }
  return known;
}

void MessageRenderer::DrawCharacter(CDirectDrawSurface& surface, int x, int y, const char* ch, int size, bool vertical,
                                    TextColour colour, TextColour outline) {
  bool narrow = strnlen(ch, 2) == 1;
  // In vertical writing full-width characters are requested in vertical form, while half-width
  // ones are rasterized upright and turned clockwise afterwards.
  const platform::Glyph* glyph = m_glyphs.Rasterize(CodePoint(ch), size, vertical && !narrow);
  if (!glyph) return;
  if (vertical && narrow)
    (void)PaintGlyph(surface, x, y, TurnClockwise(*glyph, size), colour, outline);
  else
    (void)PaintGlyph(surface, x, y, *glyph, colour, outline);
}

void MessageRenderer::RenderPage(MessageWindowRecord& record, CDirectDrawSurface& surface, bool read, bool clear,
                                 PageView view) {
  if (clear) ClearToTransparentBlack(surface);
  Layout(record, view == PageView::kBacklog ? LayoutAdvance::kFull : LayoutAdvance::kTight);
  // Needs the fresh layout from the line above and uses the renderer's current geometry, so the
  // settings of this record's window must have been applied first.
  Place(record, m_geometry, view, m_placement);
  const bool readStyle = read && ReadTextToldApart();
  const bool vertical = m_placement.vertical;
  // The read style replaces each cell's own colour, for the ruby as well; icons keep their
  // colours.
  auto colourOf = [&](const MessageCell& c) { return readStyle ? kReadColour : TextColour{c.red, c.green, c.blue}; };
  const TextColour outline = readStyle ? kReadOutline : kOutline;
  for (int i = 0; i < m_placement.cellCount; ++i) {
    const MessageCell& c = record.cells[i];
    const PagePlacement::Cell& p = m_placement.cells[size_t(i)];
    if (c.kind == kCellIcon) {
      CDirectDrawSurface* picture = m_icons.Picture(c.icon);
      // The width divides the scale, given in 1024ths: a picture 48 wide in a cell of size 24
      // gives 512, half its size.
      if (picture && picture->GetWidth() > 0)
        surface.ScaleAlphaBlt(p.x, p.y, picture, c.size * 1024 / picture->GetWidth());
    } else if (c.kind == kCellWide || c.kind == kCellNarrow) {
      DrawCharacter(surface, p.x, p.y, c.ch, c.size, vertical, colourOf(c), outline);
    }
  }
  for (int r = 0; r < m_placement.rubyCount; ++r) {
    const RubyEntry& e = record.ruby[r];
    const PagePlacement::Ruby& p = m_placement.ruby[size_t(r)];
    if (!e.active || e.first < 0 || e.first >= m_placement.cellCount) continue;
    const TextColour colour = colourOf(record.cells[e.first]);
    size_t bytes = strnlen(e.text, sizeof e.text);
    for (size_t k = 0; k < bytes;) {
      size_t length = platform::IsSjisLead(e.text[k]) && k + 1 < bytes ? 2 : 1;
      char ch[3] = {e.text[k], length == 2 ? e.text[k + 1] : '\0', '\0'};
      // k counts bytes, so a full-width ruby character moves 10 pixels and a half-width one 5.
      // Place centres with the same 5 per byte; the two must change together.
      int a = p.along + 5 * int(k);
      TextRect box = Turn(vertical, m_placement.areaWidth, a, a + kRubySize, p.across, p.across + kRubySize);
      DrawCharacter(surface, box.x, box.y, ch, kRubySize, vertical, colour, outline);
      k += length;
    }
  }
}

bool MessageRenderer::RevealAll(MessageWindowRecord& record) {
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  bool revealed = false;
  for (int i = 0; i < n; ++i) {
    if (record.cells[i].reveal != 10) revealed = true;
    record.cells[i].reveal = 10;
  }
  // The count is brought in line with the steps, so the page reads as fully revealed both ways. An
  // empty page returns false.
  record.revealed = n;
  return revealed;
}

// ---- Text outside pages ----

void MessageRenderer::DrawString(CDirectDrawSurface& surface, int x, int y, std::string_view text, int size,
                                 TextColour colour, TextColour outline) {
  size = ClampFontSize(size);
  for (size_t i = 0; i < text.size();) {
    size_t length = platform::IsSjisLead(text[i]) && i + 1 < text.size() ? 2 : 1;
    char ch[3] = {text[i], length == 2 ? text[i + 1] : '\0', '\0'};
    // A zero byte in the text draws nothing but still moves x like a half-width character.
    if (ch[0] != '\0') DrawCharacter(surface, x, y, ch, size, false, colour, outline);
    x += (length == 2 ? size : size / 2) - 1;
    i += length;
  }
}

void MessageRenderer::DrawSpeakerName(CDirectDrawSurface& nameSurface, std::string_view name) {
  ClearToTransparentBlack(nameSurface);
  DrawString(nameSurface, 0, 0, name, kNameSize, m_colour);
}
