// Save files: the layout's records and sizes, whole saves round trip byte for byte, damaged files of each
// kind refused with the running game unchanged, variables taken by name, and the header readers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "game/save/SaveFile.h"
#include "game/save/SaveFiles.h"
#include "script/GameShell.h"
#include "script/SceneFamily.h"
#include "script/ScriptTestUtil.h"
#include "script/choice/ChoiceFamily.h"
#include "script/image/ImageFamily.h"
#include "script/message/WindowFamily.h"
#include "script/movie/MovieFamily.h"
#include "script/sound/SoundFamily.h"
#include "script/zoom/ZoomFamily.h"

using scripttest::S;
using scripttest::World;

namespace {

namespace fs = std::filesystem;

// Checks the save format at two levels: records serialized and parsed in memory, and whole saves
// written and loaded by CSaveFiles around a small running story. Most of the latter start from
// SaveWorld, which stops at the first page; a test then changes the game or the file and loads.
// Le32 and Put32 read and patch little-endian words at fixed offsets, without a bounds check of
// their own. To show that a refused load changed nothing, the running game is serialized before
// and after and the two strings are compared.
uint32_t Le32(std::string_view b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
         uint32_t(uint8_t(b[at + 3])) << 24;
}
// Overwrites four bytes in place, lowest first, and never grows the string, so at + 4 must lie
// within it. 1001 is 0x3E9 and becomes E9 03 00 00.
void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = static_cast<char>(v >> (8 * i));
}

// Where two files differ first (-1 when they are the same), so a failure shows a place and not the bytes.
long FirstDifference(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return long(i);
  // When one string is the start of the other, they differ where the shorter one ends: sizes 10
  // and 12 give 10.
  return a.size() == b.size() ? -1 : long(n);
}

// Offset of the image count. The entries of 1196 bytes start four bytes later, and the sections
// behind them move with their number, so tests work those offsets out from here.
constexpr size_t kImagesAt = 130208;
// The date follows the thumbnail of 128 x 96 pixels at 3 bytes each, which is 36864 bytes. It
// takes 36 bytes itself, so the preview text starts at 36900.
constexpr size_t kDateAt = 36864;

// The variable a tells the pages apart: 7 on the first, 9 from the second on. The 3 image objects
// and 2 zoom windows made here return as fixed counts in the size and offset sums of the tests, so
// a change here has to be made there too.
const char* kScript =
    "<SceneSet Chapter one><Mov a, 7><Mov s, hello><ImageCreate 3><ImagePos 1, 120, 45><ImageVisible 1, ON>"
    "<ZoomCreate 2>First page of the story.<KW>\r\n"
    "<WinClear><Mov a, 9>Second page.<KW>\r\n"
    "<WinClear>Third page.<KW>\r\n";

// A game stopped at its first page, with a save folder.
struct SaveWorld {
  // Three frames bring the story to the click wait of its first page, the state the tests expect
  // to start from.
  SaveWorld() : world({{"main.txt", S(kScript)}, {"other.txt", S("Other.<KW>\r\n")}}), files(world.game) {
    files.SetWriteDirectory(dir.path());
    world.Start();
    world.Frame(3);
  }
  // The running game as the bytes a save of it would hold (the date is the clock's and does not move
  // between frames that are not run).
  std::string Snapshot() {
    auto c = std::make_unique<SaveFileContents>();
    files.Capture(*c);
    return SerializeSaveFile(*c);
  }
  // Clicks until the story is on its next page (the first click may only finish revealing this one).
  void NextPage() {
    // The read position stands for the page. The loop gives up after five clicks without reporting
    // it, so a test that depends on the move has to check it, as with the value of a.
    const int32_t from = world.game.State().position;
    for (int i = 0; i < 5 && world.game.State().position == from; ++i) {
      world.game.Decide(0);
      world.Frame(5);
    }
  }
  std::string File(const std::string& name) { return scripttest::ReadText(dir.path() / "save" / name); }
  // The ASSERT leaves only this helper, not the calling test. The folder is made first because a
  // test may put a file there before the game has saved anything.
  void Put(const std::string& name, const std::string& bytes) {
    fs::create_directories(dir.path() / "save");
    ASSERT_TRUE(platform::WriteFileAtomic(dir.path() / "save" / name, bytes));
  }

