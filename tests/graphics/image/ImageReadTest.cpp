// Reading pictures into DIBs, planes and surfaces: the archive and disk paths, the image search
// order, the logs, and the animation pre-load list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "graphics/AlphaPlane.h"
#include "graphics/DIB.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceRegistry.h"
#include "graphics/image/AnimePreloadList.h"
#include "graphics/image/DecodedImage.h"
#include "graphics/image/ImageFixtures.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Archive.h"
#include "resource/ArchiveWriter.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

using fixtures::Bytes;

namespace {

// Copies a UTF-8 literal byte for byte into a std::string. Expected error log lines use it because
// the observer converts them to UTF-8, whereas names handed to the loaders and the expected debug
// log text go through sjis().
std::string U8(std::u8string_view s) {
  return std::string(s.begin(), s.end());
}

// Ignores the coordinates, so a single pixel is enough to tell which file was loaded. The alpha
// value reaches the file only for 32-bit BMPs or an attached plane.
fixtures::PixelFn Solid(uint8_t b, uint8_t g, uint8_t r, uint8_t a = 255) {
  return [=](int, int) { return fixtures::Bgra{b, g, r, a}; };
}

// Takes red, green, blue, the reverse of Solid. The decoded rows hold blue first, so RgbPng(2, 2,
// 10, 20, 30) reads back as 30 in byte 0.
Bytes RgbPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  fixtures::PngLayout layout;
  layout.width = width;
  layout.height = height;
  layout.samples = [=](int, int) { return std::vector<uint32_t>{r, g, b}; };
  return fixtures::MakePng(layout);
}

// A data folder with archives, a file system over it, and logs the test can read.
class ImageReadTest : public testing::Test {
 protected:
  // Registers the fixture's own log, backend, registry and file system as the current ones, which
  // is how the loaders reach them without being passed any.
  void SetUp() override {
    m_data = m_root / "data";
    std::filesystem::create_directories(m_data);
    m_log.Setup(1, nullptr, "");
    // An empty stamp keeps the time out of the lines, so tests can compare whole messages.
    m_log.stamp = [] { return std::string(); };
    m_log.observer = [this](const std::string& line) { lines.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
    m_backend.printBoxes = false;
    platform::SetCurrentBackend(&m_backend);
    CSurfaceRegistry::SetCurrent(&m_registry);
    m_files.SetBaseDirectory(m_data);
    m_files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    CFileSystem::SetCurrent(&m_files);
  }
  // Clears the current pointers in the reverse order of SetUp. The objects are members of the
  // fixture, and a pointer left behind would dangle once it is destroyed.
  void TearDown() override {
    CFileSystem::SetCurrent(nullptr);
    CSurfaceRegistry::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
    CGameErrorLog::SetCurrent(nullptr);
  }

  // Creates missing parent folders, so tests can name files in subfolders. An existing file is
  // replaced, and binary mode keeps newline bytes inside pictures unchanged.
  void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The key must match the one SetKeys registered for that archive: sys.arc has the system key,
  // the others share the archive key. Each call writes the whole archive anew.
  void Pack(const std::string& file, const std::vector<ArchiveSource>& entries) {
    std::string key(file == "sys.arc" ? keys::kDefaultSystemKey : keys::kDefaultArchiveKey);
    std::string bytes;
    ASSERT_TRUE(BuildArchive(entries, 0, key, bytes));
    WriteFile(m_data / file, Bytes(bytes.begin(), bytes.end()));
  }
  // The main archives (dat.arc with the given tables), the given image sub-archives, then opened.
  void Open(const std::vector<ArchiveSource>& tables,
            const std::vector<std::pair<std::string, ArchiveSource>>& images) {
    // The main archives get a placeholder entry where the test has nothing to put in them, so none
    // is packed empty.
    Pack("msg.arc", {{"main.txt", {'x'}}});
    Pack("sys.arc", {{"system1.lib", {'x'}}});
    Pack("dat.arc", tables.empty() ? std::vector<ArchiveSource>{{"none.csv", {'x'}}} : tables);
    // Entries are gathered by archive before packing. Calling Pack once per image would overwrite
    // the archive and keep just the last entry.
    std::map<std::string, std::vector<ArchiveSource>> byArchive;
    for (const auto& [archive, entry] : images) byArchive[archive].push_back(entry);
    for (const auto& [archive, entries] : byArchive) Pack(archive, entries);
    ASSERT_EQ(m_files.OpenArchives(), 1);
    // Drops whatever opening the archives logged, so later checks count only lines from the reads.
    lines.clear();
  }

  // Declared first and so destroyed last, after m_files, which works on the folder below it.
  testsupport::TempDir m_root;
  std::filesystem::path m_data;
  CGameErrorLog m_log;
  platform::HeadlessBackend m_backend;
  CSurfaceRegistry m_registry;
  CFileSystem m_files;
  std::vector<std::string> lines;
};

// Blue, green, red of an 8888 surface pixel.
std::array<uint8_t, 3> SurfacePixel(CDirectDrawSurface& surface, int x, int y) {
  // GetPitch counts bytes, so pixel (1, 1) lies at pitch + 4. The three bytes are copied out
  // before Unlock, and no pointer into the surface outlives the lock.
  const uint8_t* p = surface.Lock() + size_t(y) * surface.GetPitch() + size_t(x) * 4;
  std::array<uint8_t, 3> bgr{p[0], p[1], p[2]};
  surface.Unlock();
  return bgr;
}

}  // namespace

