// The option file: the settings record's layout and defaults, round trips, both layouts, damaged files,
// range checks, the global variables and movie.ini.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "game/MovieIni.h"
#include "game/save/GameSettings.h"
#include "game/save/OptionFile.h"
#include "platform/AtomicFile.h"
#include "script/ScriptTestUtil.h"

namespace fs = std::filesystem;
using scripttest::QuietLogs;
using scripttest::S;

namespace {

// Checks how settings, variables and CG flags become the bytes of option.dat and come back, and
// how movie.ini carries the display settings beside it. The record and parser tests work on bytes
// in memory. The others use an OptionWorld: they set its objects or plant raw bytes, write or read
// through its COptionFile, then look at the objects, the folder and the logged errors. Between a
// write and a read the state in memory is changed or reset, so that a value found afterwards must
// have come from the file. Int32At reads numbers low byte first and needs four bytes from the
// offset on.
int32_t Int32At(const std::vector<uint8_t>& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(bytes[offset + i]) << (8 * i);
  return static_cast<int32_t>(v);
}

std::vector<uint8_t> RecordBytes(const SettingsRecord& record) {
  StateWriter out;
  WriteSettingsRecord(out, record);
  return out.Bytes();
}

// Gives every field of a record a value of its own, so a field written at the wrong place shows.
struct DistinctFiller {
  // Both overloads draw on this one counter. A byte field keeps only its low 8 bits, so byte
  // values stay distinct only while the counter is below 256; a number field gets 1007 for 1, 1014
  // for 2.
  int32_t next = 1;
  void Field(uint8_t& v) { v = static_cast<uint8_t>(next++); }
  void Field(int32_t& v) { v = 1000 + 7 * next++; }
};

// Five INT and two STR rows, the counts behind the sizes expected below. `local` and `place` lack
// the g_ prefix, so a read of the option file must leave them alone.
const char* const kVariables =
    "type,name,value,min,max\r\n"
    "INT,g_flag,0,0,100\r\n"
    "INT,G_Count,5,0,10\r\n"
    "INT,local,3,0,100\r\n"
    "INT,g_abcdefghijklmnopqrstuvwxyz01234,0,0,9\r\n"  // 32 bytes: no terminator in the record
    "INT,g_anime_skip,0,0,1\r\n"
    "STR,g_name,first\r\n"
    "STR,place,home\r\n";

// An option file over the application's objects, in a write folder of its own.
struct OptionWorld {
  // Loads the table first, so the variables hold its starting values, and points the file at the
  // temporary folder, where it becomes sys/option.dat.
  OptionWorld() {
    vars.LoadDefinitionsFromMemory(S(kVariables));
    file.SetWriteDirectory(dir.path());
  }
  std::string Path() const { return file.OptionPath().string(); }
  // Plants a file without WriteOptionFile, so the sys folder has to be made here. A failed ASSERT
  // in a helper ends only the helper, not the test that called it.
  void WriteRaw(const std::string& bytes) {
    fs::create_directories(dir / "sys");
    ASSERT_TRUE(platform::WriteFileAtomic(file.OptionPath(), bytes));
  }