  // Declared before files, which is built on world.game and so must be constructed after it and
  // destroyed before it.
  World world;
  testsupport::TempDir dir;
  CSaveFiles files;
};

TEST(SaveFileLayout, RecordsHaveTheirSizesAndTheImageEntryItsFieldOrder) {
  auto c = std::make_unique<SaveFileContents>();
  // A save without a script name is refused on load, so the record gets a name of one letter.
  c->header.script[0] = 'm';
  SaveImageEntry e;
  std::strcpy(e.record.fileName, "bg01.png");
  std::strcpy(e.secondName, "second");
  e.record.scale = 150;
  e.record.display.partsX = 17;
  e.record.visible = 1;
  e.objectWord = 0x11223344;
  e.record.drawMode = 2;
  e.record.x = -5;
  e.record.y = 6;
  e.record.rotation.speed = 1.5;
  e.record.rotation.pivotY = 99;
  e.record.scroll.on = 1;
  e.record.scroll.speedY = -2.25;
  e.record.eyeActive = 1;
  std::strcpy(e.record.eyeFile, "eye.csv");
  e.record.eyeY = 33;
  c->images.push_back(e);
  c->zooms.resize(2);
  c->ints.resize(3);
  c->strings.resize(2);
  const std::string bytes = SerializeSaveFile(*c);
  // The variable parts add 1196 + 656 + 2432 + 144 + 584 = 5012 bytes, 135648 in all. The 38
  // channels are counted although the test adds none, as their number is fixed.
  ASSERT_EQ(bytes.size(), 130636u + 1196 + 2 * 328 + 64 * 38 + 3 * 48 + 2 * 292);
  EXPECT_EQ(Le32(bytes, kImagesAt), 1u);
  const size_t at = kImagesAt + 4;
  // Nine characters take in the zero after the name; the explicit length keeps that zero in the
  // expected string too.
  EXPECT_EQ(bytes.substr(at, 9), std::string("bg01.png\0", 9));
  EXPECT_EQ(bytes.substr(at + 260, 6), "second");
  EXPECT_EQ(Le32(bytes, at + 520), 150u);
  EXPECT_EQ(Le32(bytes, at + 524 + 276), 17u);  // partsX, the display block's last but one word
  EXPECT_EQ(Le32(bytes, at + 812), 1u);         // visible
  EXPECT_EQ(Le32(bytes, at + 816), 0x11223344u);
  EXPECT_EQ(Le32(bytes, at + 820), 2u);
  // Le32 gives an unsigned value, so the cast is needed to get the sign back: -5 is stored as
  // 0xFFFFFFFB.
  EXPECT_EQ(int32_t(Le32(bytes, at + 824)), -5);
  double speed;
  // Copied as bytes because the offset need not be aligned for a double. Rotation starts at 836 in
  // the entry, so its speed lies at 844, the place the NaN case of the damage test patches.
  std::memcpy(&speed, bytes.data() + at + 836 + 8, 8);  // rotation: mode, 4 unused bytes, speed
  EXPECT_EQ(speed, 1.5);
  EXPECT_EQ(Le32(bytes, at + 836 + 44), 99u);
  EXPECT_EQ(Le32(bytes, at + 884), 1u);
  double speedY;
  std::memcpy(&speedY, bytes.data() + at + 884 + 32, 8);
  EXPECT_EQ(speedY, -2.25);
  EXPECT_EQ(Le32(bytes, at + 924), 1u);
  EXPECT_EQ(bytes.substr(at + 928, 7), "eye.csv");
  // The last word of the entry, at 1192. If a field before it changed its size, this check or the
  // zoom count after it would fail.
  EXPECT_EQ(Le32(bytes, at + 1196 - 4), 33u);
  EXPECT_EQ(Le32(bytes, at + 1196), 2u) << "the zoom count follows the entry";
  EXPECT_EQ(Le32(bytes, at + 1196 + 4 + 2 * 328), 38u) << "then the 38 channels";

  // Serializing the parsed record again shows up a field that is written but not read back, or
  // read from the wrong place.
  auto back = std::make_unique<SaveFileContents>();
  ASSERT_EQ(ParseSaveFile(bytes, *back), SaveParse::kOk);
  EXPECT_EQ(FirstDifference(SerializeSaveFile(*back), bytes), -1);
  EXPECT_EQ(back->images[0].objectWord, 0x11223344);
  EXPECT_EQ(back->images[0].record.scroll.speedY, -2.25);
}