TEST_F(ImageReadTest, ExtensionChoosesTheDecoder) {
  const Bytes png = RgbPng(2, 2, 10, 20, 30);
  WriteFile(m_data / "pic.PNG", png);
  // Valid PNG bytes under a .bmp name must fail, which proves that the content is not examined to
  // pick a decoder. The name without an extension below is read as a BMP.
  WriteFile(m_data / "png-bytes.bmp", png);
  WriteFile(m_data / "plain", fixtures::MakeBmp(3, 2, 24));
  CDIB a, b, c;
  EXPECT_EQ(a.Read("pic.PNG"), kImageOk);
  EXPECT_EQ(a.DibRow(1)[0], 30);
  EXPECT_EQ(b.Read("png-bytes.bmp"), kImageBadFormat);
  EXPECT_EQ(c.Read("plain"), kImageOk);
  EXPECT_EQ(c.GetWidth(), 3);
}

TEST_F(ImageReadTest, InvalidFormatIsLoggedOnlyOnTheArchivePath) {
  Open({}, {{"ev2.arc", {"pal.bmp", fixtures::MakeBmp(4, 4, 8)}}});
  WriteFile(m_data / "pal.bmp", fixtures::MakeBmp(4, 4, 8));
  const std::string text = sjis(u8"CDIB::Readで無効なフォーマットのファイル pal.bmp");

  // A marker message: if it is still the last one after the disk read, that read logged nothing.
  DebugLog().Printf("before");
  CDIB fromDisk;
  // A null archive means the disk, even though ev2.arc holds the same name.
  EXPECT_EQ(fromDisk.Read("pal.bmp", nullptr), kImageBadFormat);
  EXPECT_EQ(DebugLog().GetLastMessage(), "before");

  CDIB fromArchive;
  EXPECT_EQ(fromArchive.Read("pal.bmp", m_files.FindImageArchive("pal.bmp")), kImageBadFormat);
  EXPECT_EQ(DebugLog().GetLastMessage(), text);
  EXPECT_FALSE(fromArchive.IsCreated());
  // Neither path reports a bad format in the error log; the archive path uses the debug log alone.
  EXPECT_TRUE(lines.empty());
}

TEST_F(ImageReadTest, DamagedPicturesFailWithTheirNameInTheErrorLog) {
  Bytes cutBmp = fixtures::MakeBmp(4, 4, 32);
  // Rows of 16 bytes have no padding here, so the lost byte is real data: the alpha of the last
  // pixel in picture row 0.
  cutBmp.resize(cutBmp.size() - 1);
  Bytes cutPng = RgbPng(8, 8, 1, 2, 3);
  // Removes the 12-byte IEND chunk and the last 8 bytes of the image data chunk before it, so
  // decoding starts normally and fails late.
  cutPng.resize(cutPng.size() - 20);
  Open({}, {{"bg.arc", {"cut.bmp", cutBmp}}});
  WriteFile(m_data / "cut.png", cutPng);

  CDIB a, b;
  EXPECT_EQ(a.Read("cut.bmp", m_files.FindImageArchive("cut.bmp")), kImageDamaged);
  EXPECT_EQ(b.Read("cut.png", nullptr), kImageDamaged);
  EXPECT_FALSE(a.IsCreated());
  EXPECT_FALSE(b.IsCreated());
  // A failure midway must leave neither pixels nor an alpha plane behind.
  EXPECT_FALSE(b.GetAlphaPlane().HasStorage());
  // One line per failed read, in the order of the reads.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], U8(u8"[×]画像ファイルが壊れているか大きすぎます [cut.bmp]"));
  EXPECT_EQ(lines[1], U8(u8"[×]画像ファイルが壊れているか大きすぎます [cut.png]"));
}

