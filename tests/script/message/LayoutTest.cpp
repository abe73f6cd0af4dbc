// Appending and laying out pages: the 30-column rule, the two line-breaking lists, written and automatic
// breaks, the page limits, positions in the window (alignment, baseline, vertical turn) and ruby.
#include <gtest/gtest.h>

#include <string>

#include "platform/Sjis.h"
#include "script/message/MessageRenderer.h"

namespace {

std::string Repeat(std::u8string_view utf8, int count) {
  std::string one = sjis(utf8), out;
  for (int i = 0; i < count; ++i) out += one;
  return out;
}

// The page's characters line by line, breaks as '|' and dropped breaks as '~' (UTF-8).
std::string Lines(const MessageWindowRecord& r) {
  std::string out;
  for (int i = 0; i < r.cellCount; ++i) {
    const MessageCell& c = r.cells[i];
    if (c.kind == kCellBreak)
      out += "|";
    else if (c.kind == kCellDroppedBreak)
      out += "~";
    else if (c.kind == kCellIcon)
      out += "@";
    else
      out += platform::SjisToUtf8(c.ch);
  }
  return out;
}

int LineOf(const MessageWindowRecord& r, int cell) {
  return r.cells[cell].line;
}

}  // namespace

TEST(LayoutTest, LineBreakingRules) {
  struct Case {
    const char* what;
    std::string text;
    int cell;  // a cell to look at
    int line;  // the line it must be on
    int cells;
  };
  const std::string a30 = Repeat(u8"あ", 30);
  const Case cases[] = {
      {"thirty fill a line, the 31st starts the next", a30 + sjis(u8"い"), 31, 1, 32},
      {"a closing mark stays on the full line", a30 + sjis(u8"。い"), 30, 0, 33},
      {"after it, the next character breaks", a30 + sjis(u8"。い"), 32, 1, 33},
      {"an opening mark at the line end moves down", Repeat(u8"あ", 29) + sjis(u8"「い"), 30, 1, 32},
      {"half-width characters count half", Repeat(u8"a", 60) + "b", 61, 1, 62},
      {"mixed widths fill 30 columns", Repeat(u8"あ", 29) + "ab" + "c", 32, 1, 33},
      {"a written break after an automatic one opens no line", a30 + "\r\n" + sjis(u8"い"), 31, 1, 33},
      {"the character after it is on the second line", a30 + "\r\n" + sjis(u8"い"), 32, 1, 33},
      {"a blank line is two breaks", sjis(u8"あ\r\n\r\nい"), 3, 2, 4},
      {"a closing mark after a written break goes up", sjis(u8"あ\r\n」い"), 1, 0, 4},
  };
  MessageRenderer renderer;
  for (const Case& c : cases) {
    MessageWindowRecord r;
    renderer.AppendText(r, c.text);
    EXPECT_EQ(r.cellCount, c.cells) << c.what << ": " << Lines(r);
    EXPECT_EQ(LineOf(r, c.cell), c.line) << c.what << ": " << Lines(r);
  }
  MessageWindowRecord r;
  renderer.AppendText(r, a30 + "\r\n" + sjis(u8"い"));
  EXPECT_EQ(r.cells[30].kind, kCellBreak);
  EXPECT_EQ(r.cells[31].kind, kCellDroppedBreak);
  MessageWindowRecord moved;
  renderer.AppendText(moved, Repeat(u8"あ", 29) + sjis(u8"「い"));
  EXPECT_EQ(Lines(moved), platform::SjisToUtf8(Repeat(u8"あ", 29)) + "|「い");
  // Appending in pieces gives the same page as appending at once.
  MessageWindowRecord pieces;
  renderer.AppendText(pieces, Repeat(u8"あ", 29));
  renderer.AppendText(pieces, sjis(u8"「"));
  renderer.AppendText(pieces, sjis(u8"い"));
  EXPECT_EQ(Lines(pieces), Lines(moved));
}

TEST(LayoutTest, PageLimits) {
  MessageRenderer renderer;
  // 400 cells at most.
  MessageWindowRecord full;
  renderer.AppendText(full, Repeat(u8"ab", 300));
  EXPECT_EQ(full.cellCount, 400);
  // Twenty lines at most: the break that would open the 21st and everything after it are dropped.
  MessageWindowRecord tall;
  renderer.AppendText(tall, Repeat(u8"x\r\n", 25) + "tail");
  int breaks = 0;
  for (int i = 0; i < tall.cellCount; ++i) breaks += tall.cells[i].kind == kCellBreak;
  EXPECT_EQ(breaks, 19);
  EXPECT_EQ(Lines(tall).back(), 'x');
  // An automatic break counts the same; once full, the page takes nothing more.
  MessageWindowRecord wide;
  renderer.AppendText(wide, Repeat(u8"x\r\n", 18) + Repeat(u8"あ", 61));
  EXPECT_EQ(wide.cellCount, 18 * 2 + 30 + 1 + 30);
  EXPECT_EQ(wide.cells[wide.cellCount - 1].line, 19);
  renderer.AppendText(wide, sjis(u8"。more"));
  EXPECT_EQ(wide.cellCount, 18 * 2 + 30 + 1 + 30);
  // A lone lead byte at the end is not a character.
  MessageWindowRecord lead;
  renderer.AppendText(lead, std::string("a\x82", 2));
  EXPECT_EQ(lead.cellCount, 1);
}

