// The window record's bytes, initial settings, clearing, the speaker, damaged records, WinNumber's text,
// speaker lines and the text log's line.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "platform/Sjis.h"
#include "script/message/MessageRenderer.h"
#include "script/message/MessageWindowRecord.h"
#include "script/message/SpeakerLine.h"
#include "script/message/WinNumber.h"

namespace {

// Joins four bytes, lowest first, so FB FF FF FF gives -5. Each byte becomes a uint32_t before its
// shift, since 0x80 or more shifted by 24 would not fit a signed int. at + 3 must lie inside the
// vector.
int32_t IntAt(const std::vector<uint8_t>& bytes, size_t at) {
  return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                 uint32_t(bytes[at + 3]) << 24);
}

// Neighbouring fields get different values, so that a swapped offset shows. Cells 0 to 2 are the
// three characters, cell 3 is the line break (\r\n makes one cell), and cells 4 and 5 are the base
// text of the ruby.
MessageWindowRecord SamplePage() {
  MessageRenderer renderer;
  MessageWindowRecord r;
  r.settings = InitialWindowSettings({10, 20, 30});
  renderer.AppendText(r, sjis(u8"今日は\r\n"));
  renderer.AppendRuby(r, sjis(u8"星空"), sjis(u8"ほしぞら"));
  renderer.AppendChoiceRow(r, "yes");
  SetSpeaker(r, sjis(u8"ユウ"));
  r.windowX = -5;
  r.windowY = 528;
  r.revealed = 2;
  r.cells[1].reveal = 7;
  return r;
}

}  // namespace

TEST(RecordTest, BytesAreTheFixedLayout) {
  MessageWindowRecord r = SamplePage();
  std::vector<uint8_t> bytes(kMessageWindowRecordSize);
  WriteMessageWindowRecord(r, bytes.data());
  EXPECT_EQ(std::memcmp(bytes.data(), sjis(u8"今").data(), 2), 0);
  EXPECT_EQ(IntAt(bytes, 4), kCellWide);  // kind
  EXPECT_EQ(IntAt(bytes, 8), 22);         // size
  // Cells are 36 bytes apart, so cell n starts at 36 * n; the break in cell 3 has its kind at 108
  // + 4.
  EXPECT_EQ(IntAt(bytes, 36 + 12), 21);   // second cell's x
  EXPECT_EQ(IntAt(bytes, 36 + 32), 7);    // its reveal step
  EXPECT_EQ(IntAt(bytes, 3 * 36 + 4), kCellBreak);
  // At 36 bytes a cell, 14400 is the end of 400 cells, used or not, so the offsets from here on do
  // not move with the length of the page.
  EXPECT_EQ(IntAt(bytes, 14400), r.cellCount);
  float column;
  std::memcpy(&column, &bytes[14404], 4);
  EXPECT_FLOAT_EQ(column, r.column);
  EXPECT_EQ(IntAt(bytes, 14408), 25);     // line 0's height
  EXPECT_EQ(IntAt(bytes, 14488), 3);      // and its break
  EXPECT_EQ(IntAt(bytes, 14568), 1);      // ruby 0 active
  EXPECT_EQ(IntAt(bytes, 14568 + 4), 4);  // its first cell
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[14568 + 12])), sjis(u8"ほしぞら"));
  EXPECT_EQ(IntAt(bytes, 15688), 1);
  EXPECT_EQ(IntAt(bytes, 15692), 1);  // choice row 0
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[15692 + 12])), "yes");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[21136])), sjis(u8"ユウ"));
  EXPECT_EQ(IntAt(bytes, 21200), 2);
  EXPECT_EQ(IntAt(bytes, 21204), -5);
  EXPECT_EQ(IntAt(bytes, 21208), 528);
  // The settings: hidden 1, fade 0, colours at 40 and 43, sizes 22 four times.
  const size_t s = 21212;
  EXPECT_EQ(IntAt(bytes, s + 32), 1);
  EXPECT_EQ(IntAt(bytes, s + 36), 0);
  // A colour takes three bytes: 40 to 42 hold the first and 43 to 45 the second, so byte 45 is the
  // second one's last component, 30.
  EXPECT_EQ(bytes[s + 40], 10);
  EXPECT_EQ(bytes[s + 45], 30);
  for (size_t at : {48, 52, 56, 60}) EXPECT_EQ(IntAt(bytes, s + at), 22);
  for (size_t at : {64, 68, 72, 76}) EXPECT_EQ(IntAt(bytes, s + at), 0);

  // Reading and writing again must give the same bytes, which also covers fields not checked one
  // by one above. Both buffers start zeroed, so bytes the writer leaves alone compare equal.
  MessageWindowRecord back;
  ReadMessageWindowRecord(bytes.data(), back);
  std::vector<uint8_t> again(kMessageWindowRecordSize);
  WriteMessageWindowRecord(back, again.data());
  EXPECT_EQ(again, bytes);
}