  QuietLogs logs;
  testsupport::TempDir dir;
  VariableStore vars;
  GameSettings settings;
  CEventCgList cgs;
  CMovieIni movieIni;
  // Declared last because it is built from the four objects above it: members are constructed in
  // the order of declaration and destroyed in reverse.
  COptionFile file{vars, settings, cgs, movieIni};
};

TEST(SettingsRecordTest, DefaultsAtTheirOffsets) {
  SettingsRecord record;
  // Differs from the default of 6, so ResetSettings has to write the field for the check to pass.
  record.textSpeed = 0;
  ResetSettings(record);
  std::vector<uint8_t> bytes = RecordBytes(record);
  ASSERT_EQ(bytes.size(), SettingsRecord::kBytes);
  // Pairs of byte offset and expected number. Offsets 4 to 15 are left out, being single bytes
  // checked in the next table, and not every other number is listed.
  const std::pair<size_t, int32_t> words[] = {
      {0, 1},   {16, 0},  {28, 0},  {36, 1},  {40, 0},  {44, 0},  {48, 1},   {52, 1},  {60, 0},   {64, 0},  {88, 6},
      {92, 6},  {96, 9},  {100, 4}, {104, 9}, {108, 4}, {112, 0}, {116, -1}, {120, 1}, {124, 1},  {128, 1}, {140, 1},
      {144, 1}, {148, 6}, {272, 6}, {276, 0}, {400, 0}, {404, 6}, {408, 1},  {412, 1}, {416, 60},
  };
  for (auto [offset, value] : words) EXPECT_EQ(Int32At(bytes, offset), value) << "offset " << offset;
  const std::pair<size_t, uint8_t> colours[] = {{4, 119},  {5, 119}, {6, 119},  {7, 153},  {8, 255}, {9, 255},
                                                {10, 255}, {11, 0},  {12, 255}, {13, 255}, {14, 0},  {15, 0}};
  for (auto [offset, value] : colours) EXPECT_EQ(bytes[offset], value) << "offset " << offset;
}

TEST(SettingsRecordTest, EveryFieldRoundTripsAtItsPlace) {
  SettingsRecord record;
  DistinctFiller filler;
  Fields(filler, record);
  std::vector<uint8_t> bytes = RecordBytes(record);
  ASSERT_EQ(bytes.size(), SettingsRecord::kBytes);
  // A few fields by offset: the layout, not just the order, is right.
  EXPECT_EQ(Int32At(bytes, 52), record.tellReadTextApart);
  EXPECT_EQ(Int32At(bytes, 144), record.stopSkipAtChoice);
  EXPECT_EQ(Int32At(bytes, 404), record.autoStepVoiced);
  EXPECT_EQ(Int32At(bytes, 416), record.windowOpacityPercent);
  EXPECT_EQ(bytes[7], record.windowOpacity);
  SettingsRecord back;
  StateReader in(bytes);
  ASSERT_TRUE(ReadSettingsRecord(in, back));
  EXPECT_EQ(back, record);
  // With 419 of the 420 bytes the last number is incomplete, and the read must fail rather than
  // fill in the rest.
  StateReader shortInput(bytes.data(), bytes.size() - 1);
  EXPECT_FALSE(ReadSettingsRecord(shortInput, back));
}

TEST(SettingsRecordTest, ValuesOutOfRangeTakeTheirDefaults) {
  SettingsRecord record;
  record.rightClickAction = 3;
  record.windowSize = -1;
  record.textSpeed = 10;
  record.autoStep = 9;  // in range: kept
  record.autoStepVoiced = 12;
  record.musicVolume = 12;
  record.masterVolume = 10;
  record.characterVoiceVolume[31] = -1;
  record.lastSavedPage = 10;
  record.lastSavedSlot = -2;
  record.windowOpacityPercent = 101;
  record.effectVolume = 11;  // the loudest level: kept
  // Gives back one entry for each field it put right: ten of the twelve set above, since autoStep
  // and effectVolume are within their ranges.
  std::vector<std::string> fixed = BringSettingsIntoRange(record);
  EXPECT_EQ(fixed.size(), 10u);
  SettingsRecord expected;
  expected.autoStep = 9;
  expected.effectVolume = 11;
  EXPECT_EQ(record, expected);
  // A second pass finds nothing left to put right, so the defaults themselves lie within the
  // ranges.
  EXPECT_TRUE(BringSettingsIntoRange(record).empty());
}

TEST(OptionFileTest, SizeOfTheFileAndRoundTrip) {
  OptionWorld w;
  // The 679 bytes are 8 for the two counts, 420 for the settings record and 251 for the CG flags.
  // Each INT adds 48 and each STR 292, so this table gives 679 + 240 + 584 = 1503.
  EXPECT_EQ(SerializeOptionFile(w.vars, w.settings.Record(), w.cgs.SeenBytes()).size(), 679u + 48 * 5 + 292 * 2);
  // Save, change everything in memory, read back.
  w.vars.SetInt("g_flag", 42);
  w.vars.SetInt("local", 77);
  w.vars.SetString("g_name", S("アカネ"));
  w.vars.SetInt("g_abcdefghijklmnopqrstuvwxyz01234", 7);
  w.settings.EditRecord().textSpeed = 3;
  w.settings.SetWindowOpacityLevel(5);
  w.cgs.SetSeen(0);
  w.cgs.SetSeen(1999);
  ASSERT_TRUE(w.file.WriteOptionFile());
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(w.file.OptionPath(), bytes));
  EXPECT_EQ(bytes.size(), OptionFileSize(5, 2));
  // A copy, not a reference: the Reset below would otherwise change the expected values too.
  const SettingsRecord saved = w.settings.Record();

