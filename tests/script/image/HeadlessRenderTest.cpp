// A small scene played by the nvx program headless: the dumped frame must equal, pixel for pixel, the
// picture this test paints from the same known inputs.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ImageTestUtil.h"
#include "platform/PngWriter.h"

using namespace imgtest;

namespace {

// Runs the nvx program as a separate process on a small generated game, then compares one dumped
// frame with a picture built here from plain rectangles. The test writes the bitmaps and script,
// opens the archives, runs the command and paints the expected scene. That scene is saved as a PNG
// and loaded back, so both images reach the comparison through ReadPng in the same pixel form. Any
// differing pixel fails the test, with the first position and the program's output in the message.
constexpr int kW = 1024, kH = 768;

// One 32-bit value per pixel, red in bits 16 to 23, row after row, starting black.
struct Picture {
  std::vector<uint32_t> xrgb = std::vector<uint32_t>(size_t(kW) * kH, 0);
  // The rectangle is clipped to the frame. A later call overwrites an earlier one, so callers must
  // paint from back to front.
  void Fill(int x, int y, int w, int h, uint32_t colour) {
    for (int j = std::max(y, 0); j < std::min(y + h, kH); ++j)
      for (int i = std::max(x, 0); i < std::min(x + w, kW); ++i) xrgb[size_t(j) * kW + size_t(i)] = colour;
  }
};

// Returns false if the file cannot be opened or decoded; if opening fails, the outputs are left
// unchanged.
bool ReadPng(const std::filesystem::path& path, std::vector<uint32_t>& xrgb, int& width, int& height) {
  png_image image{};
  // libpng rejects the structure unless the version is set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Setting the format between the two read calls makes libpng convert to it; bytes in B, G, R, A
  // order form 0xAARRGGBB on a little-endian machine.
  image.format = PNG_FORMAT_BGRA;
  width = int(image.width);
  height = int(image.height);
  xrgb.assign(size_t(width) * size_t(height), 0);
  bool ok = png_image_finish_read(&image, nullptr, xrgb.data(), 0, nullptr) != 0;
  // Alpha is dropped so that only colour is compared.
  for (uint32_t& p : xrgb) p &= 0xFFFFFF;
  return ok;
}

// A missing file gives an empty string, so it can be used in a failure message without a check.
std::string ReadOutput(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The colour fade of the blend tables, R[d][f] + P[c][f] per byte.
uint32_t Tint(uint32_t pixel, int r, int g, int b, int level) {
  // The two products are truncated separately, as in the tables. At level 128, 200 toward 255
  // gives 200 - 100 + 128 = 228, and 100 toward 0 gives 50.
  auto fade = [level](int d, int c) { return d - d * level / 255 + c * level / 255; };
  return Rgb(fade(int(pixel >> 16) & 255, r), fade(int(pixel >> 8) & 255, g), fade(int(pixel) & 255, b));
}

}  // namespace

TEST(HeadlessRenderTest, DumpedFrameEqualsThePaintedScene) {
  const char* buildDir = std::getenv("NVX_BUILD_DIR");
  std::filesystem::path nvx = buildDir ? std::filesystem::path(buildDir) / "bin" / "nvx" : "";
  // Without NVX_BUILD_DIR or the program in its bin folder the test is skipped, not failed.
  if (nvx.empty() || !std::filesystem::exists(nvx)) GTEST_SKIP() << "the nvx program is not built";

  DataFolder data;
  const uint32_t bg = Rgb(40, 60, 80), a = Rgb(10, 200, 30), b = Rgb(200, 100, 0), c = Rgb(0, 0, 250);
  auto solid = [](uint32_t colour, int w, int h) {
    return SolidBmp(w, h, {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 255});
  };
  data.WriteFile("bg.bmp", solid(bg, kW, kH));
  data.WriteFile("a.bmp", solid(a, 200, 300));
  data.WriteFile("b.bmp", solid(b, 100, 100));
  data.WriteFile("c.bmp", solid(c, 64, 64));
  // Background, a character in the centre over one that moves in under it, a tinted one on the left,
  // a grey one, and the letterbox drawn just above the background.
  std::string script = sjis(
      u8"<ImageLoad 0, bg.bmp, 0, 0>\r\n"
      u8"<ImageLoad 1, a.bmp, 中>\r\n"
      u8"<ImageLoad 2, b.bmp, 左>\r\n"
      u8"<ImageRGBA 2, 255, 0, 0, 128>\r\n"
      u8"<ImageLoad 3, c.bmp, 10, 10>\r\n"
      u8"<ImageMono 3, ON>\r\n"
      u8"<ImagePry 1, 3>\r\n"
      u8"<RkoScope ON, ON>\r\n"
      u8"<ImageMove 3, 4, 450, 450, ON, +, ->\r\n"
      u8"<ImageVisible 4, ON>\r\n");
  data.AddScript("main.txt", script);
  data.OpenArchives();

  // Frame 30 is dumped to leave the four-frame move time to finish; the run goes on to frame 40,
  // past the dump.
  std::filesystem::path dump = data.path() / "dump";
  std::string command = "'" + nvx.string() + "' --headless --data '" + data.path().string() + "' --save-dir '" +
                        (data.path() / "save").string() + "' --start main.txt --frames 40 --dump '" + dump.string() +
                        "' --dump-at 30 > '" + (data.path() / "out.txt").string() + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  Picture expected;
  expected.Fill(0, 0, kW, kH, bg);
  expected.Fill(0, 0, kW, 60, 0);
  // The bars come right after the background, so the pictures painted next cover them: the tinted
  // one spans rows 668 to 767, inside the bottom bar.
  expected.Fill(0, kH - 152, kW, 152, 0);
  // Grey is the mean of the three channels, 250 / 3 = 83. The character painted last starts at row
  // 468, so only rows 450 to 467 of this square stay visible.
  expected.Fill(450, 450, 64, 64, Rgb(250 / 3, 250 / 3, 250 / 3));
  expected.Fill(256 - 50, kH - 100, 100, 100, Tint(b, 255, 0, 0, 128));
  expected.Fill(512 - 100, kH - 300, 200, 300, a);
  std::filesystem::path golden = data.path() / "golden.png";
  ASSERT_TRUE(platform::WritePngXrgb(golden, reinterpret_cast<const uint8_t*>(expected.xrgb.data()), kW, kH, kW * 4));

  std::vector<uint32_t> want, got;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPng(golden, want, w, h));
  ASSERT_TRUE(ReadPng(dump / "frame-000030.png", got, w, h)) << "no frame dumped";
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  // Counts all mismatches but keeps the index of the first; x is its remainder by the width and y
  // the quotient.
  size_t differing = 0, first = 0;
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at (" << first % kW << ", " << first / kW << "): " << std::hex << got[first]
                           << " instead of " << want[first] << "\n"
                           << ReadOutput(data.path() / "out.txt");
  // NVX_KEEP_RENDER names a file that receives the dumped frame, and only when pixels differ.
  if (differing && std::getenv("NVX_KEEP_RENDER")) {
    std::filesystem::copy_file(dump / "frame-000030.png", std::getenv("NVX_KEEP_RENDER"),
                               std::filesystem::copy_options::overwrite_existing);
  }
}