TEST_F(ImageReadTest, FileNameKeptAsPassedFromArchivesAndWithoutFoldersFromDisk) {
  Open({}, {{"std.arc", {"Chara.bmp", fixtures::MakeBmp(2, 2, 24)}}});
  WriteFile(m_data / "Sub" / "Face.bmp", fixtures::MakeBmp(2, 2, 24));
  CDIB a, b;
  ASSERT_EQ(a.Read("CHARA.BMP", m_files.FindImageArchive("CHARA.BMP")), kImageOk);
  // The caller's spelling is kept, not the "Chara.bmp" stored in the archive.
  EXPECT_STREQ(a.DibFileName(), "CHARA.BMP");
  // On disk every part of the name is matched without regard to case.
  ASSERT_EQ(b.Read("sub\\FACE.bmp", nullptr), kImageOk);
  // The folder is dropped, but the case is still the caller's and not that of Face.bmp on disk.
  EXPECT_STREQ(b.DibFileName(), "FACE.bmp");
}

TEST_F(ImageReadTest, DiskNamesNeverLeaveTheDataFolder) {
  const Bytes bmp = fixtures::MakeBmp(2, 2, 24);
  // This file really exists, so kImageNotFound below comes from refusing the name and not from a
  // missing picture.
  WriteFile(m_root / "outside.bmp", bmp);
  WriteFile(m_data / "inside.bmp", bmp);
  const std::string absolute = (m_root / "outside.bmp").string();
  // Covers parent steps with either separator, an absolute path, a drive prefix, an empty name, a
  // folder without a file, and parent steps placed after a harmless first part.
  for (const char* name : {"..\\outside.bmp", "../outside.bmp", absolute.c_str(), "C:outside.bmp", "", "sub\\",
                           ".\\..\\outside.bmp", "inside.bmp\\..\\..\\outside.bmp"}) {
    CDIB dib;
    EXPECT_EQ(dib.Read(name, nullptr), kImageNotFound) << name;
  }
  CDIB dib;
  // The control case: a plain name in the same folder still loads, whatever its case.
  EXPECT_EQ(dib.Read("INSIDE.bmp", nullptr), kImageOk);
}

TEST_F(ImageReadTest, JapaneseNamesOnDiskInUtf8OrShiftJis) {
  const std::string name = sjis(u8"背景Ａ.bmp");
  // This name is stored as UTF-8 bytes and the next as Shift-JIS bytes, while both are requested
  // in Shift-JIS. The extensions also differ in case.
  WriteFile(m_data / U8(u8"背景Ａ.BMP"), fixtures::MakeBmp(2, 2, 24));
  WriteFile(m_data / (sjis(u8"立ち絵.bmp")), fixtures::MakeBmp(3, 3, 24));
  CDIB a, b;
  EXPECT_EQ(a.Read(name.c_str(), nullptr), kImageOk);
  EXPECT_EQ(b.Read(sjis(u8"立ち絵.BMP").c_str(), nullptr), kImageOk);
  EXPECT_EQ(b.GetWidth(), 3);
}

TEST_F(ImageReadTest, ReadingIntoAFullDibReturnsFourAndKeepsTheImage) {
  WriteFile(m_data / "a.bmp", fixtures::MakeBmp(2, 2, 24, false, Solid(1, 2, 3)));
  WriteFile(m_data / "b.png", RgbPng(5, 5, 9, 9, 9));
  CDIB dib;
  ASSERT_EQ(dib.Read("a.bmp"), kImageOk);
  // The refused read must leave size, pixels and name as they were; LoadFromMemory below follows
  // the same rule.
  EXPECT_EQ(dib.Read("b.png"), kImageInUse);
  EXPECT_EQ(dib.GetWidth(), 2);
  EXPECT_EQ(dib.DibRow(0)[0], 1);
  EXPECT_STREQ(dib.DibFileName(), "a.bmp");
  const Bytes png = RgbPng(5, 5, 9, 9, 9);
  EXPECT_EQ(dib.LoadFromMemory(png.data(), 0, png.size(), 0), kImageInUse);
  EXPECT_EQ(dib.GetWidth(), 2);
}