  // Loading the table again returns the variables to their starting values, `local` to 3, as in a
  // newly started program.
  w.vars.LoadDefinitionsFromMemory(S(kVariables));
  w.settings.Reset();
  w.cgs.ClearSeen();
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kRead);
  EXPECT_EQ(w.vars.GetInt("g_flag"), 42);
  EXPECT_EQ(w.vars.GetInt("local"), 3) << "only global variables come from the option file";
  EXPECT_EQ(w.vars.GetString("g_name"), S("アカネ"));
  EXPECT_EQ(w.vars.GetInt("g_abcdefghijklmnopqrstuvwxyz01234"), 7) << "a 32-byte name";
  EXPECT_EQ(w.settings.Record(), saved);
  // Whole-number division on a scale of 11 levels: level 5 gives 1275 / 11 = 115 of 255 and 500 /
  // 11 = 45 percent.
  EXPECT_EQ(w.settings.WindowOpacity(), 5 * 255 / 11);
  EXPECT_EQ(w.settings.WindowOpacityPercent(), 5 * 100 / 11);
  EXPECT_TRUE(w.cgs.IsSeen(0));
  EXPECT_TRUE(w.cgs.IsSeen(1999));
  EXPECT_FALSE(w.cgs.IsSeen(1));
  // Writing again gives the same bytes.
  w.vars.SetInt("local", 77);
  // The file holds `local` too, although a read passes over it. Without 77 set again, its 3 would
  // make the bytes differ.
  ASSERT_TRUE(w.file.WriteOptionFile());
  std::string again;
  ASSERT_TRUE(platform::ReadWholeFile(w.file.OptionPath(), again));
  EXPECT_EQ(again, bytes);
  EXPECT_TRUE(w.logs.errors.empty());
}

TEST(OptionFileTest, AFreshInstallationReadsNothingAndTheFirstWriteMakesTheFolder) {
  OptionWorld w;
  w.cgs.SetSeen(3);  // seen in this run before the read
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kMissing);
  EXPECT_EQ(w.settings.Record(), SettingsRecord{});
  EXPECT_TRUE(w.cgs.IsSeen(3)) << "a read that finds nothing takes nothing away";
  EXPECT_FALSE(fs::exists(w.dir / "sys"));
  ASSERT_TRUE(w.file.WriteOptionFile());
  EXPECT_TRUE(fs::is_regular_file(w.dir / "sys" / "option.dat"));
  EXPECT_TRUE(fs::is_regular_file(w.dir / "movie.ini"));
}

TEST(OptionFileTest, GlobalVariablesBySameNameAnyCaseAndClamped) {
  OptionWorld w;
  // The file of another version of the game: other variables, other order, values beyond today's ranges.
  VariableStore old;
  old.LoadDefinitionsFromMemory(
      S("type,name,value,min,max\r\n"
        "INT,G_FLAG,500,0,1000\r\n"  // any case, clamped to 100
        "INT,g_count,-4,-10,10\r\n"  // clamped to 0
        "INT,g_gone,1,0,1\r\n"       // not in today's table: ignored
        "INT,local,50,0,100\r\n"     // not global: ignored
        "STR,G_name,second\r\n"));
  w.WriteRaw(SerializeOptionFile(old, SettingsRecord{}, CgSeenBytes{}));
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kRead);
  EXPECT_EQ(w.vars.GetInt("g_flag"), 100);
  EXPECT_EQ(w.vars.GetInt("G_Count"), 0);
  EXPECT_EQ(w.vars.GetInt("local"), 3);
  EXPECT_EQ(w.vars.GetString("g_name"), "second");
  // The file brought four INT entries, yet the five of the loaded table remain.
  EXPECT_EQ(w.vars.Ints().size(), 5u) << "the table keeps its own size";
}

