// Screen definition files: line numbering, kept field values, limits, scrambling, the hit test and
// drawing an item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameErrorLog.h"
#include "game/DefinitionFile.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"

namespace {

const std::string kHeader = "title,1\r\nlabel,value,x,y,w,h,sx0,sy0,sx1,sy1,sx2,sy2,sx3,sy3\r\n";

// The limit counts the unused item 0 as well: a limit of 13 leaves room for items 1 to 12. The
// records start zeroed, so an item without a line can be told from a filled one.
std::vector<ItemRecord> Parse(const std::string& text, int limit, bool storeValue = false) {
  std::vector<ItemRecord> items(static_cast<size_t>(limit));
  ParseDefinitionText(text, items, limit, storeValue);
  return items;
}

}  // namespace

TEST(DefinitionFileTest, EachLineIsTheNextItemWithItsFourStates) {
  auto items = Parse(kHeader + "start,7,10,20,100,40,0,0,0,40,0,80,0,120\r\n", 13);
  const ItemRecord& item = items[1];
  // Place and size are copied into all four states and only the source differs. The sy fields 0,
  // 40, 80 and 120 give 40 * s.
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(item.states[s].x, 10);
    EXPECT_EQ(item.states[s].y, 20);
    EXPECT_EQ(item.states[s].width, 100);
    EXPECT_EQ(item.states[s].height, 40);
    EXPECT_EQ(item.states[s].sourceX, 0);
    EXPECT_EQ(item.states[s].sourceY, 40 * s);
  }
  EXPECT_EQ(item.value, 0) << "only the flow chart keeps field 1";
  EXPECT_EQ(Parse(kHeader + "node,7,1,1,1,1\r\n", 3, true)[1].value, 7);
  EXPECT_EQ(items[0].states[0].width, 0) << "item 0 is never filled";
  EXPECT_EQ(items[2].states[0].width, 0);
}

TEST(DefinitionFileTest, BlankLinesCountAndEmptyFieldsKeepThePreviousValue) {
  // Line 3 blank: item 1 empty. Item 3 leaves x, width and the state 3 source empty.
  auto items =
      Parse(kHeader + "\r\n" + "a,0,10,20,30,40,1,2,3,4,5,6,7,8\r\n" + "b,0,,99,,41,,,,,,,,\r\n" + "c,0,5\r\n", 13);
  // The blank line uses up number 1, so "a" is item 2, "b" item 3 and "c" item 4. Item 1 stays
  // zero because no earlier line has given a value to keep.
  EXPECT_EQ(items[1].states[0].width, 0);
  EXPECT_EQ(items[1].states[2].sourceX, 0);
  EXPECT_EQ(items[2].states[3].sourceY, 8);
  EXPECT_EQ(items[3].states[0].x, 10);
  EXPECT_EQ(items[3].states[0].y, 99);
  EXPECT_EQ(items[3].states[0].width, 30);
  EXPECT_EQ(items[3].states[0].height, 41);
  EXPECT_EQ(items[3].states[3].sourceX, 7);
  // A short line reads its missing fields as empty, so they keep their values too.
  EXPECT_EQ(items[4].states[0].x, 5);
  EXPECT_EQ(items[4].states[0].y, 99);
  // The 4 comes from "a" and has passed through "b", whose field is empty. Values are kept from
  // line to line, not just from the line directly above.
  EXPECT_EQ(items[4].states[1].sourceY, 4);
}

