// CArchive: index scrambling, name folding, reading plain and compressed entries, damaged archives, the cache.
#include <gtest/gtest.h>

#include "ResourceTestUtil.h"
#include "core/EngineClock.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Archive.h"
#include "resource/Lzss.h"

using namespace restest;

namespace {

// Builds small archive files in a temporary folder, opens them with CArchive and checks what can
// be found and read. A key or an entry limit is set before Open, because the index is decoded and
// judged there. ReadAll asks for the size, makes a buffer of that length and reads into it; an
// absent entry gives an empty vector, so a lost entry shows up as a mismatch in the caller. The
// last tests look at the cache behind Read, with clocks the test controls.
std::vector<uint8_t> ReadAll(CArchive& archive, std::string_view name) {
  uint32_t size = 0;
  if (!archive.GetSize(name, size)) return {};
  std::vector<uint8_t> out(size);
  EXPECT_EQ(archive.Read(name, out.data(), out.size()), 1) << archive.LastError();
  return out;
}

}  // namespace

TEST(Archive, KeyRunsAcrossEntryBoundaries) {
  TempDir dir;
  // Two entries, contents "hello" and "world!", index scrambled by subtracting a 7-byte key as one run.
  std::string file = RawArchive({{"first.txt", 5, 5, 96}, {"Second.TXT", 6, 6, 101}}, 0);
  const std::string key = "Abc1234";
  // The 8 header bytes stay plain and the key position does not restart: an index entry is 44
  // bytes, 6 times the 7-byte key plus 2, so the second entry starts at the key's third letter, c.
  for (size_t i = 8; i < file.size(); ++i) file[i] = static_cast<char>(file[i] - key[(i - 8) % key.size()]);
  // Added after the loop because contents are not scrambled; hello lies at 8 + 2 * 44 = 96 and
  // world! at 101, as the entries say.
  file += "helloworld!";
  WriteFile(dir / "a.arc", file);

  CArchive archive;
  archive.SetKey(key);
  ASSERT_EQ(archive.Open(dir / "a.arc"), 1);
  EXPECT_EQ(ReadAll(archive, "FIRST.txt"), Bytes("hello"));
  EXPECT_EQ(ReadAll(archive, "second.txt"), Bytes("world!"));
  EXPECT_EQ(archive.Entries()[1].name, "Second.TXT");

  // The same bytes read with the key restarted per entry (or no key) give other names.
  CArchive wrong;
  ASSERT_EQ(wrong.Open(dir / "a.arc"), 1);
  // Open still returned 1 above: a wrong key does not fail the opening, the names just do not
  // match.
  EXPECT_EQ(wrong.Find("first.txt"), nullptr);
}

TEST(Archive, EmptyKeyLeavesIndexUntouched) {
  TempDir dir;
  std::string file = RawArchive({{"plain.bin", 3, 3, 52}}, 0) + "abc";
  WriteFile(dir / "p.arc", file);
  CArchive archive;
  archive.SetKey("");
  ASSERT_EQ(archive.Open(dir / "p.arc"), 1);
  EXPECT_EQ(ReadAll(archive, "plain.bin"), Bytes("abc"));
}

TEST(Archive, NamesFoldAsciiCaseOnly) {
  TempDir dir;
  std::string se = sjis(u8"セ") + ".bmp";  // trail byte 0x5A ('Z')
  std::string pe = sjis(u8"ペ") + ".bmp";  // 0x83 0x79, a neighbour
  std::string folded = se;
  folded[1] = 'z';  // 0x83 0x7A: what folding the trail byte would wrongly give
  WriteFile(dir / "n.arc",
            MakeArchive({{"BG01.BMP", Bytes("upper")}, {se, Bytes("katakana")}}, false, keys::kDefaultArchiveKey));
  CArchive archive;
  archive.SetKey(keys::kDefaultArchiveKey);
  ASSERT_EQ(archive.Open(dir / "n.arc"), 1);
  EXPECT_EQ(ReadAll(archive, "bg01.bmp"), Bytes("upper"));
  EXPECT_EQ(ReadAll(archive, "Bg01.Bmp"), Bytes("upper"));
  // The extension folds, the name does not. The first byte of セ marks a two-byte character, so the
  // Z value after it is not a letter and must stay.
  EXPECT_EQ(ReadAll(archive, sjis(u8"セ") + ".BMP"), Bytes("katakana"));
  EXPECT_EQ(archive.Find(folded), nullptr);
  EXPECT_EQ(archive.Find(pe), nullptr);
  EXPECT_EQ(CArchive::NormaliseName(se), se);
}