TEST(OptionFileTest, TheEarlierLayoutKeepsVariablesAndCgFlagsAndResetsTheSettings) {
  OptionWorld w;
  VariableStore old;
  old.LoadDefinitionsFromMemory(S("type,name,value,min,max\r\nINT,g_flag,9,0,100\r\n"));
  CgSeenBytes seen{};
  // Flags are packed eight to a byte, lowest bit first: byte 249, bit 7 is CG 249 * 8 + 7 = 1999.
  seen[249] = 0x80;
  std::string current = SerializeOptionFile(old, SettingsRecord{}, seen);
  // The same without the settings record: the flags follow the variables directly.
  std::string earlier = current.substr(0, 8 + 48) + current.substr(8 + 48 + SettingsRecord::kBytes);
  // One INT and no STR: 8 + 48 + 251 = 307 bytes, which is 420 fewer than the current layout.
  ASSERT_EQ(earlier.size(), OldOptionFileSize(1, 0));
  // Not the default, so the comparison after the read shows that this layout resets the settings
  // instead of leaving them.
  w.settings.EditRecord().textSpeed = 2;
  w.WriteRaw(earlier);
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kReadOldLayout);
  EXPECT_EQ(w.vars.GetInt("g_flag"), 9);
  EXPECT_EQ(w.settings.Record(), SettingsRecord{});
  EXPECT_TRUE(w.cgs.IsSeen(1999));
  EXPECT_TRUE(w.logs.errors.empty());
}

TEST(OptionFileTest, DamagedFilesChangeNothingAndAreSetAside) {
  VariableStore source;
  source.LoadDefinitionsFromMemory(S(kVariables));
  source.SetInt("g_flag", 60);
  SettingsRecord sourceSettings;
  sourceSettings.textSpeed = 1;
  // The first flag byte marks CGs 0 to 7 as seen. CG 6 is never set in memory, so finding it seen
  // later would mean that flags from a damaged file got through.
  const std::string good = SerializeOptionFile(source, sourceSettings, CgSeenBytes{0xFF});
  // Cut from the end, where the sizes are fixed: the last 251 bytes are the flags and the 420
  // before them the settings record.
  const std::string earlier = good.substr(0, good.size() - 251 - 420) + good.substr(good.size() - 251);
  std::string negative = good;
  // Byte 3 is the highest byte of the first count, so 5 becomes 0xFF000005, a negative number.
  negative[3] = '\xFF';  // N < 0
  std::string huge = good;
  // The second count becomes 0x7F000002, about 2.13 billion; at 292 bytes each the size no longer
  // fits in 32 bits.
  huge[7] = '\x7F';  // S ~ 2^31: far beyond the file
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"counts only", good.substr(0, 8)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte more", good + '\0'},
      {"the earlier layout one byte short", earlier.substr(0, earlier.size() - 1)},
      {"a negative count", negative},
      {"a huge count", huge},
  };
  for (const auto& c : cases) {
    OptionWorld w;
    // 11 and 4 differ both from the file's 60 and 1 and from the defaults 0 and 6, so taking the
    // file's values and resetting to defaults would each show.
    w.vars.SetInt("g_flag", 11);
    w.settings.EditRecord().textSpeed = 4;
    w.cgs.SetSeen(5);
    const SettingsRecord before = w.settings.Record();
    w.WriteRaw(c.bytes);
    EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kDamaged) << c.what;
    EXPECT_EQ(w.vars.GetInt("g_flag"), 11) << c.what;
    EXPECT_EQ(w.settings.Record(), before) << c.what;
    EXPECT_TRUE(w.cgs.IsSeen(5)) << c.what;
    EXPECT_FALSE(w.cgs.IsSeen(6)) << c.what;
    EXPECT_FALSE(fs::exists(w.file.OptionPath())) << c.what;
    std::string aside;
    // The damaged file is moved, not deleted: its bytes must be found unchanged under the .bad
    // name.
    ASSERT_TRUE(platform::ReadWholeFile(w.dir / "sys" / "option.dat.bad", aside)) << c.what;
    EXPECT_EQ(aside, c.bytes) << c.what;
    ASSERT_EQ(w.logs.errors.size(), 1u) << c.what;
    EXPECT_NE(w.logs.errors[0].find("option.dat"), std::string::npos) << w.logs.errors[0];
  }
}