TEST(DefinitionFileTest, HeadersOnlyLimitsNumbersAndTheLastLine) {
  auto empty = Parse(kHeader, 5);
  for (const ItemRecord& item : empty) EXPECT_EQ(item.states[0].width, 0);
  EXPECT_EQ(Parse("only one line", 3)[1].states[0].x, 0);

  // Items from the limit on are ignored; a last line without CR LF still counts; text reads as 0.
  auto items = Parse(kHeader + "a,0,1\r\nb,0,2\r\nc,0,3", 4);
  EXPECT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].states[0].x, 3);
  // With limit 3 the last usable item is 2, which is "b"; "c" and "d" would be items 3 and 4 and
  // are dropped.
  items = Parse(kHeader + "a,0,1\r\nb,0,2\r\nc,0,3\r\nd,0,4\r\n", 3);
  EXPECT_EQ(items[2].states[0].x, 2);
  items = Parse(kHeader + "a,0,x12, 7,-3,+4\r\n", 2);
  // "x12" does not begin with a number and gives 0. The next fields show that a leading space and
  // either sign are accepted.
  EXPECT_EQ(items[1].states[0].x, 0);
  EXPECT_EQ(items[1].states[0].y, 7);
  EXPECT_EQ(items[1].states[0].width, -3);
  EXPECT_EQ(items[1].states[0].height, 4);
  // A limit beyond the array stays inside it.
  std::vector<ItemRecord> two(2);
  // The array's size of 2 wins over the limit of 50: "a" goes into item 1, and the other lines
  // have no record to go to.
  ParseDefinitionText(kHeader + "a,0,1\r\nb,0,2\r\nc,0,3\r\n", two, 50);
  EXPECT_EQ(two[1].states[0].x, 1);
}

TEST(DefinitionFileTest, ScrambledFileReadsAsThePlainOneAndAMissingFileLeavesZeros) {
  restest::TempDir dir;
  CGameErrorLog log;
  log.Setup(1, nullptr, "");
  log.observer = [](const std::string&) {};
  CGameErrorLog::SetCurrent(&log);
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  platform::SetCurrentBackend(&backend);

  std::string text = kHeader + "\x83\x5c,0,10,20,100,40,1,2,3,4,5,6,7,8\r\n" + "b,0,,30\r\n";  // ソ: trail byte '\'
  std::vector<uint8_t> scrambled(text.begin(), text.end());
  ScrambleBuffer(scrambled.data(), scrambled.size(), LibKeySetting());
  // Makes sure the scrambling changed the bytes; otherwise the comparison with the plain file
  // would prove nothing.
  ASSERT_NE(scrambled, std::vector<uint8_t>(text.begin(), text.end()));
  // The same scrambled bytes are stored under .lib and .LIB to show that the case of the extension
  // does not matter, while the .csv is read as it is.
  restest::WriteFile(
      dir / "sys.arc",
      restest::MakeArchive({{"plain.csv", restest::Bytes(text)}, {"screen.lib", scrambled}, {"other.LIB", scrambled}},
                           false, keys::kDefaultSystemKey));
  CFileSystem files;
  // The directory and the keys have to be set before OpenArchives, which uses them to find and
  // read sys.arc.
  files.SetBaseDirectory(dir.path());
  files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
  ASSERT_EQ(files.OpenArchives(), 1);
  CFileSystem::SetCurrent(&files);

  std::vector<ItemRecord> plain(5), lib(5), upper(5), missing(5);
  EXPECT_EQ(ReadDefinitionFile("plain.csv", plain, 5), 1);
  EXPECT_EQ(ReadDefinitionFile("screen.lib", lib, 5), 1);
  EXPECT_EQ(ReadDefinitionFile("other.LIB", upper, 5), 1);
  // A leftover value is planted so that the read of the absent file has something to clear. That
  // read also returns 1, so the return value does not reveal a missing file.
  missing[1].states[0].x = 99;
  EXPECT_EQ(ReadDefinitionFile("absent.lib", missing, 5), 1);
  EXPECT_EQ(plain[2].states[0].y, 30);
  EXPECT_EQ(plain[2].states[0].width, 100);
  EXPECT_EQ(std::memcmp(plain.data(), lib.data(), sizeof(ItemRecord) * 5), 0);
  EXPECT_EQ(std::memcmp(plain.data(), upper.data(), sizeof(ItemRecord) * 5), 0);
  EXPECT_EQ(missing[1].states[0].x, 0) << "zeroed before the read";

  // These global pointers refer to locals of this test, so they are cleared before the objects go
  // away and a later test cannot reach them.
  CFileSystem::SetCurrent(nullptr);
  platform::SetCurrentBackend(nullptr);
  CGameErrorLog::SetCurrent(nullptr);
}

