// A rendered scene compared with a committed picture: window 0 with a speaker, ruby, colours, sizes, an icon,
// half-width text and the click-wait icon, and window 1 in vertical writing. Set NVX_UPDATE_GOLDEN=1 to
// write the picture again (look at it before committing it).
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <span>

#include "MessageTestUtil.h"
#include "platform/PngWriter.h"
#include "script/message/MessageDisplay.h"
#include "script/message/MessageRenderer.h"

using namespace msgtest;

namespace {

// The target surface, the golden picture and both pixel buffers share this size. ReadPng refuses a
// picture of any other size, so a change here needs the picture written again.
constexpr int kW = 1024, kH = 768;

// Without NVX_SOURCE_DIR the path is relative to the working directory, so the test then has to
// run from the source root.
std::filesystem::path GoldenPath() {
  const char* source = std::getenv("NVX_SOURCE_DIR");
  return std::filesystem::path(source ? source : ".") / "tests/script/message/golden/page.png";
}

bool ReadPng(const std::filesystem::path& path, std::vector<uint32_t>& xrgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // Set after the header is read, because that call fills in the file's own format. On a
  // little-endian machine the bytes B, G, R, A load as 0xAARRGGBB: 50, 100, 200, 255 become
  // 0xFFC86432, and the mask below leaves 0xC86432.
  image.format = PNG_FORMAT_BGRA;
  if (image.width != uint32_t(kW) || image.height != uint32_t(kH)) return false;
  xrgb.assign(size_t(kW) * kH, 0);
  bool ok = png_image_finish_read(&image, nullptr, xrgb.data(), 0, nullptr) != 0;
  for (uint32_t& p : xrgb) p &= 0xFFFFFF;
  return ok;
}

// The pictures are loose files, while the tables are only collected until OpenArchives packs them
// into dat.arc, so that call comes last.
void WritePictures(DataFolder& data) {
  // The built-in frame: a body of alpha 93, a magenta rim (the tint) and green corners (left out).
  data.WriteFile("win.BMP", MakeBmp32(1024, 240, [](int x, int y) -> Rgba {
                   // Tested before the rim, since the 12-pixel corner squares overlap the 4-pixel
                   // rim: (0, 0) meets both conditions and must come out green.
                   bool corner = (x < 12 || x >= 1012) && (y < 12 || y >= 228);
                   if (corner) return {0, 255, 0, 255};
                   if (x < 4 || x >= 1020 || y < 4 || y >= 236) return {255, 0, 255, 255};
                   return {20, 30, uint8_t(60 + y / 8), 93};
                 }));
  data.WriteFile("win2.bmp", MakeBmp32(260, 470, [](int x, int y) -> Rgba {
                   return {uint8_t(60 + x / 10), 20, 40, uint8_t(y < 3 || y > 466 ? 255 : 170)};
                 }));
  // Nine frames of the click-wait icon: a square that grows.
  data.WriteFile("icon.bmp", MakeBmp32(432, 40, [](int x, int y) -> Rgba {
                   // f is the frame, 0 to 8, and cx, cy are measured from that frame's centre. The
                   // square is 9 pixels wide in frame 0 and 25 in frame 8.
                   int f = x / 48, cx = x % 48 - 24, cy = y - 20;
                   bool in = std::abs(cx) <= 4 + f && std::abs(cy) <= 4 + f;
                   return in ? Rgba{255, 220, 0, 255} : Rgba{0, 0, 0, 0};
                 }));
  data.WriteFile("star.bmp", MakeBmp32(32, 32, [](int x, int y) -> Rgba {
                   int dx = x - 16, dy = y - 16;
                   bool in = std::abs(dx) + std::abs(dy) < 15;
                   return in ? Rgba{255, uint8_t(120 + x * 4), 40, 255} : Rgba{0, 0, 0, 0};
                 }));
  data.WriteFile("name.bmp", MakeBmp32(200, 40, [](int x, int) -> Rgba { return {uint8_t(x), 90, 160, 255}; }));
  data.AddTable("name.csv", u8"name,a,b,c,x,y,w,h\r\nミナ,0,0,0,0,0,160,34\r\n");
  data.AddTable("iconlist.csv", u8"no,name,file\r\n0,星,star.bmp\r\n");
  data.OpenArchives();
}

}  // namespace

