// CFileSystem: slots and start-up messages, loading by kind, the image and sound search orders, base paths,
// and the image alias table.
#include <gtest/gtest.h>

#include "ResourceTestUtil.h"
#include "core/GameErrorLog.h"
#include "core/Settings.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Archive.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "resource/Keys.h"

using namespace restest;

namespace {

// A data folder, a file system over it and a quiet error log whose lines the test can read.
class FileSystemTest : public testing::Test {
 protected:
  // Routes what the code reports into this object: the log's observer collects each line as UTF-8,
  // so it compares with the literals below, and the backend records boxes without printing them.
  // The empty stamp keeps times out of the lines. Archives are not opened here, since each test
  // first packs its own files and then calls OpenArchives.
  void SetUp() override {
    m_log.Setup(1, nullptr, "");
    m_log.stamp = [] { return std::string(); };
    m_log.observer = [this](const std::string& line) { lines.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
    m_backend.printBoxes = false;
    platform::SetCurrentBackend(&m_backend);
    files.SetBaseDirectory(m_dir.path());
    files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
  }
  // The log and the backend are members reached through shared pointers, which must be cleared
  // before the members are destroyed.
  void TearDown() override {
    CGameErrorLog::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
  }

  // Scrambles the index with the key the file system will use for that name: sys.arc has a key of
  // its own, the rest share one.
  void Pack(const std::string& file, const std::vector<ArchiveSource>& entries, bool compressed = false) {
    std::string key(file == "sys.arc" ? keys::kDefaultSystemKey : keys::kDefaultArchiveKey);
    WriteFile(m_dir / file, MakeArchive(entries, compressed, key));
  }
  // The three archives whose absence is reported at start-up; a test that expects an empty log
  // packs them first.
  void PackMain() {
    Pack("msg.arc", {{"main.txt", Bytes("script")}});
    Pack("dat.arc", {{"table.csv", Bytes("a,b\r\n")}});
    Pack("sys.arc", {{"system1.lib", Bytes("lib")}});
  }

  TempDir m_dir;
  CGameErrorLog m_log;
  platform::HeadlessBackend m_backend;
  CFileSystem files;
  std::vector<std::string> lines;
};

}  // namespace

TEST_F(FileSystemTest, LoadsByKindWithEachArchiveKey) {
  PackMain();
  ASSERT_TRUE(files.OpenArchives());
  EXPECT_TRUE(lines.empty());
  // Old contents show that a load replaces the buffer, and the failed one below that it empties
  // it.
  FileBuffer buffer = Bytes("old");
  ASSERT_EQ(files.LoadFile("MAIN.TXT", kKindScript, buffer), 1);
  EXPECT_EQ(buffer, Bytes("script"));
  ASSERT_EQ(files.LoadFile("system1.lib", kKindSystem, buffer), 1);
  EXPECT_EQ(buffer, Bytes("lib"));
  EXPECT_EQ(files.GetFileSize("table.csv", kKindData), 5u);
  EXPECT_EQ(files.FileExists("table.csv", kKindData), 1);
  // The kind picks the archive, so the table is not found among the scripts.
  EXPECT_EQ(files.FileExists("table.csv", kKindScript), 0);

  EXPECT_EQ(files.LoadFile("nothing.txt", kKindScript, buffer), 0);
  EXPECT_TRUE(buffer.empty());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], U8(u8"[×]ファイルのサイズが取得できませんでした [nothing.txt]"));
  EXPECT_EQ(files.LoadFile("x", 99, buffer), 0);
  files.FreeFile(buffer);
  EXPECT_TRUE(buffer.empty());
  files.AllocFile(buffer, 4);
  EXPECT_EQ(buffer, std::vector<uint8_t>(4, 0));
}

TEST_F(FileSystemTest, KeysComeFromSettingsWhenNotSet) {
  WriteFile(m_dir / "msg.arc", MakeArchive({{"main.txt", Bytes("s")}}, false, "other"));
  CFileSystem own;
  own.SetBaseDirectory(m_dir.path());
  AppSettings().Set("archive_key", "other");
  // The result is held until the settings are cleared, because a failed ASSERT returns at once and
  // would leave the key to later tests.
  bool opened = own.OpenArchives();
  AppSettings().Clear();
  ASSERT_TRUE(opened);
  EXPECT_NE(own.Slot(0)->Find("main.txt"), nullptr);
}