TEST(LayoutTest, CellsTakeTheCurrentSizeAndColourAndAdvance) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  renderer.SetColour({1, 2, 3});
  renderer.AppendText(r, sjis(u8"あa"));
  renderer.SetSize(40);
  renderer.SetColour({9, 8, 7});
  renderer.AppendText(r, sjis(u8"い\r\nう"));
  EXPECT_EQ(r.cells[0].size, 22);
  EXPECT_EQ(r.cells[0].red, 1);
  EXPECT_EQ(r.cells[2].size, 40);
  EXPECT_EQ(r.cells[2].blue, 7);
  // x grows by size - 1, half of it for one-byte characters.
  EXPECT_EQ(r.cells[1].x, 21);
  EXPECT_EQ(r.cells[2].x, 21 + 10);
  // Line heights are the largest size plus 3; the next line starts below.
  EXPECT_EQ(r.lineHeight[0], 43);
  EXPECT_EQ(r.lineEnd[0], 3);
  EXPECT_EQ(r.cells[4].y, 43);
  EXPECT_EQ(r.cells[4].x, 0);
  // Sizes from scripts are held to 8..128.
  renderer.SetSize(0);
  EXPECT_EQ(renderer.Size(), 8);
  renderer.SetSize(100000);
  EXPECT_EQ(renderer.Size(), 128);
}

TEST(LayoutTest, PositionsInTheWindow) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  renderer.AppendText(r, sjis(u8"ああ"));
  renderer.SetSize(12);
  renderer.AppendText(r, sjis(u8"い\r\nうa"));
  struct Case {
    const char* what;
    int align;
    bool vertical;
    int cell;
    int x, y;
  };
  // Area 1000 x 700 (frame 1040 x 720, origin 20, 20). Line 0: sizes 22, 22, 12, width 56, height 25;
  // line 1: 12 + 6 = 18 wide, height 15, starting at y 25.
  const Case cases[] = {
      {"left", kAlignLeft, false, 0, 20, 20 + 16 + 3},
      {"smaller characters sit on the bottom", kAlignLeft, false, 2, 20 + 42, 20 + 16 + 13},
      {"second line", kAlignLeft, false, 4, 20, 25 + 32 + 20 + 3},
      {"centre", kAlignCentre, false, 0, 20 + (1000 - 56) / 2, 39},
      {"centre, second line", kAlignCentre, false, 4, 20 + (1000 - 18) / 2, 80},
      {"right", kAlignRight, false, 1, 20 + 1000 - 56 + 21, 39},
      {"vertical: x from the right", kAlignLeft, true, 0, 1000 - 22 - 39, 20},
      {"vertical: down the column", kAlignLeft, true, 1, 1000 - 22 - 39, 41},
      {"vertical: the second column to the left", kAlignLeft, true, 4, 1000 - 12 - 80, 20},
      {"vertical: smaller characters towards the next column", kAlignLeft, true, 2, 1000 - 12 - 49, 62},
      {"vertical: centred along the height", kAlignCentre, true, 0, 1000 - 22 - 39, 20 + (700 - 56) / 2},
  };
  for (const Case& c : cases) {
    WindowSettings s;
    s.originX = 20;
    s.originY = 20;
    s.align = c.align;
    r.vertical = c.vertical;
    PagePlacement p;
    renderer.Place(r, MessageRenderer::GeometryOf(s, 1040, 720), PageView::kWindow, p);
    EXPECT_EQ(p.cells[size_t(c.cell)].x, c.x) << c.what;
    EXPECT_EQ(p.cells[size_t(c.cell)].y, c.y) << c.what;
  }
  // Without a frame picture the area is the screen's.
  PageGeometry g = MessageRenderer::GeometryOf(WindowSettings{}, 0, 0);
  EXPECT_EQ(g.areaWidth, 1024);
  EXPECT_EQ(g.areaHeight, 768);
}

TEST(LayoutTest, CopyRectanglesTileEachLine) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  renderer.AppendText(r, sjis(u8"あいa\r\nう"));
  PagePlacement p;
  renderer.Place(r, PageGeometry{}, PageView::kWindow, p);
  const TextRect& first = p.cells[0].copy;
  const TextRect& second = p.cells[1].copy;
  const TextRect& third = p.cells[2].copy;
  EXPECT_EQ(first.x, -2);
  EXPECT_EQ(first.x + first.width, second.x);
  EXPECT_EQ(second.x + second.width, third.x);
  EXPECT_EQ(third.x + third.width, 42 + 10 + 3);
  EXPECT_EQ(first.y, 16);
  EXPECT_EQ(first.height, 25 + 2);
  EXPECT_TRUE(p.cells[3].copy.IsEmpty());  // the break
  EXPECT_EQ(p.cells[4].copy.y, 25 + 32);
}