TEST(GoldenPageTest, RenderedWindowsMatchThePicture) {
  if (!HaveFont()) GTEST_SKIP() << "needs " << kFontFile << " (fonts-ipafont-gothic)";
  // Its constructor makes the file system and error log current, so it comes before anything that
  // loads. Declared first, it is also destroyed after the renderer and display.
  DataFolder data;
  WritePictures(data);

  MessageRenderer renderer;
  ASSERT_TRUE(renderer.LoadFont(kFontFile));
  // Needed before AppendIcon, which stores the icon's index in the cell when it is appended.
  ASSERT_TRUE(renderer.Icons().Load());
  CMessageDisplay display;
  display.StartGame(FrameLook{});
  ASSERT_TRUE(display.SetFramePicture(1, "win2.bmp"));

  MessageWindowRecord windows[3];
  for (MessageWindowRecord& w : windows) w.settings = InitialWindowSettings({255, 255, 255});
  // Window 0 along the bottom, with its text origin inside the frame.
  MessageWindowRecord& w0 = windows[0];
  w0.windowX = 0;
  // 528 plus the frame's height of 240 is 768, the bottom of the target.
  w0.windowY = 528;
  w0.settings.hidden = 0;
  w0.settings.originX = 60;
  w0.settings.originY = 40;
  renderer.ApplyWindowSettings(w0.settings, 1024, 240);
  SetSpeaker(w0, sjis(u8"ユウ"));
  renderer.DrawSpeakerName(display.NameSurface(), w0.speaker);
  renderer.AppendText(w0, sjis(u8"今日は"));
  renderer.AppendRuby(w0, sjis(u8"星空"), sjis(u8"ほしぞら"));
  renderer.AppendText(w0, sjis(u8"がきれいだね。"));
  renderer.AppendIcon(w0, sjis(u8"星"));
  // Colour and size are renderer state copied into each cell as it is appended, so they affect
  // only the text that follows.
  renderer.SetColour({255, 200, 80});
  renderer.SetSize(32);
  renderer.AppendText(w0, sjis(u8"「大きな声」"));
  renderer.SetColour({255, 255, 255});
  renderer.SetSize(22);
  renderer.AppendText(w0, sjis(u8"\r\nThe night sky, 1234 stars! (ASCII)\r\n"));
  renderer.SetColour({120, 220, 255});
  renderer.SetSize(16);
  renderer.AppendText(w0, sjis(u8"小さな文字で、終わり。"));
  renderer.RenderPage(w0, display.TextSurface(0), false, true);

  // Window 1 on the right, in vertical writing.
  MessageWindowRecord& w1 = windows[1];
  // The 260 x 470 frame ends at x 1000 and y 500, clear of window 0, which starts at y 528.
  w1.windowX = 740;
  w1.windowY = 30;
  w1.settings.hidden = 0;
  w1.settings.vertical = 1;
  w1.settings.originX = 20;
  w1.settings.originY = 20;
  renderer.ApplyWindowSettings(w1.settings, 260, 470);
  // Placement turns the cells by the page's own flag, which is separate from the one in the
  // settings.
  w1.vertical = 1;
  renderer.AppendText(w1, sjis(u8"縦書きの「ページ」です。\r\n"));
  renderer.AppendRuby(w1, sjis(u8"漢字"), sjis(u8"かんじ"));
  renderer.AppendText(w1, sjis(u8"ー、ABC（括弧）"));
  renderer.RenderPage(w1, display.TextSurface(1), false, true);

  CDirectDrawSurface target;
  ASSERT_EQ(target.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  {
    uint8_t* p = target.Lock();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint8_t* q = p + size_t(y) * size_t(target.GetPitch()) + size_t(x) * 4;
        // A gradient makes the background under translucent parts depend on position. The largest
        // values are 215, 123 and 95, so no byte wraps.
        q[0] = uint8_t(120 + y / 8);
        q[1] = uint8_t(60 + x / 16);
        q[2] = uint8_t(40 + (x + y) / 32);
        q[3] = 0;
      }
    target.Unlock();
  }
  // Completes the reveal before drawing, so the picture does not depend on timing.
  for (MessageWindowRecord& w : windows) MessageRenderer::RevealAll(w);
  WindowsFrameState state;
  state.clickWait = true;
  display.DrawWindows(target, std::span<MessageWindowRecord, 3>(windows), renderer, state);
  EXPECT_TRUE(data.logLines.empty()) << data.logLines.front();

  std::vector<uint32_t> got(size_t(kW) * kH);
  ASSERT_EQ(target.CopyToXrgb(reinterpret_cast<uint8_t*>(got.data()), kW * 4), 0);
  // Any value counts, even 0. The picture is then read back below, so such a run compares the
  // rendering with itself.
  if (std::getenv("NVX_UPDATE_GOLDEN")) {
    std::string error;
    ASSERT_TRUE(
        platform::WritePngXrgb(GoldenPath(), reinterpret_cast<const uint8_t*>(got.data()), kW, kH, kW * 4, &error))
        << error;
  }
  std::vector<uint32_t> want;
  ASSERT_TRUE(ReadPng(GoldenPath(), want)) << "no golden picture at " << GoldenPath();
  size_t differing = 0, first = 0;
  // The count goes up only on a difference, and first keeps the earliest index: 2050 is reported
  // as (2, 2).
  for (size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i] && differing++ == 0) first = i;
  EXPECT_EQ(differing, 0u) << "first at (" << first % kW << ", " << first / kW << "): " << std::hex << got[first]
                           << " instead of " << want[first];
}
