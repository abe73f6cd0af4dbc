// The read-flag table: what counts as a page and a choice, the table built over an archive, kidoku.dat
// (round trip, scrambled names, damage, a game update), and the counters against the step loop after a
// label, a call and return, and a load.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "script/PageText.h"
#include "core/Settings.h"
#include "game/save/GameSettings.h"
#include "game/save/ReadFlagTable.h"
#include "platform/AtomicFile.h"
#include "resource/Archive.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"
#include "script/ScriptTestUtil.h"

namespace fs = std::filesystem;
using namespace scripttest;

namespace {

std::vector<uint8_t> Flags(std::initializer_list<int> values) {
  return std::vector<uint8_t>(values.begin(), values.end());
}

TEST(ReadFlagTableTest, PagesAndChoicesAreTheTagsTheStepLoopCounts) {
  const struct {
    std::string script;
    size_t pages;
    size_t choices;
  } cases[] = {
      {"A<KW>B<KW>\r\nC<KW>D<TW 500>", 4, 0},
      {"<kw><tw 5><TW><Tw,1>", 3, 0},           // any case; <Tw,1> names no TW command
      {"<KW ><TWx><TW2><KWait>", 0, 0},         // not page waits (the step loop runs none of them as one)
      {"// <KW>\r\n/* <KW>\r\n */<KW>", 1, 0},  // comments hold no tags
      {"<If (a>b), x><KW>", 1, 0},              // '>' inside parentheses does not end a tag
      {"<SltAdd a, b><sltadd c><SltAddX><SltRun>", 0, 2},
      {"<TW " + std::string(300, '1') + ">", 0, 0},  // a tag cut for length is never run
      {std::string("A<KW>\0<KW>", 10), 1, 0},        // a zero byte ends the script
      {"\x82<KW>", 0, 0},                            // the lead byte takes the '<' as its second byte
      {"no tags at all", 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> pages, choices;
    ReadFlagTable::IndexScript(c.script, pages, choices);
    EXPECT_EQ(pages.size(), c.pages) << c.script;
    EXPECT_EQ(choices.size(), c.choices) << c.script;
    std::vector<int32_t> tokenPages, tokenChoices;
    ReadFlagTable::IndexScriptByTokens(c.script, tokenPages, tokenChoices);
    EXPECT_EQ(pages, tokenPages) << "as the tokenizer finds them: " << c.script;
    EXPECT_EQ(choices, tokenChoices) << "as the tokenizer finds them: " << c.script;
  }
  std::vector<int32_t> pages, choices;
  ReadFlagTable::IndexScript("A<KW>BB<KW>", pages, choices);
  EXPECT_EQ(pages, (std::vector<int32_t>{5, 11})) << "a page ends at the byte after its tag";
}

TEST(ReadFlagTableTest, BuildTableOverTheScriptArchive) {
  TempDir dir;
  auto entry = [](const char* name, std::string text) {
    return ArchiveSource{name, std::vector<uint8_t>(text.begin(), text.end())};
  };
  std::string bytes;
  ASSERT_TRUE(BuildArchive(
      {entry("main.txt", "A<KW>B<KW>"), entry("ver.txt", "<KW>"), entry("data.csv", "<KW>"),
       entry("noext", "<SltAdd a>"), entry("quiet.txt", "<Mov a, 1>"), entry("Two.TXT", "<TW 1><TW 2><TW 3>")},
      1, keys::kDefaultArchiveKey, bytes));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "msg.arc", bytes));
  CArchive archive;
  archive.SetKey(keys::kDefaultArchiveKey);
  ASSERT_TRUE(archive.Open(dir / "msg.arc"));
  ReadFlagTable table;
  table.BuildTable(archive);
  ASSERT_EQ(table.Entries().size(), 3u);
  const auto& e = table.Entries();
  EXPECT_EQ(e[0].name, "main.txt");
  EXPECT_EQ(e[1].name, "noext");
  EXPECT_EQ(e[2].name, "Two.TXT");
  EXPECT_EQ(e[0].pageFlags, Flags({0, 0}));
  EXPECT_EQ(e[1].choiceFlags, Flags({0}));
  EXPECT_EQ(e[2].firstPage, 2);
  EXPECT_EQ(table.FindEntry("two.txt"), 2);
  EXPECT_EQ(table.FindEntry("quiet.txt"), ReadFlagTable::kNone);
}