TEST(SaveFileLayout, PreviewStopsBeforeACharacterThatDoesNotFitAndTurnsBreaksIntoCrLf) {
  MessageWindowRecord record;
  int n = 0;
  // A gives one byte, the break two and the icon none, so the wide characters start at byte 3. The
  // loop below offers 200 of them, and 198 fit: 3 + 396 = 399, which leaves byte 399 for the
  // closing zero.
  record.cells[n].ch[0] = 'A';
  record.cells[n++].kind = kCellNarrow;
  record.cells[n++].kind = kCellBreak;
  record.cells[n++].kind = kCellIcon;
  // 198 two-byte characters bring the text to 399 bytes; the one after them does not fit.
  while (n < 203) {
    // Three bytes are the two of the character and the literal's closing zero.
    std::memcpy(record.cells[n].ch, "\x82\xA0", 3);
    record.cells[n++].kind = kCellWide;
  }
  record.cellCount = n;
  char preview[kSavePreviewBytes];
  MakeSavePreview(record, preview);
  const std::string text(preview, strnlen(preview, sizeof preview));
  EXPECT_EQ(text.substr(0, 3), "A\r\n");
  EXPECT_EQ(text.size(), 3u + 2 * 198);
  EXPECT_EQ(preview[399], 0);
  // One narrow character more before them: 398 + 1 fits exactly, the next wide one not.
  record.cells[2].kind = kCellNarrow;
  std::strcpy(record.cells[2].ch, "b");
  MakeSavePreview(record, preview);
  // Four bytes and 197 wide characters make 398. One more would fill bytes 398 and 399 and leave
  // no room for the closing zero, so the text ends one byte short of the most it could hold.
  EXPECT_EQ(strnlen(preview, sizeof preview), 4u + 2 * 197);
}

TEST(SaveFileLayout, MovieNamesLoseTheirFolders) {
  // The name starts after the last slash, backslash or drive colon, whichever system the path was
  // written for. What remains may not be a folder step: movie/.. gives an empty name, not two
  // dots.
  EXPECT_EQ(MovieBaseName("op.mpg"), "op.mpg");
  EXPECT_EQ(MovieBaseName("..\\..\\etc\\op.mpg"), "op.mpg");
  EXPECT_EQ(MovieBaseName("/tmp/x/op.mpg"), "op.mpg");
  EXPECT_EQ(MovieBaseName("c:op.mpg"), "op.mpg");
  EXPECT_EQ(MovieBaseName("movie/.."), "");
  EXPECT_EQ(MovieBaseName(""), "");
}

