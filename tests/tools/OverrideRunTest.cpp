// The override folder in the whole program: the sample game played headless with a changed script and a
// changed picture as loose files, beside the same run without them; nvx --print-paths names the folder.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "LintTestUtil.h"
#include "platform/PngWriter.h"
#include "resource/Archive.h"

using namespace tooltest;

namespace {

// Drives the built nvx as a child process and judges it only by its exit status, its standard
// output and the files it leaves. The loose script is made by patching the text read from the
// sample's own archive, and both runs share every other setting, so a difference in trace or frame
// comes from the override folder. Dumped frames are decoded to plain RGB and compared by counting
// pixels of one colour. The tests skip themselves when the program they need is not built.
fs::path SampleDir() {
  return BuildDir() / "sample";
}

// Pixels are tightly packed, three bytes each in the order red, green, blue, so rgb.size() is
// width * height * 3.
struct Frame {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// Uses libpng's simplified API: begin parses the header, finish decodes. `bytes` has to stay alive
// until finish returns, because the image reads from that memory.
bool ReadPng(const fs::path& path, Frame& frame) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
  // Has to be set between begin and the size computation: PNG_IMAGE_SIZE depends on the format,
  // and finish converts the pixels to it.
  image.format = PNG_FORMAT_RGB;
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, frame.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  return true;
}

size_t CountColour(const Frame& frame, uint8_t r, uint8_t g, uint8_t b) {
  size_t n = 0;
  // The bound i + 2 keeps the last read inside the buffer and makes an empty frame count as 0.
  for (size_t i = 0; i + 2 < frame.rgb.size(); i += 3)
    n += frame.rgb[i] == r && frame.rgb[i + 1] == g && frame.rgb[i + 2] == b;
  return n;
}

// The sample's main.txt as msg.arc holds it.
std::string SampleScript() {
  // An archive that cannot be opened or read gives an empty string; the search for the original
  // line then finds nothing and the test stops there.
  CArchive archive;
  archive.SetShowMessages(false);
  archive.SetKey(keys::kDefaultArchiveKey);
  if (!archive.Open(SampleDir() / "msg.arc")) return {};
  const ArchiveRecord* record = archive.Find("main.txt");
  if (!record) return {};
  std::string bytes(record->size, '\0');
  if (!archive.Read("main.txt", reinterpret_cast<uint8_t*>(bytes.data()), bytes.size())) return {};
  return bytes;
}

}  // namespace

TEST(OverrideRunTest, LooseFilesReplaceAScriptAndAPictureWithoutRepacking) {
  if (!HaveTool("nvx") || !fs::exists(SampleDir() / "msg.arc")) GTEST_SKIP() << "nvx or the sample is not built";
  testsupport::TempDir dir;
  const fs::path loose = dir / "override";
  fs::create_directories(loose);

  // A translator's fix: one line of the first page, and the field picture in one flat colour.
  std::string script = SampleScript();
  // Both lines are converted to Shift_JIS because the script is patched as raw bytes; the trace is
  // searched for the UTF-8 forms further down.
  const std::string original = S(u8"青空の下、いつもの丘。"), translated = S(u8"翻訳した一行です。");
  size_t at = script.find(original);
  ASSERT_NE(at, std::string::npos);
  script.replace(at, original.size(), translated);
  // The name is in capitals while the run starts main.txt, so the lookup in the override folder
  // has to ignore case.
  ASSERT_TRUE(platform::WriteFileAtomic(loose / "MAIN.TXT", script));
  std::vector<uint32_t> pixels(1024 * 768, 0x00C02060u);  // XRGB: red C0, green 20, blue 60
  ASSERT_TRUE(platform::WritePngXrgb(loose / "bg_field.png", reinterpret_cast<const uint8_t*>(pixels.data()), 1024, 768,
                                     1024 * 4));

  // Frame 60: the field and the clouds over it have faded in, the first page is written.
  auto play = [&](const std::string& name, bool withOverride) {
    std::vector<std::string> args = {"--headless",       "--strict",
                                     "--data",           SampleDir().string(),
                                     "--frames",         "60",
                                     "--dump-at",        "60",
                                     "--dump",           (dir / name).string(),
                                     "--trace",          (dir / (name + ".trace")).string(),
                                     "--save-dir",       (dir / (name + "-save")).string(),
                                     "--display-format", "8888",
                                     "--seed",           "1",
                                     "--start",          "main.txt"};
    args.push_back("--override-dir");
    // The plain run gets a folder that was never created, so no override folder set elsewhere can
    // change it.
    args.push_back(withOverride ? loose.string() : (dir / "none").string());
    return RunTool("nvx", args).status;
  };
  ASSERT_EQ(play("plain", false), 0);
  ASSERT_EQ(play("loose", true), 0);

  std::string plainTrace, looseTrace;
  ASSERT_TRUE(platform::ReadWholeFile(dir / "plain.trace", plainTrace));
  ASSERT_TRUE(platform::ReadWholeFile(dir / "loose.trace", looseTrace));
  EXPECT_NE(plainTrace.find(U8(u8"青空の下、いつもの丘。")), std::string::npos);
  EXPECT_EQ(looseTrace.find(U8(u8"青空の下、いつもの丘。")), std::string::npos);
  EXPECT_NE(looseTrace.find(U8(u8"翻訳した一行です。")), std::string::npos) << looseTrace.substr(0, 2000);

  Frame plain, changed;
  ASSERT_TRUE(ReadPng(dir / "plain" / "frame-000060.png", plain));
  ASSERT_TRUE(ReadPng(dir / "loose" / "frame-000060.png", changed));
  ASSERT_EQ(plain.rgb.size(), changed.rgb.size());
  // Wherever the clouds leave the field bare, it is the loose picture's colour; the packed field has none of it.
  const size_t bare = CountColour(changed, 0xC0, 0x20, 0x60);
  // rgb.size() / 3 is the number of pixels, and a quarter of those must show the flat colour.
  EXPECT_GT(bare, changed.rgb.size() / 3 / 4) << "a quarter of the frame at least";
  EXPECT_EQ(CountColour(plain, 0xC0, 0x20, 0x60), 0u);
}

// Three states in turn: no nvx.ini gives the default folder, which does not exist here; a relative
// name is taken from the data folder, and fr was created beforehand; an empty value turns the
// folder off.
TEST(OverrideRunTest, PrintPathsNamesTheFolder) {
  if (!HaveTool("nvx")) GTEST_SKIP() << "nvx is not built";
  testsupport::TempDir dir;
  fs::create_directories(dir / "game" / "fr");
  const std::string data = (dir / "game").string();
  ToolRun run = RunTool("nvx", {"--print-paths", "--data", data});
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.out.find("override: " + data + "/override (not there)\n"), std::string::npos) << run.out;
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "game" / "nvx.ini", "override_dir = fr\n"));
  run = RunTool("nvx", {"--print-paths", "--data", data});
  EXPECT_NE(run.out.find("override: " + data + "/fr\n"), std::string::npos) << run.out;
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "game" / "nvx.ini", "override_dir =\n"));
  run = RunTool("nvx", {"--print-paths", "--data", data});
  EXPECT_NE(run.out.find("override: none\n"), std::string::npos) << run.out;
}