TEST(Archive, StoredLengthZeroIsAbsentAndLaterDuplicatesWin) {
  TempDir dir;
  std::string file = RawArchive({{"empty.txt", 0, 0, 0}, {"dup.txt", 1, 1, 140}, {"DUP.txt", 1, 1, 141}}, 0) + "12";
  WriteFile(dir / "z.arc", file);
  CArchive archive;
  ASSERT_EQ(archive.Open(dir / "z.arc"), 1);
  // Preset to a value other than 0, so the 0 below must have been written by GetSize.
  uint32_t size = 77;
  EXPECT_EQ(archive.GetSize("empty.txt", size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(archive.Exists("empty.txt"), 0);
  EXPECT_EQ(archive.Exists("dup.txt"), 1);
  EXPECT_EQ(ReadAll(archive, "dup.txt"), Bytes("2"));
  // The later of two equal names is the one found. Positions count every entry of the index, the
  // empty one included, so the third has position 2.
  EXPECT_EQ(archive.Find("dup.txt")->position, 2u);
  EXPECT_EQ(archive.Entries().size(), 3u);
}

TEST(Archive, CompressedEntriesIncludingSizeZero) {
  TempDir dir;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "repeat after me " + std::to_string(i % 5) + "\r\n";
  WriteFile(dir / "c.arc", MakeArchive({{"text.txt", Bytes(text)}, {"one.bin", {0x42}}}, true, "k"));
  // A size-0 entry with a stored byte: no output, no token read.
  std::string raw = RawArchive({{"zero.bin", 0, 1, 52}}, 1) + std::string(1, '\0');
  WriteFile(dir / "zero.arc", raw);

  CArchive archive;
  archive.SetKey("k");
  ASSERT_EQ(archive.Open(dir / "c.arc"), 1);
  EXPECT_TRUE(archive.IsCompressed());
  EXPECT_LT(archive.Find("text.txt")->stored, text.size() / 3);
  EXPECT_EQ(ReadAll(archive, "text.txt"), Bytes(text));
  EXPECT_EQ(ReadAll(archive, "one.bin"), std::vector<uint8_t>{0x42});

  CArchive zero;
  ASSERT_EQ(zero.Open(dir / "zero.arc"), 1);
  uint8_t untouched = 0x5A;
  // The stored length of 1 makes the entry present, unlike a stored length of 0, and reading it
  // succeeds without writing.
  EXPECT_EQ(zero.Read("zero.bin", &untouched, 0), 1);
  EXPECT_EQ(untouched, 0x5A);
}

TEST(Archive, MissingFileShowsMessageBox) {
  TempDir dir;
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  platform::SetCurrentBackend(&backend);
  CArchive archive;
  EXPECT_EQ(archive.Open(dir / "none.arc"), 0);
  // The backend is a local and the current-backend pointer is shared, so it is cleared before an
  // ASSERT can leave the test.
  platform::SetCurrentBackend(nullptr);
  ASSERT_EQ(backend.shownBoxes.size(), 1u);
  EXPECT_NE(backend.shownBoxes[0].find(U8(u8"none.arcファイルが見当たりません")), std::string::npos);
  EXPECT_EQ(archive.Find("x"), nullptr);
  EXPECT_EQ(archive.IsOpen(), false);
}

TEST(Archive, OpeningAgainReplacesIndex) {
  TempDir dir;
  WriteFile(dir / "1.arc", MakeArchive({{"a.txt", Bytes("A")}}, false, ""));
  WriteFile(dir / "2.arc", MakeArchive({{"b.txt", Bytes("B")}}, false, ""));
  CArchive archive;
  ASSERT_EQ(archive.Open(dir / "1.arc"), 1);
  ASSERT_EQ(archive.Open(dir / "2.arc"), 1);
  EXPECT_EQ(archive.Find("a.txt"), nullptr);
  EXPECT_EQ(ReadAll(archive, "b.txt"), Bytes("B"));
}

TEST(Archive, DamagedHeadersOpenWithTheWholeEntriesTheyHold) {
  TempDir dir;
  std::string tooMany = RawArchive({{"a", 1, 1, 52}}, 0) + "x";
  PutLe32(tooMany, 0, 2);  // 2 entries need 96 bytes; the file has 53, room for the first
  std::string huge = RawArchive({}, 0);
  // A count of 0xFFFFFFFF times 44 does not fit in 32 bits; the file is just its 8-byte header, so
  // no entries may result.
  PutLe32(huge, 0, 0xFFFFFFFF);
  struct Case {
    std::string file, bytes;
    uint32_t entries;
  };
  for (const Case& c : std::vector<Case>{
           {"empty.arc", "", 0}, {"short.arc", "\x01\x00\x00", 0}, {"many.arc", tooMany, 1}, {"huge.arc", huge, 0}}) {
    WriteFile(dir / c.file, c.bytes);
    CArchive archive;
    ASSERT_TRUE(archive.Open(dir / c.file)) << c.file << ": " << archive.LastError();
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_FALSE(archive.Damage().empty()) << c.file;
    EXPECT_EQ(archive.EntryCount(), c.entries) << c.file;
    EXPECT_EQ(archive.Entries().size(), c.entries) << c.file;
    EXPECT_EQ(ReadAll(archive, "a"), c.entries ? Bytes("x") : std::vector<uint8_t>{}) << c.file;
  }
  // Intact, the damage is empty again; a folder cannot be opened at all.
  CArchive archive;
  WriteFile(dir / "fine.arc", RawArchive({}, 0));
  ASSERT_TRUE(archive.Open(dir / "fine.arc"));
  EXPECT_TRUE(archive.Damage().empty());
  std::filesystem::create_directories(dir / "folder.arc");
  EXPECT_FALSE(archive.Open(dir / "folder.arc"));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_FALSE(archive.LastError().empty());
}

TEST(Archive, DamagedEntriesCannotBeRead) {
  TempDir dir;
  // Index ends at 8 + 44 * 6 = 272; contents: 4 plain bytes.
  std::vector<RawEntry> entries = {
      {"ok.bin", 4, 4, 272},           {"past.bin", 4, 4, 274},          {"offset.bin", 1, 1, 0xFFFFFFF0u},
      {"wrap.bin", 4, 0xFFFFFFFFu, 8}, {"size.bin", 0x7FFFFFFF, 4, 272}, {"zero.bin", 0, 0, 0xFFFFFFFFu},
  };
  WriteFile(dir / "d.arc", RawArchive(entries, 0) + "data");
  CArchive archive;
  // The file is 276 bytes long. past.bin would end at 278, offset.bin starts far behind the end,
  // wrap.bin gives 7 when 8 + 0xFFFFFFFF is added in 32 bits and so could look short, and size.bin
  // claims more bytes than the 4 stored although nothing is compressed.
  ASSERT_EQ(archive.Open(dir / "d.arc"), 1);
  EXPECT_EQ(ReadAll(archive, "ok.bin"), Bytes("data"));
  for (const char* name : {"past.bin", "offset.bin", "wrap.bin", "size.bin"}) {
    // Find hides a damaged entry, while FindAny returns it with the reason, so a caller can report
    // what was lost.
    EXPECT_EQ(archive.Find(name), nullptr) << name;
    ASSERT_NE(archive.FindAny(name), nullptr);
    EXPECT_NE(archive.FindAny(name)->damage, nullptr) << name;
    uint8_t buffer[8];
    EXPECT_EQ(archive.Read(name, buffer, sizeof buffer), 0) << name;
  }
  // With nothing stored there is no range to check, so the wild offset does not count as damage.
  EXPECT_EQ(archive.FindAny("zero.bin")->damage, nullptr);
}

TEST(Archive, CompressedSizeBeyondExpansionIsDamaged) {
  TempDir dir;
  // 17 stored bytes expand to at most 144 (+18 slack): 162 is allowed, 163 is not.
  std::string stream(17, '\0');
  // One flag byte and eight two-byte matches make 17 bytes; at 18 bytes a match that is 144, and
  // 18 more are tolerated. Both entries share the same 17 bytes at 96.
  std::string file = RawArchive({{"fits", 162, 17, 96}, {"over", 163, 17, 96}}, 1) + stream;
  WriteFile(dir / "x.arc", file);
  CArchive archive;
  ASSERT_EQ(archive.Open(dir / "x.arc"), 1);
  EXPECT_NE(archive.Find("fits"), nullptr);
  EXPECT_EQ(archive.Find("over"), nullptr);
  // 17 zero bytes: a flag byte of matches, 8 matches of 3 = 24 bytes, then the stream ends: short.
  std::vector<uint8_t> out(162);
  // The bound at opening looks at lengths alone, so a stream too short for its claim, 24 of 162
  // bytes, is found while reading.
  EXPECT_EQ(archive.Read("fits", out.data(), out.size()), 0);
  EXPECT_NE(archive.LastError().find("ends after"), std::string::npos) << archive.LastError();

  CArchive limited;
  limited.SetEntryLimit(100);
  ASSERT_EQ(limited.Open(dir / "x.arc"), 1);
  EXPECT_EQ(limited.Find("fits"), nullptr);
}

TEST(Archive, ShrunkFileAfterOpenFailsCleanly) {
  TempDir dir;
  std::string file = MakeArchive({{"a.bin", std::vector<uint8_t>(1000, 7)}}, false, "");
  WriteFile(dir / "s.arc", file);
  CArchive archive;
  ASSERT_EQ(archive.Open(dir / "s.arc"), 1);
  // The index stays in memory from Open, so the entry still looks whole while the file now ends
  // inside it. Even its first 10 bytes, which are still on disk, are not handed out as a partial
  // read.
  WriteFile(dir / "s.arc", file.substr(0, 500));
  std::vector<uint8_t> out(1000);
  EXPECT_EQ(archive.Read("a.bin", out.data(), out.size()), 0);
  EXPECT_EQ(archive.Read("a.bin", out.data(), 10), 0);
}

TEST(Archive, CacheServesRepeatReadsAndEvictsLeastUsed) {
  TempDir dir;
  std::vector<ArchiveSource> sources;
  for (char c : std::string("abc")) sources.push_back({std::string(1, c) + ".bin", std::vector<uint8_t>(100, c)});
  WriteFile(dir / "c.arc", MakeArchive(sources, true, ""));
  CArchive archive;
  ASSERT_EQ(archive.Open(dir / "c.arc"), 1);
  CFileCache& cache = archive.GetCache();
  uint32_t now = 1000;
  // Each call gives a later time, so the stamps do not depend on the speed of the run.
  cache.clock = [&] { return now++; };
  // Room for two entries of 100 bytes; a third would make 300.
  cache.SetLimit(250);

  std::vector<uint8_t> out(100);
  ASSERT_EQ(archive.Read("a.bin", out.data(), 100), 1);
  ASSERT_EQ(archive.Read("A.BIN", out.data(), 100), 1);  // a hit
  EXPECT_EQ(out, std::vector<uint8_t>(100, 'a'));
  ASSERT_EQ(archive.Read("b.bin", out.data(), 100), 1);
  ASSERT_EQ(cache.Entries().size(), 2u);
  EXPECT_EQ(cache.Entries()[0].hits, 1u);
  // A third entry passes the limit: the least used (b) goes before c is added.
  ASSERT_EQ(archive.Read("c.bin", out.data(), 100), 1);
  ASSERT_EQ(cache.Entries().size(), 2u);
  // The entry a stays although b was read later: its one hit counts for more than b's newer time.
  EXPECT_EQ(cache.Entries()[0].name, "a.bin");
  EXPECT_EQ(cache.Entries()[1].name, "c.bin");
  EXPECT_EQ(cache.Total(), 200u);

  // With the limit at 0 nothing is kept or found.
  CFileCache off;
  off.SetLimit(0);
  off.Put("x", out.data(), 10);
  EXPECT_TRUE(off.Entries().empty());
  EXPECT_FALSE(off.Find("x"));
}

TEST(Archive, CacheStampsEntriesWithTheEngineClock) {
  platform::VirtualClock virtualClock(4242);
  SetEngineClock(&virtualClock);
  CFileCache cache;
  cache.SetLimit(100);
  // The cache has no clock of its own set here, so the stamp comes from the engine clock: 4242,
  // then 4252 after the advance.
  cache.Put("a", reinterpret_cast<const uint8_t*>("x"), 1);
  virtualClock.Advance(10);
  cache.Put("b", reinterpret_cast<const uint8_t*>("y"), 1);
  SetEngineClock(nullptr);
  ASSERT_EQ(cache.Entries().size(), 2u);
  EXPECT_EQ(cache.Entries()[0].time, 4242u);
  EXPECT_EQ(cache.Entries()[1].time, 4252u);
}