TEST(SaveFiles, SaveLoadAndSaveAgainGiveTheSameBytes) {
  SaveWorld w;
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));
  const std::string first = w.File("save1.sav");
  ASSERT_EQ(first.size(), SaveFileSize(3, 2, 38, w.world.vars.Ints().size(), w.world.vars.Strings().size()));
  // The offsets follow from the header: the preview at 36900 has 400 bytes, so the script name
  // starts at 37300, and its 32 bytes put the scene title at 37332.
  EXPECT_EQ(std::string(first.data() + 37300, 8), "main.txt");
  EXPECT_EQ(std::string(first.data() + 37332, 11), "Chapter one");
  EXPECT_EQ(std::string(first.data() + 36900, 9), "First pag");

  // The story goes on and changes; the load brings the first page back.
  w.NextPage();
  // Makes sure the game has really moved on; otherwise the 7 after the load would prove nothing.
  ASSERT_EQ(w.world.Int("a"), 9);
  ASSERT_TRUE(w.files.LoadSaveFile("save1.sav")) << w.files.LastError();
  EXPECT_EQ(w.world.Int("a"), 7);
  EXPECT_EQ(w.world.Str("s"), "hello");
  EXPECT_EQ(w.world.game.State().clickWait, 1);
  EXPECT_EQ(w.world.game.Get<CImageFamily>().Objects().Count(), 3);
  EXPECT_EQ(w.world.game.Get<CZoomFamily>().Windows().Count(), 2);
  ASSERT_TRUE(w.files.WriteSaveFile("save2.sav"));
  // The comparison spans the whole file, date and thumbnail included, so whatever the load failed
  // to restore and the save holds shows up as an offset.
  EXPECT_EQ(FirstDifference(w.File("save2.sav"), first), -1);

  // And the story goes on from there as it did.
  w.NextPage();
  EXPECT_EQ(w.world.Int("a"), 9);
}