// A table over two scripts, and the folder its file goes to.
struct FlagWorld {
  FlagWorld() {
    table.SetWriteDirectory(dir.path());
    table.SetKeyByte(ReadFlagKeyByte());
    table.AddScript("main.txt", "A<KW>B<KW>C<KW><SltAdd x><SltAdd y>");
    table.AddScript("side.txt", "<TW 1>");
  }
  QuietLogs logs;
  TempDir dir;
  ReadFlagTable table;
};

TEST(ReadFlagTableTest, FileRoundTripWithScrambledNames) {
  FlagWorld w;
  w.table.SetPosition("main.txt", 0);
  w.table.MarkPageRead();
  w.table.NextPage();
  w.table.NextPage();
  w.table.MarkPageRead();
  w.table.MarkChoiceChosen(1);
  w.table.MarkChoiceChosen(7);  // beyond the choices: nothing
  ASSERT_TRUE(w.table.SaveFile());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(w.table.FilePath(), bytes));
  // 0, 2 entries; main: 3 pages, 2 choices, firstPage 0, name; side: 1 page, no choice, firstPage 3.
  ASSERT_EQ(bytes.size(), 8u + (4 + 3 + 4 + 2 + 4 + 32) + (4 + 1 + 4 + 0 + 4 + 32));
  EXPECT_EQ(bytes.substr(12, 3), std::string("\x01\x00\x01", 3));
  const uint8_t key = static_cast<uint8_t>(keys::kDefaultReadFlagKey[0]);
  EXPECT_EQ(static_cast<uint8_t>(bytes[8 + 4 + 3 + 4 + 2 + 4]), static_cast<uint8_t>('m' + key));
  EXPECT_EQ(bytes.find("main.txt"), std::string::npos) << "the names are scrambled";

  FlagWorld back;
  back.table.SetWriteDirectory(w.dir.path());
  ASSERT_EQ(back.table.Load(), ReadFlagTable::LoadResult::kLoaded);
  EXPECT_EQ(back.table.Entries()[0].pageFlags, Flags({1, 0, 1}));
  EXPECT_EQ(back.table.Entries()[0].choiceFlags, Flags({0, 1}));
  EXPECT_EQ(back.table.Serialize(), bytes);
}

