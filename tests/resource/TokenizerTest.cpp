// The table tokenizer and file name operations: Shift_JIS characters are never split by a separator.
#include <gtest/gtest.h>

#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/Tokenizer.h"

// A return of 1 means the field exists and holds text. An empty field and an index past the last
// one both give 0 and leave the output alone, so a caller can put a default there first. In
// "first,,third", field 1 is the empty text between the commas, so "keep" stays.
TEST(Tokenizer, GetFieldCountsEmptyFields) {
  std::string out = "keep";
  EXPECT_EQ(GetField("first,,third", out, ",", 0), 1);
  EXPECT_EQ(out, "first");
  out = "keep";
  EXPECT_EQ(GetField("first,,third", out, ",", 1), 0);
  EXPECT_EQ(out, "keep");
  EXPECT_EQ(GetField("first,,third", out, ",", 2), 1);
  EXPECT_EQ(out, "third");
  EXPECT_EQ(GetField("first,,third", out, ",", 3), 0);
  EXPECT_EQ(GetField("", out, ",", 0), 0);
  EXPECT_EQ(GetField(",x", out, ",", 0), 0);
  EXPECT_EQ(out, "third");
}

TEST(Tokenizer, TrailBytesNeverSeparate) {
  // ポ is 0x83 0x7C: its trail byte is '|'. 表 is 0x95 0x5C.
  std::string po = sjis(u8"ポ"), hyou = sjis(u8"表");
  std::string out;
  // The bytes are 83 7C 61 7C 62. A plain byte search would cut after 83. Stepping by whole
  // characters passes the 7C inside ポ and finds the separator at the fourth byte.
  EXPECT_EQ(GetField(po + "a|b", out, "|", 0), 1);
  EXPECT_EQ(out, po + "a");
  EXPECT_EQ(GetField(po + "a|b", out, "|", 1), 1);
  EXPECT_EQ(out, "b");
  // A two-byte separator (、) is compared whole and also splits.
  std::string ten = sjis(u8"、");
  EXPECT_EQ(GetField("x" + ten + hyou + ten + "z", out, ten, 1), 1);
  EXPECT_EQ(out, hyou);
  EXPECT_EQ(GetField("x" + ten + hyou + ten + "z", out, ten, 2), 1);
  EXPECT_EQ(out, "z");
  // The second byte of 、 (0x41, 'A') alone is not the separator "A".
  EXPECT_EQ(GetField("q" + ten + "r", out, "A", 1), 0);
}

// The return value tells that the field has text, not that it is a number: "abc" returns 1 with
// the value 0. Leading blanks and a sign are accepted, reading stops at the first other character,
// and a number too large for 32 bits ends at 2147483647.
TEST(Tokenizer, GetIntFieldUsesAtoiRules) {
  struct Case {
    const char* line;
    int expected;
  } cases[] = {{"a,42", 42}, {"a, -7x", -7}, {"a,+3", 3}, {"a,abc", 0}, {"a,99999999999", 2147483647}};
  for (const auto& c : cases) {
    int value = 123;
    EXPECT_EQ(GetIntField(c.line, value, ",", 1), 1) << c.line;
    EXPECT_EQ(value, c.expected) << c.line;
  }
  int value = 123;
  EXPECT_EQ(GetIntField("a,,5", value, ",", 1), 0);
  EXPECT_EQ(value, 123);
}

TEST(Tokenizer, ReadLineSkipsLineEndsWhole) {
  std::string text = "one\r\ntwo\nthree\r\r\nlast";
  std::string line;
  size_t pos = 0;
  std::vector<std::string> lines;
  while (pos < text.size()) {
    // The step covers the line end too, so positions run 0, 5, 9, 17. The bytes \r\r\n after
    // "three" count as two line ends, which gives the empty line. The last step is 4 + 2 and
    // passes the end of the text (23 against 21), so the loop must test with < and not with !=.
    pos += ReadLine(text, pos, line);
    lines.push_back(line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "last"}));
  // At the end without a line end, the line's length plus 2.
  EXPECT_EQ(ReadLine("last", 0, line), 6u);
  EXPECT_EQ(ReadLine("ab\r\n", 0, line), 4u);
  EXPECT_EQ(SkipLine("header\r\nrest"), 8u);
  // Unlike ReadLine, no 2 is added here when the line end is missing.
  EXPECT_EQ(SkipLine("no end"), 6u);
}