TEST(SaveFiles, DamagedFilesAreRefusedAndTheRunningGameStaysAsItWas) {
  SaveWorld w;
  ASSERT_TRUE(w.files.WriteSaveFile("good.sav"));
  const std::string good = w.File("good.sav");
  // The game moves off the saved page before the bad loads. A load that applied part of its file
  // before refusing it would then change the snapshot.
  w.NextPage();
  const std::string before = w.Snapshot();
  // With 3 images and 2 zoom windows the zoom count lies at 130208 + 4 + 3588 = 133800 and the
  // channel count at 133800 + 4 + 656 = 134460.
  const size_t zoomCountAt = kImagesAt + 4 + 3 * 1196;
  const size_t channelCountAt = zoomCountAt + 4 + 2 * 328;
  const size_t firstStackAt = kImagesAt + 4 + 832;
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  // Each case breaks one thing in an intact file: its length, a count, an index, a number's range
  // or the script it names. The last one finds the integer count from the end, 348 + 384 + 584 + 8
  // = 1324 bytes back, and so relies on a table of 8 integers and 2 strings.
  const Case cases[] = {
      {"one byte short", [](std::string& b) { b.pop_back(); }},
      {"one byte long", [](std::string& b) { b.push_back(0); }},
      {"cut in the header", [](std::string& b) { b.resize(1000); }},
      {"empty", [](std::string& b) { b.clear(); }},
      {"1001 image objects", [](std::string& b) { Put32(b, kImagesAt, 1001); }},
      {"negative image count", [](std::string& b) { Put32(b, kImagesAt, uint32_t(-1)); }},
      {"an image count the bytes do not hold", [](std::string& b) { Put32(b, kImagesAt, 4); }},
      {"33 zoom windows", [zoomCountAt](std::string& b) { Put32(b, zoomCountAt, 33); }},
      {"37 channels", [channelCountAt](std::string& b) { Put32(b, channelCountAt, 37); }},
      {"call stack 101 deep", [](std::string& b) { Put32(b, 37412, 101); }},
      {"call stack negative", [](std::string& b) { Put32(b, 37412, uint32_t(-1)); }},
      {"active window 3", [](std::string& b) { Put32(b, 45036, 3); }},
      {"401 cells", [](std::string& b) { Put32(b, 45040 + 14400, 401); }},
      {"choice cursor 5", [](std::string& b) { Put32(b, 41016 + 4, 5); }},
      {"negative read position", [](std::string& b) { Put32(b, 37400, uint32_t(-4)); }},
      {"read position past the script", [](std::string& b) { Put32(b, 37400, 100000); }},
      {"stacking not a permutation", [firstStackAt](std::string& b) { Put32(b, firstStackAt, 2); }},
      {"NaN rotation speed",
       [](std::string& b) {
         // Comparisons with NaN are false, so a range check that only asks whether a value is too
         // small or too large would let it through.
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(b.data() + kImagesAt + 4 + 844, &nan, 8);
       }},
      {"no script name", [](std::string& b) { std::memset(b.data() + 37300, 0, 32); }},
      {"a script that does not exist", [](std::string& b) { std::memcpy(b.data() + 37300, "gone.txt", 9); }},
      {"variable count larger than the file",
       [](std::string& b) { Put32(b, b.size() - 348 - 8 * 48 - 2 * 292 - 8, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Damage goes into a new copy each time, so one case cannot hide behind the one before it.
    std::string bad = good;
    c.damage(bad);
    w.Put("bad.sav", bad);
    EXPECT_FALSE(w.files.LoadSaveFile("bad.sav"));
    EXPECT_NE(w.files.LastError().find("bad.sav"), std::string::npos) << w.files.LastError();
    EXPECT_EQ(FirstDifference(w.Snapshot(), before), -1) << "the game is as it was";
  }
  EXPECT_FALSE(w.files.LoadSaveFile("missing.sav"));
  // The file this path would lead to does not matter: a name that steps out of the save folder is
  // refused.
  EXPECT_FALSE(w.files.LoadSaveFile("../good.sav"));
  EXPECT_EQ(FirstDifference(w.Snapshot(), before), -1);
  EXPECT_TRUE(w.files.LoadSaveFile("good.sav")) << "the sound file still loads";
}

TEST(SaveFiles, VariablesAreTakenByNameAndClampedAndGlobalsAreLeftToTheOptionFile) {
  SaveWorld w;
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));
  auto c = std::make_unique<SaveFileContents>();
  ASSERT_EQ(ParseSaveFile(w.File("save1.sav"), *c), SaveParse::kOk);
  // An older game: its table in another order, one variable gone, one unknown, one out of today's range.
  std::reverse(c->ints.begin(), c->ints.end());
  // Both changed values differ from what the running game should end with: 500 lies above the
  // upper bound of small, and 77 must not replace the global's 5.
  for (IntVariable& v : c->ints) {
    const std::string_view name = VariableStore::NameOf(v.name);
    if (name == "small") v.value = 500;
    if (name == "g_scene_no") v.value = 77;
  }
  c->ints.erase(std::remove_if(c->ints.begin(), c->ints.end(),
                               [](const IntVariable& v) { return VariableStore::NameOf(v.name) == "b"; }),
                c->ints.end());
  // Zeroed first, because the copy below brings only the four letters and no closing zero.
  IntVariable unknown{};
  std::memcpy(unknown.name, "gone", 4);
  unknown.value = 3;
  c->ints.push_back(unknown);
  w.Put("old.sav", SerializeSaveFile(*c));

  bool reset = false;
  CSaveFiles::Hooks hooks;
  hooks.resetVariables = [&] {
    reset = true;
    w.world.vars.SetInt("b", -3);  // what variable.csv would give
  };
  w.files.SetHooks(hooks);
  // The save has no b, so after the load 50 would mean that it was left alone, while -3 can only
  // come from the reset hook.
  w.world.vars.SetInt("b", 50);
  w.world.vars.SetInt("g_scene_no", 5);
  ASSERT_TRUE(w.files.LoadSaveFile("old.sav")) << w.files.LastError();
  EXPECT_TRUE(reset);
  EXPECT_EQ(w.world.Int("a"), 7);
  EXPECT_EQ(w.world.Int("small"), 10) << "clamped to today's bounds";
  EXPECT_EQ(w.world.Int("b"), -3) << "a variable the save lacks starts from its definition";
  EXPECT_EQ(w.world.Int("g_scene_no"), 5) << "globals come from the option file";
}

TEST(SaveFiles, TheScreensOperationsAndTheSelectionSave) {
  SaveWorld w;
  EXPECT_FALSE(w.files.SaveFileExists("save1.sav"));
  EXPECT_EQ(w.files.ReadSaveDate("save1.sav").year, 0);
  EXPECT_FALSE(w.files.LoadSaveFile("save1.sav")) << "nothing saved yet";
  platform::CalendarTime when;
  when.year = 2012;
  when.month = 3;
  when.day = 5;
  when.hour = 7;
  when.minute = 8;
  when.second = 9;
  w.world.clock.SetCalendar(when);
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));
  EXPECT_TRUE(w.files.SaveFileExists("save1.sav"));
  const CSaveFiles::Date date = w.files.ReadSaveDate("save1.sav");
  // ReadSaveDate turns the stored form back into calendar numbers: the file holds month 2 and year
  // 112, and the caller gets 3 and 2012.
  EXPECT_EQ(std::vector<int>({date.year, date.month, date.day, date.hour, date.minute, date.second}),
            std::vector<int>({2012, 3, 5, 7, 8, 9}));
  const std::string bytes = w.File("save1.sav");
  // The words stand in the order of C's struct tm: second, minute, hour and day come first, so the
  // month is the fifth word, at 16.
  EXPECT_EQ(Le32(bytes, kDateAt + 16), 2u) << "month 0..11";
  EXPECT_EQ(Le32(bytes, kDateAt + 20), 112u) << "years since 1900";
  // Counted from 0, with the 29 February days of the leap year 2012: 5 March is 31 + 29 + 4 = 64.
  EXPECT_EQ(Le32(bytes, kDateAt + 28), 31u + 29 + 4) << "day of the year";

  // Loading the selection save keeps it; loading any other file deletes it.
  w.Put("save_sel.sav", bytes);
  ASSERT_TRUE(w.files.LoadSelectionSave());
  EXPECT_TRUE(w.files.SaveFileExists("save_sel.sav"));
  ASSERT_TRUE(w.files.LoadSaveFile("save1.sav"));
  EXPECT_FALSE(w.files.SaveFileExists("save_sel.sav"));
  // The ordinary load above removed the selection save, so there is nothing left to load.
  EXPECT_FALSE(w.files.LoadSelectionSave());

  EXPECT_TRUE(w.files.DeleteSaveFile("save1.sav"));
  EXPECT_FALSE(w.files.SaveFileExists("save1.sav"));
  EXPECT_TRUE(w.files.DeleteSaveFile("save1.sav")) << "a missing file is no error";

  // Outside the story nothing is written or loaded.
  w.world.game.SetSceneType(1);
  EXPECT_FALSE(w.files.WriteSaveFile("save3.sav"));
  EXPECT_FALSE(w.files.SaveFileExists("save3.sav"));
}