TEST_F(ImageReadTest, AlphaFlagAndPlaneOfEachKind) {
  WriteFile(m_data / "plain.bmp", fixtures::MakeBmp(2, 2, 24));
  WriteFile(m_data / "attached.bmp", fixtures::MakeBmp(2, 2, 24, true, Solid(1, 2, 3, 77)));
  WriteFile(m_data / "deep.bmp", fixtures::MakeBmp(2, 2, 32, false, Solid(1, 2, 3, 66)));
  WriteFile(m_data / "rgb.png", RgbPng(2, 2, 1, 2, 3));
  struct Case {
    const char* name;
    // A plain 24-bit BMP gives 0 with a zero plane, whereas an RGB PNG without an alpha channel
    // gives 1 with a plane of 255.
    int hasAlpha;
    uint8_t alpha;
  };
  for (const Case& c :
       {Case{"plain.bmp", 0, 0}, Case{"attached.bmp", 1, 77}, Case{"deep.bmp", 1, 66}, Case{"rgb.png", 1, 255}}) {
    CDIB dib;
    ASSERT_EQ(LoadDib(c.name, &dib), 1);
    ASSERT_TRUE(dib.IsCreated()) << c.name;
    EXPECT_EQ(dib.HasAlpha(), c.hasAlpha) << c.name;
    EXPECT_EQ(dib.GetAlphaPlane().Row(1)[1], c.alpha) << c.name;
  }
}

TEST_F(ImageReadTest, LoadSurfaceSearchesSubArchivesInOrderThenTheDisk) {
  // ev2.arc comes before system.arc although its slot is later.
  Open({}, {{"system.arc", {"same.bmp", fixtures::MakeBmp(2, 2, 24, false, Solid(0, 0, 200))}},
            {"ev2.arc", {"same.bmp", fixtures::MakeBmp(2, 2, 24, false, Solid(200, 0, 0))}},
            {"effect.arc", {"fx.bmp", fixtures::MakeBmp(2, 2, 24, false, Solid(0, 200, 0))}}});
  WriteFile(m_data / "same.bmp", fixtures::MakeBmp(2, 2, 24, false, Solid(9, 9, 9)));
  WriteFile(m_data / "disk.bmp", fixtures::MakeBmp(3, 1, 24, false, Solid(5, 6, 7)));

  CDirectDrawSurface surface;
  EXPECT_EQ(LoadSurface("SAME.bmp", &surface), 1);
  // Each copy of same.bmp has its own colour: blue 200 means ev2.arc, red 200 would mean
  // system.arc, and 9, 9, 9 the disk.
  EXPECT_EQ(SurfacePixel(surface, 1, 1), (std::array<uint8_t, 3>{200, 0, 0}));
  // A plain 24-bit BMP gives a fully opaque surface.
  EXPECT_EQ(surface.GetAlphaPlane().Row(1)[1], 255);

  // The old picture is released first; the name is then found on disk.
  EXPECT_EQ(LoadSurface("disk.bmp", &surface), 1);
  EXPECT_EQ(surface.GetWidth(), 3);
  EXPECT_EQ(SurfacePixel(surface, 2, 0), (std::array<uint8_t, 3>{5, 6, 7}));

  // An archive given by the caller is used as it is.
  EXPECT_EQ(LoadSurface("fx.bmp", &surface, m_files.Slot(6)), 1);
  EXPECT_EQ(SurfacePixel(surface, 0, 0), (std::array<uint8_t, 3>{0, 200, 0}));

  // A missing picture still returns 1, so callers must look at HasPixelMemory to learn whether
  // anything was loaded. The old picture is gone by then, and the error log stays empty.
  EXPECT_EQ(LoadSurface("missing.bmp", &surface), 1);
  EXPECT_FALSE(surface.HasPixelMemory());
  EXPECT_TRUE(lines.empty());
}