TEST(RecordTest, DamagedRecordsAreMadeSafe) {
  // With 0xFF everywhere an int reads as -1 and the strings contain no zero byte, so the reader
  // itself has to end them at their last index, 63 and 31.
  std::vector<uint8_t> bytes(kMessageWindowRecordSize, 0xFF);
  MessageWindowRecord r;
  ReadMessageWindowRecord(bytes.data(), r);
  EXPECT_EQ(r.rubyCount, 0);  // -1 read
  EXPECT_EQ(r.speaker[63], '\0');
  EXPECT_EQ(r.settings.frameFile[31], '\0');
  EXPECT_EQ(r.settings.fontSize, kMinFontSize);
  // The count read is -1: no cells in use.
  EXPECT_EQ(r.cellCount, 0);

  // Counts beyond the record, sizes out of range, and more than 20 lines.
  MessageWindowRecord page;
  MessageRenderer renderer;
  std::string lines;
  for (int i = 0; i < 19; ++i) lines += "x\r\n";
  renderer.AppendText(page, lines + "end");
  std::vector<uint8_t> raw(kMessageWindowRecordSize);
  WriteMessageWindowRecord(page, raw.data());
  auto put = [&](size_t at, int32_t v) { std::memcpy(&raw[at], &v, 4); };
  put(14400, 5000);
  put(15688, 99);
  put(8, 100000);
  put(4, 9);             // an unknown kind
  put(2 * 36 + 32, -3);  // a reveal step below 0
  put(21200, 777);
  // A 20th break where "end" begins: the page stops before it.
  put(size_t(2 * 19 + 0) * 36 + 4, kCellBreak);
  MessageWindowRecord loaded;
  ReadMessageWindowRecord(raw.data(), loaded);
  // The break put into cell 38 would open a 21st line, so only the 38 cells before it stay of the
  // 5000 claimed. The limit for revealed is this final count: 777 becomes 38.
  EXPECT_EQ(loaded.cellCount, 2 * 19);
  EXPECT_EQ(loaded.rubyCount, MessageWindowRecord::kMaxRuby);
  EXPECT_EQ(loaded.cells[0].size, kMaxFontSize);
  EXPECT_EQ(loaded.cells[0].kind, kCellDroppedBreak);
  EXPECT_EQ(loaded.cells[2].reveal, 0);
  EXPECT_EQ(loaded.revealed, loaded.cellCount);
  MessageRenderer::Layout(loaded);  // and laying it out stays inside the record
  EXPECT_EQ(loaded.cells[loaded.cellCount - 1].line, 18);
}

TEST(RecordTest, ClearKeepsPositionAndSettingsAndSpeakerIsCut) {
  MessageWindowRecord r = SamplePage();
  r.settings.originX = 60;
  ClearPage(r);
  EXPECT_EQ(r.cellCount, 0);
  EXPECT_EQ(r.rubyCount, 0);
  EXPECT_EQ(r.choices[0].active, 0);
  EXPECT_EQ(r.speaker[0], '\0');
  EXPECT_FLOAT_EQ(r.column, 0);
  EXPECT_EQ(r.windowX, -5);
  EXPECT_EQ(r.windowY, 528);
  EXPECT_EQ(r.settings.originX, 60);
  EXPECT_EQ(r.settings.colour, (TextColour{10, 20, 30}));

  // 63 bytes at most, never half a character: 31 two-byte characters and an 'a' make 63; one more is cut.
  std::string name = "a";
  for (int i = 0; i < 32; ++i) name += sjis(u8"名");
  SetSpeaker(r, name);
  EXPECT_EQ(std::strlen(r.speaker), 63u);
  // Without the 'a' the name has 64 bytes. Keeping 63 would split the 32nd character, so 31
  // characters, 62 bytes, remain.
  SetSpeaker(r, name.substr(1));
  EXPECT_EQ(std::strlen(r.speaker), 62u);
}