TEST(ReadFlagTableTest, ANameByteTheKeyTurnsIntoZeroEndsTheName) {
  ReadFlagTable table;
  table.SetKeyByte(0x10);
  table.AddScript(std::string("ab\xF0"
                              "cd.txt"),
                  "<KW>");  // 0xF0 + 0x10 wraps to 0
  std::vector<ReadFlagEntry> entries;
  ASSERT_TRUE(table.Parse(table.Serialize(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "ab");
}

TEST(ReadFlagTableTest, TheKeyIsASetting) {
  AppSettings().Set(keys::kReadFlagKeySetting, "Zq");
  EXPECT_EQ(ReadFlagKeyByte(), 'Z');
  AppSettings().Set(keys::kReadFlagKeySetting, "");
  EXPECT_EQ(ReadFlagKeyByte(), 0);
  AppSettings().Clear();
  EXPECT_EQ(ReadFlagKeyByte(), static_cast<uint8_t>(keys::kDefaultReadFlagKey[0]));
}

TEST(ReadFlagTableTest, AfterAGameUpdateFlagsStayOnlyWhereTheCountsStillMatch) {
  FlagWorld old;
  old.table.AddScript("gone.txt", "<KW><KW>");
  for (const char* script : {"main.txt", "side.txt", "gone.txt"}) {
    old.table.SetPosition(script, 0);
    old.table.MarkPageRead();
    old.table.MarkChoiceChosen(0);
  }
  ASSERT_TRUE(old.table.SaveFile());

  // Today's archive: main.txt has a page more, side.txt is unchanged, gone.txt is no longer there, new.txt
  // is new.
  ReadFlagTable today;
  today.SetWriteDirectory(old.dir.path());
  today.SetKeyByte(ReadFlagKeyByte());
  today.AddScript("main.txt", "A<KW>B<KW>C<KW>D<KW><SltAdd x><SltAdd y>");
  today.AddScript("SIDE.TXT", "<TW 1>");
  today.AddScript("new.txt", "<KW>");
  ASSERT_EQ(today.Load(), ReadFlagTable::LoadResult::kLoaded);
  ASSERT_EQ(today.Entries().size(), 4u);
  EXPECT_EQ(today.Entries()[0].pageFlags, Flags({0, 0, 0, 0})) << "the pages moved: read nothing";
  EXPECT_EQ(today.Entries()[0].choiceFlags, Flags({0, 0}));
  EXPECT_EQ(today.Entries()[1].pageFlags, Flags({1}));
  EXPECT_EQ(today.Entries()[2].name, "new.txt");
  // The script that is gone keeps its flags and is written back, but is never current.
  EXPECT_EQ(today.Entries()[3].name, "gone.txt");
  EXPECT_EQ(today.Entries()[3].pageFlags, Flags({1, 0}));
  today.SetPosition("side.txt", 0);
  EXPECT_EQ(today.IsPageRead(), 1);
  today.SetPosition("gone.txt", 0);
  EXPECT_EQ(today.Current(), ReadFlagTable::kNone) << "no entry: none, not the script before";
  EXPECT_EQ(today.IsPageRead(), 0);
  today.MarkPageRead();
  EXPECT_EQ(today.Entries()[1].pageFlags, Flags({1}));
}

TEST(ReadFlagTableTest, DamagedFilesLeaveTheBuiltTableAndAreSetAside) {
  FlagWorld good;
  good.table.SetPosition("main.txt", 0);
  good.table.MarkPageRead();
  const std::string bytes = good.table.Serialize();
  std::string hugePages = bytes;
  hugePages[8 + 3] = '\x40';  // main's page count ~ 2^30
  std::string negativeChoices = bytes;
  negativeChoices[8 + 4 + 3 + 3] = '\x80';
  std::string manyEntries = bytes;
  manyEntries[4 + 2] = '\x01';  // 65538 entries in 100 bytes
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the second entry", bytes.substr(0, bytes.size() - 5)},
      {"a byte behind the last entry", bytes + '\0'},
      {"a page count beyond the file", hugePages},
      {"a negative choice count", negativeChoices},
      {"more entries than bytes", manyEntries},
  };
  for (const auto& c : cases) {
    FlagWorld w;
    fs::create_directories(w.dir / "sys");
    ASSERT_TRUE(platform::WriteFileAtomic(w.table.FilePath(), c.bytes));
    EXPECT_EQ(w.table.Load(), ReadFlagTable::LoadResult::kDamaged) << c.what;
    EXPECT_EQ(w.table.Entries().size(), 2u) << c.what;
    EXPECT_EQ(w.table.Entries()[0].pageFlags, Flags({0, 0, 0})) << c.what;
    EXPECT_TRUE(fs::exists(w.dir / "sys" / "kidoku.dat.bad")) << c.what;
    EXPECT_TRUE(w.logs.Logged("kidoku.dat")) << c.what;
  }
  FlagWorld missing;
  EXPECT_EQ(missing.table.Load(), ReadFlagTable::LoadResult::kMissing);
  EXPECT_TRUE(missing.logs.errors.empty());
}

TEST(ReadFlagTableTest, ReadTextNotToldApartCountsEveryPageAsRead) {
  FlagWorld w;
  GameSettings settings;
  w.table.SetSettings(&settings);
  w.table.SetPosition("main.txt", 0);
  EXPECT_EQ(w.table.IsPageRead(), 0);
  EXPECT_TRUE(w.table.TellsReadTextApart());
  settings.EditRecord().tellReadTextApart = 0;
  EXPECT_EQ(w.table.IsPageRead(), 1);
  EXPECT_FALSE(w.table.TellsReadTextApart());
}

// ---- the counters against the step loop

// A game-main task over scripts, with a read-flag table built from the same archive.
struct StoryWorld {
  explicit StoryWorld(std::initializer_list<World::Scripts::value_type> scripts) : world(scripts) {
    table.SetWriteDirectory(saves.path());
    table.BuildTable(*Files().Slot(kKindScript));
    world.game.SetReadFlags(&table);
    world.game.SetMessageWindows(&pageText);
  }
  const std::vector<uint8_t>& PagesOf(const char* script) {
    return table.Entries()[size_t(table.FindEntry(script))].pageFlags;
  }
  CPageText pageText;
  TempDir saves;
  World world;
  ReadFlagTable table;
};

TEST(ReadFlagTableTest, AfterAJumpToALabelThePageShownIsMarked) {
  StoryWorld s({{"main.txt", "<Jump mid>\r\nA<KW>\r\nB<KW>\r\n[mid]\r\nC<KW>\r\nD<KW>\r\n"}});
  s.world.Start();
  s.world.RunToEnd();
  EXPECT_EQ(s.pageText.RenderedPage(0), "C\r\nD");
  EXPECT_EQ(s.PagesOf("main.txt"), Flags({0, 0, 1, 1}));
}

TEST(ReadFlagTableTest, AfterACallAndItsReturnThePagesAreTheRightOnes) {
  // A tag that ends the file is never run: each script ends with a line break.
  StoryWorld s({{"main.txt", "A<KW><JumpR other.txt, sub>B<KW><Jump last>C<KW>[last]D<KW>\r\n"},
                {"other.txt", "W<KW>[sub]X<KW>Y<KW><Return>\r\n"}});
  s.world.Start();
  s.world.RunToEnd();
  EXPECT_EQ(s.PagesOf("main.txt"), Flags({1, 1, 0, 1}));
  EXPECT_EQ(s.PagesOf("other.txt"), Flags({0, 1, 1}));
}

TEST(ReadFlagTableTest, AtALoadTheCounterIsTheStepLoops) {
  StoryWorld s({{"main.txt", "A<KW>B<KW>C<KW>\r\n"}});
  s.world.Start();
  s.world.Frame();
  s.world.game.Decide(0);
  s.world.Frame(2);
  // At the click wait of the second page: the counter points at the third.
  ASSERT_EQ(s.pageText.RenderedPage(0), "AB");
  ASSERT_EQ(s.table.PageCounter(), 2);
  // A save loaded here tells the table the script and the read position.
  s.table.SetPosition("main.txt", s.world.game.State().position);
  EXPECT_EQ(s.table.PageCounter(), 2);
  EXPECT_EQ(s.table.IsPageRead(), 0) << "the page after the one shown is unread";
}

TEST(ReadFlagTableTest, ChoicesCountFromTheJumpPosition) {
  FlagWorld w;
  // main.txt: three pages, then two SltAdd tags ending at 26 and 36.
  w.table.SetPosition("main.txt", 26);
  EXPECT_EQ(w.table.ChoiceCounter(), 1);
  EXPECT_EQ(w.table.PageCounter(), 3);
  w.table.MarkChoiceChosen(1);
  EXPECT_EQ(w.table.IsChoiceChosen(), 1);
  w.table.NextChoice();
  EXPECT_EQ(w.table.IsChoiceChosen(), 0) << "past the last choice";
}

}  // namespace