TEST(LayoutTest, RubyPlacement) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  renderer.AppendText(r, sjis(u8"今日"));
  renderer.AppendRuby(r, sjis(u8"星空"), sjis(u8"ほしぞら"));
  renderer.AppendRuby(r, "ab", "xyz");
  ASSERT_EQ(r.rubyCount, 2);
  EXPECT_EQ(r.ruby[0].first, 2);
  EXPECT_EQ(r.ruby[0].last, 3);
  EXPECT_EQ(r.ruby[0].x, 42);
  PagePlacement live, backlog;
  renderer.Place(r, PageGeometry{}, PageView::kWindow, live);
  renderer.Place(r, PageGeometry{}, PageView::kBacklog, backlog);
  // x = w / 2 + 5k - 5n / 2 from the first base cell: w = 44, n = 8 bytes; 3 bytes over w = 22.
  EXPECT_EQ(live.ruby[0].along, 42 + 22 - 20);
  EXPECT_EQ(live.ruby[1].along, 84 + 11 - 7);
  // 12 pixels above the base cell, 2 lower in the live window than in the backlog.
  EXPECT_EQ(backlog.ruby[0].across, 16 + 3 - 12);
  EXPECT_EQ(live.ruby[0].across, backlog.ruby[0].across + 2);
  // The ruby's copy rectangle ends where the line's band begins.
  EXPECT_EQ(live.ruby[0].copy.y + live.ruby[0].copy.height, 16);
}

TEST(LayoutTest, RubyLimits) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  for (int i = 0; i < 21; ++i) renderer.AppendRuby(r, sjis(u8"字"), sjis(u8"じ"));
  EXPECT_EQ(r.rubyCount, 20);
  EXPECT_EQ(r.cellCount, 21);  // the base text of the 21st is still shown
  // Ruby text is cut to 31 bytes without splitting a character.
  MessageWindowRecord cut;
  renderer.AppendRuby(cut, "a", sjis(u8"あいうえおかきくけこさしすせそた"));
  EXPECT_EQ(std::string(cut.ruby[0].text), sjis(u8"あいうえおかきくけこさしすせそ"));
  // On a full page there is no base text, so no ruby either.
  MessageWindowRecord full;
  renderer.AppendText(full, Repeat(u8"x\r\n", 19) + Repeat(u8"あ", 30));
  renderer.AppendRuby(full, sjis(u8"字"), sjis(u8"じ"));
  EXPECT_EQ(full.rubyCount, 0);
}

TEST(LayoutTest, IconsAndChoiceRows) {
  MessageRenderer renderer;
  renderer.Icons().LoadFromText(sjis(u8"no,name,file\r\n0,星,star.bmp\r\n1,月,moon.bmp\r\n"));
  MessageWindowRecord r;
  renderer.AppendText(r, "a");
  renderer.AppendIcon(r, sjis(u8"月"));
  renderer.AppendIcon(r, "unknown");
  EXPECT_EQ(Lines(r), "a@@");
  EXPECT_EQ(r.cells[1].icon, 1);
  EXPECT_EQ(r.cells[2].icon, -1);  // still takes its space
  EXPECT_EQ(r.cells[2].x, 10 + 21);
  EXPECT_FLOAT_EQ(r.column, 2.5f);

  MessageWindowRecord area;
  renderer.AppendChoiceRow(area, sjis(u8"はい"));
  renderer.AppendChoiceRow(area, sjis(u8"いいえ"));
  EXPECT_EQ(area.choices[0].active, 1);
  EXPECT_EQ(area.choices[0].first, 0);
  EXPECT_EQ(area.choices[0].last, 1);
  EXPECT_EQ(area.choices[1].first, 3);
  EXPECT_EQ(area.choices[1].last, 5);
  EXPECT_EQ(std::string(area.choices[1].text), sjis(u8"いいえ"));
  EXPECT_EQ(LineOf(area, 3), 1);
}

TEST(LayoutTest, RevealAllSaysWhetherItRevealedAnything) {
  MessageRenderer renderer;
  MessageWindowRecord r;
  EXPECT_FALSE(MessageRenderer::RevealAll(r));
  renderer.AppendText(r, "ab");
  EXPECT_TRUE(MessageRenderer::RevealAll(r));  // a decide during the reveal completes the page
  EXPECT_EQ(r.cells[1].reveal, 10);
  EXPECT_EQ(r.revealed, 2);
  EXPECT_FALSE(MessageRenderer::RevealAll(r));  // the next decide advances
}