TEST(RecordTest, InitialSettings) {
  WindowSettings s = InitialWindowSettings({255, 255, 255});
  EXPECT_EQ(s.frameFile[0], '\0');
  EXPECT_EQ(s.hidden, 1);
  EXPECT_EQ(s.fadeStep, 0);
  EXPECT_EQ(s.colour, s.defaultColour);
  EXPECT_EQ(s.fontSize, 22);
  EXPECT_EQ(s.defaultFontSize2, 22);
  EXPECT_EQ(s.align, kAlignLeft);
  EXPECT_EQ(s.vertical, 0);
}

TEST(WinNumberTest, DigitsAndCommas) {
  struct Case {
    int32_t value;
    bool full, comma;
    std::u8string_view text;
  };
  // Commas are counted from the right without the sign, so -1234 gives one and 999 none. Full
  // widens the sign and the commas too. INT_MIN has no positive int32_t counterpart, so plain
  // negation cannot supply its digits.
  const Case cases[] = {
      {1234567, true, true, u8"１，２３４，５６７"},
      {1234567, false, false, u8"1234567"},
      {1234567, false, true, u8"1,234,567"},
      {1234567, true, false, u8"１２３４５６７"},
      {123456, false, true, u8"123,456"},
      {1000, false, true, u8"1,000"},
      {999, false, true, u8"999"},
      {0, true, true, u8"０"},
      {-1234, false, true, u8"-1,234"},
      {-5, true, false, u8"－５"},
      {INT_MIN, false, true, u8"-2,147,483,648"},
      {INT_MIN, false, false, u8"-2147483648"},
      {INT_MAX, true, true, u8"２，１４７，４８３，６４７"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatWinNumber(c.value, c.full, c.comma), sjis(c.text))
        << c.value << (c.full ? " Full" : "") << (c.comma ? " Comma" : "");
}

TEST(SpeakerLineTest, NameAndRestAndTheTextLogLine) {
  struct Case {
    std::u8string_view text;
    bool speaker;
    std::u8string_view name, rest;
  };
  // One line break right after the closing bracket belongs to neither name nor rest. Empty
  // brackets still make a speaker line, with an empty name.
  const Case cases[] = {
      {u8"【ユウ】\r\n「おはよう」", true, u8"ユウ", u8"「おはよう」"},
      {u8"【ユウ】「やあ」", true, u8"ユウ", u8"「やあ」"},
      {u8"【】\n", true, u8"", u8""},
      {u8"【名前", false, u8"", u8""},
      {u8"ただの文", false, u8"", u8""},
  };
  for (const Case& c : cases) {
    std::string text = sjis(c.text);
    std::string_view name, rest;
    ASSERT_EQ(SplitSpeakerLine(text, name, rest), c.speaker) << platform::SjisToUtf8(text);
    EXPECT_EQ(std::string(name), c.speaker ? sjis(c.name) : "");
    EXPECT_EQ(std::string(rest), c.speaker ? sjis(c.rest) : "");
  }
  // The trail byte of "ー" (0x81 0x5B) must not end the name early; "】" is 0x81 0x7A.
  std::string_view name, rest;
  // Both of these characters begin with 0x81, so a search that matched the first byte alone would
  // end the name after "ラ".
  std::string tricky = sjis(u8"【ラーメン】x");
  ASSERT_TRUE(SplitSpeakerLine(tricky, name, rest));
  EXPECT_EQ(std::string(name), sjis(u8"ラーメン"));

  MessageRenderer renderer;
  MessageWindowRecord r;
  renderer.AppendText(r, sjis(u8"今日は"));
  renderer.AppendRuby(r, sjis(u8"星空"), sjis(u8"ほしぞら"));
  // The log line is UTF-8 although the page holds Shift-JIS. Ruby follows its base in parentheses
  // and the line break becomes a space.
  renderer.AppendText(r, sjis(u8"。\r\nNice."));
  EXPECT_EQ(TextLogLine(r), "今日は星空(ほしぞら)。 Nice.");
  SetSpeaker(r, sjis(u8"ユウ"));
  EXPECT_EQ(TextLogLine(r), "ユウ: 今日は星空(ほしぞら)。 Nice.");
}