TEST(SaveFiles, AFailedWriteIsReportedAndLeavesThePreviousFile) {
  SaveWorld w;
  bool optionWritten = false;
  CSaveFiles::Hooks hooks;
  // The assignment's value is also the hook's result, so it reports success.
  hooks.writeOptionFile = [&] { return optionWritten = true; };
  w.files.SetHooks(hooks);
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));
  EXPECT_TRUE(optionWritten);
  const std::string first = w.File("save1.sav");
  // save/ as a file: nothing can be written under it.
  testsupport::TempDir other;
  // A plain file where the folder should be stops the write whatever rights the user has, which
  // taking away write permission would not do for root.
  ASSERT_TRUE(platform::WriteFileAtomic(other.path() / "save", "x"));
  w.files.SetWriteDirectory(other.path());
  EXPECT_FALSE(w.files.WriteSaveFile("save1.sav"));
  EXPECT_NE(w.files.LastError().find("save1.sav"), std::string::npos);
  w.files.SetWriteDirectory(w.dir.path());
  EXPECT_EQ(FirstDifference(w.File("save1.sav"), first), -1);
}

TEST(SaveFiles, TheThumbnailIsTheCapturedScreenReduced) {
  SaveWorld w;
  CSaveFiles::Hooks hooks;
  hooks.captureScreen = [](std::vector<uint8_t>& xrgb, int& width, int& height) {
    // 1024 x 768 shrinks by 8 both ways to 128 x 96, so the edge between red and black falls
    // exactly between thumbnail columns 63 and 64 and no pixel mixes the two.
    width = 1024;
    height = 768;
    xrgb.assign(size_t(width) * height * 4, 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width / 2; ++x) xrgb[(size_t(y) * width + x) * 4 + 2] = 200;  // left half red
    return true;
  };
  w.files.SetHooks(hooks);
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));
  SaveHeader header;
  ASSERT_TRUE(w.files.ReadSaveHeader("save1.sav", header));
  EXPECT_EQ(header.thumbnail[2], 200);  // first pixel: blue, green, red
  EXPECT_EQ(header.thumbnail[0], 0);
  // The last pixel, in row 95 and column 127: (12160 + 127) * 3 + 2 = 36863, the red byte that
  // ends the thumbnail. It is from the right half and stays black.
  EXPECT_EQ(header.thumbnail[(95 * 128 + 127) * 3 + 2], 0);
  EXPECT_EQ(std::string(header.script), "main.txt");
}

}  // namespace