TEST_F(FileSystemTest, SoundSearchOrderAndSlotOnlyQueries) {
  PackMain();
  Pack("bgm.arc", {{"theme.ogg", Bytes("from bgm")}});
  Pack("se.arc", {{"theme.ogg", Bytes("from se")}, {"click.wav", Bytes("click")}});
  ASSERT_TRUE(files.OpenArchives());
  EXPECT_TRUE(lines.empty()) << "a missing vo.arc is skipped silently";
  FileBuffer buffer;
  ASSERT_EQ(files.LoadFile("theme.ogg", kKindSound, buffer), 1);
  // Both archives hold the name; bgm.arc is searched before se.arc.
  EXPECT_EQ(buffer, Bytes("from bgm"));
  ASSERT_EQ(files.LoadFile("click.wav", kKindSound, buffer), 1);
  // The size and existence queries do not run the sound search, so both say no for a file LoadFile
  // has just read; FindSoundArchive does run it.
  EXPECT_EQ(files.GetFileSize("click.wav", kKindSound), 0u);
  EXPECT_EQ(files.FileExists("click.wav", kKindSound), 0);
  EXPECT_EQ(files.FindSoundArchive("click.wav"), files.Slot(12));

  EXPECT_EQ(files.LoadFile("voice001.ogg", kKindSound, buffer), 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], U8(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした [voice001.ogg]"));
}

TEST_F(FileSystemTest, ImageSearchOrder) {
  PackMain();
  Pack("bg.arc", {{"pic.bmp", Bytes("bg")}, {"only.bmp", Bytes("bg")}});
  Pack("system.arc", {{"pic.bmp", Bytes("system")}});
  Pack("EV2.ARC", {{"pic.bmp", Bytes("ev2")}});  // found without regard to case on disk
  ASSERT_TRUE(files.OpenArchives());
  // Three archives hold pic.bmp, and the ev2 archive in slot 8 comes before bg.arc in slot 10 and
  // system.arc.
  EXPECT_EQ(files.FindImageArchive("pic.bmp"), files.Slot(8));
  EXPECT_EQ(files.FindImageArchive("only.bmp"), files.Slot(10));
  EXPECT_EQ(files.FindImageArchive("none.bmp"), nullptr);
}

TEST_F(FileSystemTest, StartUpMessages) {
  // No main archive at all: three messages (and boxes), start-up goes on.
  ASSERT_TRUE(files.OpenArchives());
  // One line each for msg.arc, dat.arc and sys.arc; sub-archives that are missing stay
  // unmentioned.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind(U8(u8"[×]アーカイブデータがありませんでした ["), 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find("msg.arc]"), std::string::npos);
  EXPECT_NE(lines[2].find("sys.arc]"), std::string::npos);
  EXPECT_EQ(m_backend.shownBoxes.size(), 3u);

  // Damaged or empty archives open with what they hold: the damage is logged and the start-up goes on.
  lines.clear();
  m_backend.shownBoxes.clear();
  PackMain();
  std::string msg = ReadFile(m_dir / "msg.arc");
  WriteFile(m_dir / "msg.arc", msg.substr(0, msg.size() - 3));  // the index whole, the script cut
  // Three bytes are less than the 8-byte header, yet this counts as damage, not as a failure to
  // open.
  WriteFile(m_dir / "se.arc", "bad");
  WriteFile(m_dir / "ev2.arc", "");
  std::string bg = MakeArchive({{"a.bmp", Bytes("a")}, {"b.bmp", Bytes("b")}}, false, keys::kDefaultArchiveKey);
  WriteFile(m_dir / "bg.arc", bg.substr(0, 8 + 44 + 20));  // the index cut inside its second entry
  CFileSystem again;
  again.SetBaseDirectory(m_dir.path());
  again.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
  ASSERT_TRUE(again.OpenArchives());
  EXPECT_TRUE(m_backend.shownBoxes.empty());
  std::vector<std::string> expected = {
      U8(u8"[×]アーカイブ内のファイルが壊れています [") + (m_dir / "msg.arc").string() + ": main.txt]",
      U8(u8"[×]アーカイブデータが壊れています [") + (m_dir / "ev2.arc").string() + "]",
      U8(u8"[×]アーカイブデータが壊れています [") + (m_dir / "bg.arc").string() + "]",
      U8(u8"[×]アーカイブ内のファイルが壊れています [") + (m_dir / "bg.arc").string() + ": a.bmp]",
      U8(u8"[×]アーカイブデータが壊れています [") + (m_dir / "se.arc").string() + "]",
  };
  // The order is msg, ev2, bg, se, and for bg.arc the line about the archive comes before the one
  // about its entry. a.bmp has its own line because its contents would start at 96 and the cut
  // file has 72 bytes.
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(again.Slot(8)->EntryCount(), 0u);
  EXPECT_EQ(again.Slot(10)->EntryCount(), 1u);
  EXPECT_EQ(again.FindImageArchive("a.bmp"), nullptr) << "its bytes are cut off too";

  // A sub-archive that cannot be opened at all (a folder of that name) stops the start-up.
  lines.clear();
  std::filesystem::remove(m_dir / "se.arc");
  std::filesystem::create_directories(m_dir / "se.arc");
  CFileSystem third;
  third.SetBaseDirectory(m_dir.path());
  third.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
  EXPECT_FALSE(third.OpenArchives());
  ASSERT_FALSE(lines.empty());
  // Only the last line is compared, since the archives still damaged from above log theirs before
  // it.
  EXPECT_EQ(lines.back(), U8(u8"[×]サブアーカイブデータがありませんでした [") + (m_dir / "se.arc").string() + "]");
}

TEST_F(FileSystemTest, DamagedEntryIsLoggedAsNotFound) {
  // The contents are placed at 1000 in a file of 52 bytes, so the entry is damaged although index
  // and name are whole.
  std::string file = RawArchive({{"main.txt", 10, 10, 1000}}, 0);
  for (size_t i = 8; i < file.size(); ++i)
    file[i] = static_cast<char>(file[i] - keys::kDefaultArchiveKey[(i - 8) % keys::kDefaultArchiveKey.size()]);
  WriteFile(m_dir / "msg.arc", file);
  ASSERT_TRUE(files.OpenArchives());
  // Drops the start-up lines, which here include the missing dat.arc and sys.arc, so that one line
  // remains to check.
  lines.clear();
  FileBuffer buffer;
  EXPECT_EQ(files.LoadFile("main.txt", kKindScript, buffer), 0);
  ASSERT_EQ(lines.size(), 1u);
  // A damaged entry gets the text for a name that is not in the archive, while a name that really
  // is absent, as nothing.txt above, gets the one about the size.
  EXPECT_EQ(lines[0], U8(u8"[×]ファイルがアーカイブファイル内に見つかりませんでした [main.txt]"));
}

TEST_F(FileSystemTest, EntriesDamagedAtOpenAreNamedInTheLog) {
  PackMain();
  // bg.arc cut in half: the first picture is whole, the later ones run past the end.
  std::vector<ArchiveSource> pictures;
  for (int i = 0; i < 4; ++i) pictures.push_back({"bg0" + std::to_string(i) + ".bmp", std::vector<uint8_t>(100, 'p')});
  std::string bg = MakeArchive(pictures, false, keys::kDefaultArchiveKey);
  // The file is 8 + 4 * 44 + 400 = 584 bytes, so 292 remain. Contents start at 184: bg00 ends at
  // 284 and is whole, bg01 would end at 384.
  WriteFile(m_dir / "bg.arc", bg.substr(0, bg.size() / 2));
  ASSERT_TRUE(files.OpenArchives());
  ASSERT_EQ(lines.size(), 3u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(U8(u8"[×]アーカイブ内のファイルが壊れています ["), 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("bg.arc: bg0" + std::to_string(i + 1) + ".bmp]"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(files.FindImageArchive("bg00.bmp"), files.Slot(10));
  EXPECT_EQ(files.FindImageArchive("bg03.bmp"), nullptr);

  // A wrong key damages every entry: the first 20 are named, the rest counted in one line.
  lines.clear();
  std::vector<ArchiveSource> many;
  for (int i = 0; i < 25; ++i) many.push_back({"e" + std::to_string(i) + ".bmp", Bytes("x")});
  WriteFile(m_dir / "bg.arc", MakeArchive(many, false, "wrong key"));
  CFileSystem again;
  again.SetBaseDirectory(m_dir.path());
  again.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
  // A wrong key does not stop the start-up: the count in the header is not scrambled, so all 25
  // entries are still listed, each of them damaged.
  ASSERT_TRUE(again.OpenArchives());
  ASSERT_EQ(lines.size(), 21u);
  EXPECT_NE(lines[20].find(U8(u8"bg.arc: ほか5件]")), std::string::npos) << lines[20];
}

TEST_F(FileSystemTest, BasePathsStayInTheWriteDirectory) {
  TempDir writeDir;
  files.SetWriteDirectory(writeDir.path());
  EXPECT_EQ(files.BaseDirectory(), m_dir.path());
  // Backslash and slash both separate folders, and the result lies under the write directory, not
  // the data folder.
  EXPECT_EQ(files.MakeBasePath("sys\\option.dat"), writeDir.path() / "sys" / "option.dat");
  EXPECT_EQ(files.MakeBasePath("save/save1.sav"), writeDir.path() / "save" / "save1.sav");
  std::string so = sjis(u8"ソ");  // trail byte 0x5C stays in the name
  EXPECT_EQ(files.MakeBasePath(so + ".dat"), writeDir.path() / u8"ソ.dat");
  // An empty path is the refusal, and callers must test for it: a parent step at the front or
  // further in, a rooted path and a drive letter all give it.
  for (const char* bad : {"..\\x", "sys/../../x", "/etc/passwd", "c:\\x"})
    EXPECT_TRUE(files.MakeBasePath(bad).empty()) << bad;
  EXPECT_EQ(files.MakeBaseDirectory("sys\\"), 1);
  EXPECT_EQ(files.MakeBaseDirectory("sys\\"), 1);
  EXPECT_TRUE(std::filesystem::is_directory(writeDir / "sys"));
  EXPECT_EQ(files.MakeBaseDirectory(".."), 0);
}

TEST_F(FileSystemTest, ImageAliasTable) {
  std::string csv = sjis(u8"別名,未使用,画像,部品,X,Y\r\n");
  csv += sjis(u8"笑顔,-,chara01.bmp,face02.bmp,120,-8\r\n");
  // Empty cells are allowed: the part becomes an empty string and the coordinates 0.
  csv += "Plain,,bg01.bmp,,,\r\n";
  csv += "\r\n";
  csv += "after,,x.bmp,,1,2\r\n";
  Pack("dat.arc", {{CImageAliasTable::DefaultFileName(), Bytes(csv)}});
  ASSERT_TRUE(files.OpenArchives());
  CImageAliasTable table;
  ASSERT_EQ(table.Load(files, CImageAliasTable::DefaultFileName()), 1);
  ASSERT_EQ(table.Rows().size(), 2u) << "stops at the empty line";
  const ImageAlias* smile = table.FindAlias(sjis(u8"笑顔"));
  ASSERT_NE(smile, nullptr);
  EXPECT_EQ(smile->picture, "chara01.bmp");
  EXPECT_EQ(smile->part, "face02.bmp");
  EXPECT_EQ(smile->x, 120);
  EXPECT_EQ(smile->y, -8);
  const ImageAlias* plain = table.FindAlias("Plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->part, "");
  EXPECT_EQ(plain->x, 0);
  // Unlike file names, aliases are matched with their case.
  EXPECT_EQ(table.FindAlias("plain"), nullptr);
  EXPECT_EQ(table.FindAlias("after"), nullptr);
  EXPECT_EQ(table.Load(files, "missing.csv"), 0);
  // A failed load drops the rows of the earlier one.
  EXPECT_TRUE(table.Rows().empty());
}

TEST_F(FileSystemTest, ImageAliasTableStopsAt300Rows) {
  std::string csv = "header\r\n";
  // Rows a0 to a309 follow the title line, which does not count towards the 300; a299 is the last
  // kept and a300 the first dropped.
  for (int i = 0; i < 310; ++i) csv += std::string("a").append(std::to_string(i)).append(",,p.bmp,,,\r\n");
  Pack("dat.arc", {{"alias.csv", Bytes(csv)}});
  ASSERT_TRUE(files.OpenArchives());
  CImageAliasTable table;
  ASSERT_EQ(table.Load(files, "alias.csv"), 1);
  EXPECT_EQ(table.Rows().size(), 300u);
  EXPECT_EQ(table.FindAlias("a300"), nullptr);
}

TEST_F(FileSystemTest, OverrideFolderTakesThePlaceOfEntriesOfTheSameName) {
  PackMain();
  Pack("bg.arc", {{"bg.bmp", Bytes("packed picture")}});
  Pack("se.arc", {{"click.wav", Bytes("packed sound")}});
  namespace fs = std::filesystem;
  fs::create_directories(m_dir / "override");
  WriteFile(m_dir / "override" / "MAIN.TXT", "loose script");  // matched as entry names are: case aside
  WriteFile(m_dir / "override" / "BG.bmp", "loose picture");
  WriteFile(m_dir / "override" / "click.wav", "loose sound");
  WriteFile(m_dir / "override" / U8(u8"新しい.csv"), "new table");  // not in any archive
  WriteFile(m_dir / "override" / "empty.csv", "");                  // empty: absent, as an empty entry is
  ASSERT_TRUE(files.OpenArchives());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(files.OverrideDirectory(), m_dir / "override");

  FileBuffer buffer;
  ASSERT_EQ(files.LoadFile("main.txt", kKindScript, buffer), 1);
  EXPECT_EQ(buffer, Bytes("loose script"));
  // 12 is the length of the loose text; the packed one has 6, as the slot still says further down.
  EXPECT_EQ(files.GetFileSize("Main.Txt", kKindScript), 12u);
  EXPECT_EQ(files.FileExists("main.txt", kKindScript), 1);
  // The search returns the override as an archive like the others, so callers read from it with
  // the same Read call.
  EXPECT_EQ(files.FindImageArchive("bg.BMP"), files.Override());
  std::vector<uint8_t> picture(13);
  ASSERT_EQ(files.FindImageArchive("bg.bmp")->Read("bg.bmp", picture.data(), picture.size()), 1);
  EXPECT_EQ(picture, Bytes("loose picture"));
  ASSERT_EQ(files.LoadFile("click.wav", kKindSound, buffer), 1);
  EXPECT_EQ(buffer, Bytes("loose sound"));
  ASSERT_EQ(files.LoadFile(sjis(u8"新しい.csv"), kKindData, buffer), 1);
  EXPECT_EQ(buffer, Bytes("new table"));
  EXPECT_EQ(files.LoadFile("empty.csv", kKindData, buffer), 0);
  // Entries the folder does not hold still come from their archives; slots stay what they are.
  ASSERT_EQ(files.LoadFile("table.csv", kKindData, buffer), 1);
  EXPECT_EQ(buffer, Bytes("a,b\r\n"));
  EXPECT_EQ(files.Slot(0)->Find("main.txt")->size, 6u);
  EXPECT_EQ(files.LoadFile("main.txt", 99, buffer), 0) << "no slot, no override";

  // A file changed after the start is not read half: the read fails and says so.
  lines.clear();
  // 19 bytes where the start found 12: the size no longer agrees, so nothing is delivered.
  WriteFile(m_dir / "override" / "MAIN.TXT", "longer loose script");
  EXPECT_EQ(files.LoadFile("main.txt", kKindScript, buffer), 0);
  EXPECT_EQ(lines.size(), 1u);

  // override_dir names another folder (relative to the data folder); empty means none.
  fs::create_directories(m_dir / "fr");
  WriteFile(m_dir / "fr" / "main.txt", "french");
  CFileSystem other;
  // SetKeys is not called here, nor for the file system after it, so the keys come from the
  // settings or, as these hold none, from the defaults.
  other.SetBaseDirectory(m_dir.path());
  AppSettings().Set("override_dir", "fr");
  ASSERT_TRUE(other.OpenArchives());
  ASSERT_EQ(other.LoadFile("main.txt", kKindScript, buffer), 1);
  EXPECT_EQ(buffer, Bytes("french"));
  AppSettings().Set("override_dir", "");
  CFileSystem none;
  none.SetBaseDirectory(m_dir.path());
  // The settings are shared, so they are cleared before an ASSERT can leave the test.
  bool opened = none.OpenArchives();
  AppSettings().Clear();
  ASSERT_TRUE(opened);
  EXPECT_TRUE(none.OverrideDirectory().empty());
  ASSERT_EQ(none.LoadFile("main.txt", kKindScript, buffer), 1);
  EXPECT_EQ(buffer, Bytes("script"));
}

// Names are checked at two moments: links leading out are logged and refused at start-up, and a
// read looks again at what the name has become since.
TEST_F(FileSystemTest, OverrideNamesNeverLeaveTheFolder) {
  PackMain();
  namespace fs = std::filesystem;
  const fs::path loose = m_dir / "override";
  fs::create_directories(loose / "sub");
  WriteFile(m_dir / "secret.txt", "outside");
  WriteFile(loose / "sub" / "deep.txt", "in a subfolder");
  WriteFile(loose / ".hidden.txt", "dot file");
  WriteFile(loose / "real.txt", "inside");
  fs::create_symlink(m_dir / "secret.txt", loose / "out.txt");
  // A relative target is resolved from the link's own folder, so this reaches the same file as the
  // line above.
  fs::create_symlink("../secret.txt", loose / "out2.txt");
  fs::create_symlink("real.txt", loose / "alias.txt");  // a link that stays inside is followed
  fs::create_symlink(m_dir.path(), loose / "up");
  ASSERT_TRUE(files.OpenArchives());
  // alias.txt adds no line because its target is inside; the subfolder and the dot file are passed
  // over silently.
  ASSERT_EQ(lines.size(), 3u) << "out.txt, out2.txt and the folder link up";
  for (const std::string& line : lines)
    EXPECT_NE(line.find("override file not used: a link that leads out of the folder"), std::string::npos) << line;

  FileBuffer buffer;
  for (const std::string& name :
       std::vector<std::string>{"out.txt", "out2.txt", "../secret.txt", "..\\secret.txt", "up\\secret.txt",
                                "up/secret.txt", "sub/deep.txt", "sub\\deep.txt", "deep.txt", ".hidden.txt", ".", "..",
                                "", (m_dir / "secret.txt").string(), "/etc/passwd", "C:secret.txt"}) {
    // Each name goes through the direct lookup, the image search and the load, which must agree.
    // The list has links out, parent steps, paths through the linked folder, files in the
    // subfolder, a dot file and absolute or drive forms.
    EXPECT_EQ(files.Override()->Find(name), nullptr) << name;
    EXPECT_EQ(files.FindImageArchive(name), nullptr) << name;
    EXPECT_EQ(files.LoadFile(name, kKindScript, buffer), 0) << name;
  }
  ASSERT_EQ(files.LoadFile("alias.txt", kKindScript, buffer), 1);
  EXPECT_EQ(buffer, Bytes("inside"));
  ASSERT_EQ(files.LoadFile("real.txt", kKindScript, buffer), 1);

  // A file swapped for a link after the start is not followed out of the folder.
  fs::remove(loose / "real.txt");
  fs::create_symlink(m_dir / "secret.txt", loose / "real.txt");
  // The name was accepted at start-up, so the refusal has to come from the read itself.
  EXPECT_EQ(files.LoadFile("real.txt", kKindScript, buffer), 0);
  EXPECT_NE(buffer, Bytes("outside"));
}