TEST(Tokenizer, ScanUntilCutsToTheOutputSize) {
  std::string hyou = sjis(u8"表");
  std::string out;
  // Room for 3 bytes: "ab" and a whole 表 would be 4, so the character is dropped, not split.
  EXPECT_EQ(ScanUntil("ab" + hyou + ",z", 0, out, 4, ",", nullptr), 5u);
  EXPECT_EQ(out, "ab");
  EXPECT_EQ(ScanUntil(hyou + "\n", 0, out, 2048, "\n", nullptr), 3u);
  EXPECT_EQ(out, hyou);
  std::string longLine(3000, 'x');
  ReadLine(longLine, 0, out);
  EXPECT_EQ(out.size(), 2047u);
}

TEST(FileNames, ExtensionsAndTitles) {
  std::string so = sjis(u8"ソ");  // trail byte 0x5C
  struct Case {
    std::string path, extension, title;
  } cases[] = {
      {"main.txt", "txt", "main.txt"},
      {"C:\\game\\sys\\system1.LIB", "LIB", "system1.LIB"},
      {"dir.x/file", "", "file"},
      {"a.b.c", "c", "a.b.c"},
      {so + ".bmp", "bmp", so + ".bmp"},
      {"folder\\" + so + "\\x.png", "png", "x.png"},
      {"noext", "", "noext"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetExtension(c.path), c.extension) << c.path;
    EXPECT_EQ(GetFileTitle(c.path), c.title) << c.path;
  }
  // The comparison ignores case and looks at the last extension alone, so "system4.lib.csv" counts
  // as csv.
  EXPECT_EQ(HasExtension("system4.Lib", "lib"), 1);
  EXPECT_EQ(HasExtension("system4.lib.csv", "lib"), 0);
  EXPECT_TRUE(IsPlainFileName(so + ".bmp"));
  for (std::string bad : {"", ".", "..", "../x", "a/b", "a\\b", "c:x", "a\nb"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(FileNames, SplitPathKeepsEmptyPartsAndNeverSplitsACharacter) {
  using Parts = std::vector<std::string>;
  std::string so = sjis(u8"ソ");  // trail byte 0x5C
  EXPECT_EQ(SplitPath(""), Parts{""});
  // Both slash kinds separate, and four separators give five parts, the empty ones at the start,
  // between the double slash and at the end included. The 0x5C inside ソ is not counted.
  EXPECT_EQ(SplitPath("\\a//" + so + "\\"), (Parts{"", "a", "", so, ""}));
  EXPECT_FALSE(HasSjisChar(so, "\\"));
  EXPECT_TRUE(HasSjisChar(so + "c:x", ":"));
}

TEST(Descramble, OnlyTheFirstKeyByteTakesPart) {
  std::string key = sjis(u8"鍵定義");
  std::vector<uint8_t> plain = {0, 1, 0x7F, 0xFF, 'a', 'b'};
  std::vector<uint8_t> bytes = plain;
  ScrambleBuffer(bytes.data(), bytes.size(), key);
  // The addition wraps in 8 bits: 0xFF + 0x8C is 0x18B, stored as 0x8B. Descrambling has to wrap
  // the same way to get 0xFF back.
  for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(bytes[i], static_cast<uint8_t>(plain[i] + 0x8C));
  DescrambleBuffer(bytes.data(), bytes.size(), key);
  EXPECT_EQ(bytes, plain);
  DescrambleBuffer(bytes.data(), bytes.size(), "");
  EXPECT_EQ(bytes, plain);
}