namespace {

// The shell's side of the jump map's return, as the application wires it.
class SideTripShell : public IGameShell {
 public:
  explicit SideTripShell(CSaveFiles& files) : m_files(files) {}
  void ReturnFromSideTrip() override { m_files.ReturnFromSideTrip(); }

 private:
  // A reference only, so the CSaveFiles object has to outlive the shell; the test declares it
  // first.
  CSaveFiles& m_files;
};

TEST(SaveFiles, TheJumpMapKeepsTheStoryAndTitleReturnBringsItBack) {
  // The map sets a to 1 ahead of its label and b to 2 after it. Finding a still 4 and b at 2 shows
  // that the run began at top, and b back at 0 later shows that the story's variables returned.
  World world({{"main.txt", S("<Mov a, 4>Story page.<KW>\r\n<Mov a, 6>Next.<KW>\r\n")},
               {"map.txt", S("<Mov a, 1>\r\n[top]<Mov b, 2>Map.<KW>\r\n<TitleReturn>\r\n")}});
  testsupport::TempDir dir;
  CSaveFiles files(world.game);
  files.SetWriteDirectory(dir.path());
  SideTripShell shell(files);
  world.game.SetShell(&shell);
  world.Start();
  world.Frame(3);
  const int32_t position = world.game.State().position;
  ASSERT_TRUE(files.EnterJumpMap("map.txt"));
  EXPECT_EQ(world.game.State().sceneType, 7);
  EXPECT_EQ(world.game.Script().Name(), "map.txt");
  world.Frame(3);
  EXPECT_EQ(world.Int("b"), 2);
  EXPECT_EQ(world.Int("a"), 4) << "the map runs from its label top";
  // Saving is refused on the map; its TitleReturn goes back to the story where it was left.
  EXPECT_FALSE(files.WriteSaveFile("save1.sav"));
  // The first click may only finish revealing the text, so up to five are tried until TitleReturn
  // has changed the script.
  for (int i = 0; i < 5 && world.game.Script().Name() == "map.txt"; ++i) {
    world.game.Decide(0);
    world.Frame(5);
  }
  EXPECT_EQ(world.game.State().sceneType, 0);
  EXPECT_EQ(world.game.Script().Name(), "main.txt");
  EXPECT_EQ(world.game.State().position, position);
  EXPECT_EQ(world.Int("b"), 0) << "the story's variables are the kept ones";
  // The shell is destroyed before world, so it is detached here to keep the game from holding a
  // pointer to a dead object.
  world.game.SetShell(nullptr);
}

TEST(SaveFiles, TheJumpMapIsNotEnteredWhenTheStoryCannotBeKept) {
  World world({{"main.txt", S("Story page.<KW>\r\n")}, {"map.txt", S("[top]Map.<KW>\r\n")}});
  testsupport::TempDir dir;
  // Set up before the map is asked for: with a file in place of the save folder the story cannot
  // be stored.
  ASSERT_TRUE(platform::WriteFileAtomic(dir.path() / "save", "not a folder"));
  CSaveFiles files(world.game);
  files.SetWriteDirectory(dir.path());
  world.Start();
  world.Frame(3);
  // The refusal has to come before the scene type or the script changes, as there would be no kept
  // story to go back to.
  EXPECT_FALSE(files.EnterJumpMap("map.txt"));
  EXPECT_EQ(world.game.State().sceneType, 0);
  EXPECT_EQ(world.game.Script().Name(), "main.txt");
}

}  // namespace