TEST(OptionFileTest, SettingsOutOfRangeAreLoggedAndTakeTheirDefaults) {
  OptionWorld w;
  SettingsRecord wild;
  wild.textSpeed = 99;
  // 2 is still within range, where 3 is not, so only the text speed is logged and replaced.
  wild.rightClickAction = 2;
  w.WriteRaw(SerializeOptionFile(w.vars, wild, CgSeenBytes{}));
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kRead);
  EXPECT_EQ(w.settings.TextSpeed(), 6);
  EXPECT_EQ(w.settings.RightClickAction(), 2);
  ASSERT_EQ(w.logs.errors.size(), 1u);
  EXPECT_NE(w.logs.errors[0].find("text speed"), std::string::npos) << w.logs.errors[0];
}

TEST(OptionFileTest, AFailedWriteIsReportedAndKeepsTheOldFile) {
  OptionWorld w;
  ASSERT_TRUE(w.file.WriteOptionFile());
  std::string before;
  ASSERT_TRUE(platform::ReadWholeFile(w.file.OptionPath(), before));
  // The option file's name taken by a folder: the crash-safe writer cannot rename over it.
  fs::remove(w.file.OptionPath());
  // The inner folder keeps this one from being empty, so a simple removal could not clear the way
  // either.
  fs::create_directories(w.file.OptionPath() / "inside");
  w.settings.EditRecord().textSpeed = 1;
  EXPECT_FALSE(w.file.WriteOptionFile());
  EXPECT_TRUE(w.logs.Logged("the option file cannot be written")) << testing::PrintToString(w.logs.errors);
  EXPECT_EQ(w.settings.TextSpeed(), 1) << "the state in memory stays";
}

TEST(OptionFileTest, MovieIniMirrorsTheDisplaySettingsBothWays) {
  OptionWorld w;
  // The defaults: a window at 1024 x 768 with the filter on; movie mode 0.
  ASSERT_TRUE(w.file.WriteOptionFile());
  std::string ini;
  ASSERT_TRUE(platform::ReadWholeFile(w.file.MovieIniPath(), ini));
  ASSERT_EQ(ini.size(), 20u);
  std::vector<uint8_t> values(ini.begin(), ini.end());
  EXPECT_EQ(Int32At(values, 4), 0);
  EXPECT_EQ(Int32At(values, 8), 2);
  EXPECT_EQ(Int32At(values, 12), 1) << "the filter flag comes from the settings";
  EXPECT_EQ(Int32At(values, 16), 0);

  w.settings.SetDisplay({0, 1, 2, 0, 0});
  w.vars.SetInt("g_anime_skip", 1);
  ASSERT_TRUE(w.file.WriteOptionFile());
  // movie.ini is read after option.dat and wins over it.
  std::string option;
  ASSERT_TRUE(platform::ReadWholeFile(w.file.OptionPath(), option));
  w.settings.Reset();
  w.vars.SetInt("g_anime_skip", 0);
  // With option.dat gone, movie.ini is the only source left. kMissing speaks of option.dat alone:
  // the display settings and g_anime_skip are restored all the same.
  fs::remove(w.file.OptionPath());
  EXPECT_EQ(w.file.ReadOptionFile(), COptionFile::ReadResult::kMissing);
  EXPECT_FALSE(w.settings.Windowed());
  EXPECT_TRUE(w.settings.WideFullScreen());
  EXPECT_EQ(w.settings.WindowSize(), 2);
  EXPECT_FALSE(w.settings.Filter());
  EXPECT_EQ(w.vars.GetInt("g_anime_skip"), 1);
}

TEST(OptionFileTest, ParserTakesEachLayoutOnlyAtItsSize) {
  VariableStore vars;
  vars.LoadDefinitionsFromMemory(S(kVariables));
  std::string bytes = SerializeOptionFile(vars, SettingsRecord{}, CgSeenBytes{});
  OptionFileContents contents;
  ASSERT_EQ(ParseOptionFile(bytes, contents), OptionFileLayout::kCurrent);
  EXPECT_EQ(contents.ints.size(), 5u);
  EXPECT_EQ(contents.strings.size(), 2u);
  EXPECT_TRUE(contents.hasSettings);
  // Every other length between the two layouts and past them is damage.
  for (size_t cut = 1; cut <= SettingsRecord::kBytes + 8; ++cut) {
    if (cut == SettingsRecord::kBytes) continue;
    OptionFileContents ignored;
    EXPECT_EQ(ParseOptionFile(bytes.substr(0, bytes.size() - cut), ignored), OptionFileLayout::kDamaged) << cut;
  }
}

}  // namespace