TEST(DefinitionFileTest, HitTestIncludesBothEdges) {
  struct Case {
    int x, y, hit;
  };
  // The far edge counts as inside: 10 + 100 = 110 is a hit and 111 is not; 20 + 40 = 60 is a hit
  // and 61 is not. An area of 100 by 40 thus answers on 101 by 41 points.
  for (const Case& c : {Case{10, 20, 1}, Case{110, 20, 1}, Case{111, 20, 0}, Case{9, 20, 0}, Case{50, 60, 1},
                        Case{50, 61, 0}, Case{50, 19, 0}})
    EXPECT_EQ(HitTest(MousePoint{c.x, c.y}, 10, 20, 100, 40), c.hit) << c.x << "," << c.y;
  ItemRecord empty{};
  EXPECT_EQ(HitTest(MousePoint{0, 0}, empty), 1) << "an undefined item is hit at its corner";
  EXPECT_EQ(HitTest(MousePoint{1, 0}, empty), 0);
}

TEST(DefinitionFileTest, DrawItemBlendsTheStatesPictureToTheItemsPlace) {
  CDirectDrawSurface target, parts;
  ASSERT_EQ(target.Create(64, 64, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  ASSERT_EQ(parts.Create(32, 32, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  parts.FillRect(0, 0, 8, 8, 255, 0, 0);  // state 0: red
  parts.FillRect(0, 8, 8, 8, 0, 0, 255);  // state 1: blue, half transparent
  // The alpha plane is filled apart from the colours: 255 is opaque, and 128 over the blue square
  // makes state 1 about half transparent.
  parts.GetAlphaPlane().Fill(255);
  parts.GetAlphaPlane().FillRect(0, 8, 8, 8, 128);
  auto items = Parse(kHeader + "button,0,20,30,8,8,0,0,0,8,0,0,0,0\r\n", 2);
  EXPECT_EQ(DrawItem(target, parts, items[1], 0), 0);
  // Reads one 32-bit pixel at y * pitch + x * 4 and masks off the top byte, so only the colour is
  // compared.
  auto pixel = [&](int x, int y) {
    uint32_t v;
    std::memcpy(&v, target.Lock() + y * target.GetPitch() + x * 4, 4);
    target.Unlock();
    return v & 0xFFFFFF;
  };
  EXPECT_EQ(pixel(20, 30), 0xFF0000u);
  EXPECT_EQ(pixel(27, 37), 0xFF0000u);
  EXPECT_EQ(pixel(28, 30), 0u);
  // Right and bottom are exclusive: 20 + 8 = 28 and 30 + 8 = 38. The name before "::" is looked up
  // as a namespace, so the lambda called pixel does not hide it.
  EXPECT_EQ(target.GetDirtyRect(), (pixel::SurfaceRect{20, 30, 28, 38}));
  // Back to black, so the red of state 0 cannot mix into the next result. Blue 255 at alpha 128
  // over black gives about 128, and the bounds 100 and 140 leave room for rounding.
  target.FillRect(0, 0, 64, 64, 0, 0, 0);
  DrawItem(target, parts, items[1], 1);
  uint32_t blended = pixel(24, 34);
  EXPECT_EQ(blended & 0xFFFF00, 0u);
  EXPECT_GT(blended & 0xFF, 100u);
  EXPECT_LT(blended & 0xFF, 140u);
  // The states are 0 to 3, so 4 is refused with a nonzero result.
  EXPECT_EQ(DrawItem(target, parts, items[1], 4), 1);
}