TEST_F(ImageReadTest, PlaneTakesTheBlueChannelOfAMaskPicture) {
  // Blue is x * 100 + y, giving 200 at (2, 0) and 101 at (1, 1). Green and red stay at 7 and 9, so
  // reading the wrong channel would be noticed.
  Open({}, {{"effect.arc", {"mask.bmp", fixtures::MakeBmp(3, 2, 24, false, [](int x, int y) {
                              return fixtures::Bgra{static_cast<uint8_t>(x * 100 + y), 7, 9, 0};
                            })}}});
  WriteFile(m_data / "small.png", RgbPng(1, 1, 0, 0, 42));
  CAlphaPlane plane;
  EXPECT_EQ(LoadPlane("mask.bmp", &plane), 1);
  ASSERT_EQ(plane.Width(), 3);
  EXPECT_EQ(plane.Row(0)[2], 200);
  EXPECT_EQ(plane.Row(1)[1], 101);
  // LoadImage refuses a plane that is in use, while LoadPlane on the next line replaces its
  // content.
  EXPECT_EQ(plane.LoadImage("small.png"), kImageInUse);
  EXPECT_EQ(LoadPlane("small.png", &plane), 1);
  ASSERT_EQ(plane.Width(), 1);
  EXPECT_EQ(plane.Row(0)[0], 42);
}

TEST_F(ImageReadTest, PreloadListSharesSurfacesByKey) {
  // The first three lines are skipped whatever they hold, here a heading, a second heading and a
  // blank line. Four rows follow, the last with a name and key too long to be kept whole.
  const std::string csv =
      "file,key\r\n; one more header\r\n\r\n"
      "walk1.bmp,Walk_1\r\n"
      "walk2.png,walk_2,ignored\r\n"
      "gone.bmp,gone\r\n" +
      std::string(40, 'n') + ".bmp," + std::string(40, 'k') + "\r\n";
  Open({{sjis(u8"先読みアニメリスト.csv"), Bytes(csv.begin(), csv.end())}},
       {{"std.arc", {"walk1.bmp", fixtures::MakeBmp(4, 2, 24)}}});
  WriteFile(m_data / "walk2.png", RgbPng(3, 3, 1, 2, 3));

  CAnimePreloadList list;
  ASSERT_EQ(list.Load(sjis(u8"先読みアニメリスト.csv").c_str()), 1);
  ASSERT_EQ(list.Count(), 4);
  // Keys match without regard to case but only as a whole, so "walk" finds nothing although two
  // keys begin with it.
  EXPECT_EQ(list.FindKey("WALK_1"), 0);
  EXPECT_EQ(list.FindKey("walk_2"), 1);
  EXPECT_EQ(list.FindKey("walk"), -1);
  ASSERT_NE(list.GetSurface(0), nullptr);
  // Width 4 comes from std.arc and width 3 from the disk, so the list uses both sources.
  EXPECT_EQ(list.GetSurface(0)->GetWidth(), 4);
  EXPECT_EQ(list.GetSurface(1)->GetWidth(), 3);
  // A row whose picture is missing keeps its key and an empty surface.
  EXPECT_FALSE(list.GetSurface(2)->HasPixelMemory());
  // Names and keys are cut to 31 characters. The 40-letter file name therefore loses its ".bmp" as
  // well.
  EXPECT_EQ(list.FindKey(std::string(31, 'k')), 3);
  EXPECT_EQ(list.FileName(3), std::string(31, 'n'));
  EXPECT_EQ(list.GetSurface(4), nullptr);
  EXPECT_EQ(list.GetSurface(-1), nullptr);

  // A failed load also empties the list, so the four earlier rows do not survive it.
  EXPECT_EQ(list.Load("absent.csv"), 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(ImageReadTest, PreloadListDescramblesLibAndStopsAtAThousandRows) {
  // Three header lines, so that k0 lands at index 0 and each key's number equals its index.
  std::string text = "h\r\nh\r\nh\r\n";
  for (int i = 0; i < 1005; ++i) text += "none" + std::to_string(i) + ".bmp,k" + std::to_string(i) + "\r\n";
  Bytes scrambled(text.begin(), text.end());
  // Scrambled with the key setting for .lib files; the list has to undo this before it can find
  // any row.
  ScrambleBuffer(scrambled.data(), scrambled.size(), LibKeySetting());
  Open({{"anime.lib", scrambled}}, {});

  CAnimePreloadList list;
  ASSERT_EQ(list.Load("anime.lib"), 1);
  // Of 1005 rows the last five are dropped without failing the load. Index 999 is the last one
  // kept, and k1000 is the first one missing. None of the pictures exists, yet the rows still
  // count.
  EXPECT_EQ(list.Count(), CAnimePreloadList::kMaxRows);
  EXPECT_EQ(list.FindKey("K999"), 999);
  EXPECT_EQ(list.FindKey("k1000"), -1);
}