TEST(SaveFiles, TheSoundChannelsAndTheMovieRecordGoIntoTheSaveAndComeBack) {
  SaveWorld w;
  (void)w.world.game.Dispatch(S("<SoundVolume 2, -2000>"));
  (void)w.world.game.Dispatch(S("<SoundLoop 3, ON>"));
  auto c = std::make_unique<SaveFileContents>();
  w.files.Capture(*c);
  EXPECT_EQ(c->channels[2].volume, -2000);
  EXPECT_EQ(c->channels[3].loop, 1);
  EXPECT_EQ(c->channels[0].loop, 1) << "music loops from the game's start";
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));

  (void)w.world.game.Dispatch(S("<SoundVolume 2, 0>"));
  (void)w.world.game.Dispatch(S("<SoundLoop 3, OFF>"));
  // Volume and loop were set to other values after the save, so the -2000 and the 1 checked below
  // can only come from the file.
  ASSERT_TRUE(w.files.LoadSaveFile("save1.sav")) << w.files.LastError();
  const SoundState& sound = w.world.game.Get<CSoundFamily>().State();
  EXPECT_EQ(sound.channels[2].volume, -2000);
  EXPECT_EQ(sound.channels[3].loop, 1);
  EXPECT_EQ(w.world.game.Get<CMovieFamily>().State().playing, 0) << "no movie was playing";
}

TEST(SaveFiles, AnOpenChoiceGoesIntoTheSaveInTheFilesLayoutAndComesBack) {
  SaveWorld w;
  (void)w.world.game.Dispatch(S("<SltAdd 0, one, A>"));
  (void)w.world.game.Dispatch(S("<SltAdd 2, two, B>"));
  (void)w.world.game.Dispatch(S("<SltRun>"));
  // The choice must be open before the capture, or the checks on the save would be looking at an
  // empty section.
  ASSERT_EQ(w.world.game.Get<CChoiceFamily>().State().choiceOpen, 1);
  auto c = std::make_unique<SaveFileContents>();
  w.files.Capture(*c);
  // The text section has 8 bytes ahead of its entries of 172 bytes, so entry 2 starts at 8 + 344 =
  // 352 and its text, 12 bytes in, at 364.
  EXPECT_EQ(c->choices.ChoiceOpen(), 1);
  // Entry 2 of the text-choice section: used, chosenBefore, id, then its text (the tag's third argument).
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(c->choices.text.data()) + 8 + 2 * 172 + 12, 2),
            std::string("B\0", 2));
  ASSERT_TRUE(w.files.WriteSaveFile("save1.sav"));

  (void)w.world.game.Dispatch(S("<SltDel>"));
  ASSERT_TRUE(w.files.LoadSaveFile("save1.sav")) << w.files.LastError();
  const ChoiceState& back = w.world.game.Get<CChoiceFamily>().State();
  EXPECT_EQ(back.choiceOpen, 1);
  EXPECT_EQ(back.entries[0].used, 1);
  // Entries keep the slot number given in SltAdd: 0 and 2 were filled, and the gap at 1 has to
  // come back as a gap, not be closed up.
  EXPECT_EQ(back.entries[1].used, 0);
  EXPECT_STREQ(back.entries[2].text, "B");
  EXPECT_STREQ(back.entries[2].label, "two");
  EXPECT_EQ(w.world.game.State().clickWait, 0) << "the open choice holds the page, not a click wait";
}
