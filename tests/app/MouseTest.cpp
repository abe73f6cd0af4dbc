// The pointer in logical coordinates in every window size and full-screen mode, and the letterbox mapping
// that turns window points of a scaled picture back into client coordinates.
#include <gtest/gtest.h>

#include "FrameTestApp.h"
#include "app/Mouse.h"
#include "platform/Messages.h"
#include "platform/sdl/Letterbox.h"

using namespace frametest;
using platform::MakePointParam;

// Checks the pointer in two ways: first the bare scaling from window pixels to logical
// coordinates, then the same result through a running application that is fed window messages.
// Moves go in through app.Send and GetMousePosition is read afterwards, so each expected value
// depends on both the last move and the display mode set by then. Button messages are checked for
// their effect on pointer capture. The letterbox test is pure arithmetic and needs no application.
TEST(MouseTest, ScaleFactorsOfTheWindowSizes) {
  struct Case {
    int mode, x, y, lx, ly;
  };
  // Mode 0 keeps the point, mode 1 multiplies by 1024/640 = 1.6 and mode 2 by 1024/800 = 1.28. So
  // 639 gives 1022.4, cut to 1022, and -3 gives -4.8, cut to -4 where rounding down would give -5.
  const Case cases[] = {
      {0, 320, 240, 320, 240},  {1, 320, 240, 512, 384},  {2, 400, 300, 512, 384},
      {1, 639, 479, 1022, 766}, {2, 799, 599, 1022, 766}, {1, 5, 3, 8, 4},
      {2, 1, 1, 1, 1},          {1, -5, -3, -8, -4},  // truncated towards zero
  };
  for (const Case& c : cases) {
    MousePoint p = ScaleMousePosition(c.x, c.y, c.mode, 1024);
    EXPECT_EQ(p.x, c.lx) << c.mode << " " << c.x;
    EXPECT_EQ(p.y, c.ly) << c.mode << " " << c.y;
  }
}

TEST(MouseTest, GetMousePositionFollowsMovesSizeModesAndWideOffsets) {
  RunApp([](FrameApp& app) {
    EXPECT_EQ(GetMousePosition().x, 0) << "before the first move";
    app.Send(platform::WM_MOUSEMOVE, platform::MK_SHIFT, MakePointParam(320, 240));
    EXPECT_EQ(GetMousePosition().x, 320);
    EXPECT_EQ(app.Mouse().State(), uint32_t{platform::MK_SHIFT});

    // No move follows this change: the point (320, 240) sent earlier must now read as 320 * 1.6 =
    // 512 and 240 * 1.6 = 384.
    app.SetDisplayMode(0, 0, 1, 1, 0);
    EXPECT_EQ(GetMousePosition().x, 512);
    EXPECT_EQ(GetMousePosition().y, 384);
    app.SetDisplayMode(0, 0, 2, 1, 0);
    app.Send(platform::WM_MOUSEMOVE, 0, MakePointParam(400, 300));
    EXPECT_EQ(GetMousePosition().x, 512);
    EXPECT_EQ(GetMousePosition().y, 384);

    // Wide full screen: the picture starts at the offset; points on the border are outside it.
    app.SetDisplayMode(1, 1, 0, 0, 0);
    // The offset 168 is (1360 - 1024) / 2, the border beside a 1024 wide picture centred on 1360.
    app.Send(platform::WM_MOUSEMOVE, 0, MakePointParam(168 + 512, 384));
    EXPECT_EQ(GetMousePosition().x, 512);
    EXPECT_EQ(GetMousePosition().y, 384);
    // Border points are not clamped to the picture: 100 - 168 = -68.
    app.Send(platform::WM_MOUSEMOVE, 0, MakePointParam(100, 10));
    EXPECT_EQ(GetMousePosition().x, -68);

    app.SetDisplayMode(1, 0, 0, 0, 0);
    app.Send(platform::WM_MOUSEMOVE, 0, MakePointParam(100, 10));
    EXPECT_EQ(GetMousePosition().x, 100);
  });
  platform::HeadlessDisplay display;
  // With 1360x768 refused the offset becomes 128, which is (1280 - 1024) / 2, so window x 128 is
  // the picture's first column.
  display.refusedModes = {{1360, 768}};
  RunApp(display, [](FrameApp& app) {
    app.SetDisplayMode(1, 1, 0, 0, 0);
    app.Send(platform::WM_MOUSEMOVE, 0, MakePointParam(128, 0));
    EXPECT_EQ(GetMousePosition().x, 0);
  });
}

TEST(MouseTest, ButtonsCaptureAndReleaseThePointer) {
  RunApp([](FrameApp& app) {
    app.Send(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, MakePointParam(1, 1));
    EXPECT_TRUE(app.Mouse().LeftDown());
    EXPECT_TRUE(app.Headless().MouseCaptured());
    app.Send(platform::WM_RBUTTONDOWN, platform::MK_RBUTTON, MakePointParam(1, 1));
    // The left release ends the capture although the right button is still held. RightDown stays
    // true even though this message carries no MK_RBUTTON flag.
    app.Send(platform::WM_LBUTTONUP, 0, MakePointParam(1, 1));
    EXPECT_FALSE(app.Mouse().LeftDown());
    EXPECT_TRUE(app.Mouse().RightDown());
    EXPECT_FALSE(app.Headless().MouseCaptured());
  });
}

TEST(LetterboxTest, PicturesFitCentredAndPointsMapBack) {
  // The height limits the scale: 1080 / 768 = 1.40625, so the width is 1024 * 1.40625 = 1440 and
  // each side border (1920 - 1440) / 2 = 240.
  platform::LetterboxRect r = platform::FitCentred(1024, 768, 1920, 1080);
  EXPECT_EQ(r.x, 240);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 1440);
  EXPECT_EQ(r.height, 1080);
  int px = 0, py = 0;
  platform::WindowToPicture(r, 1024, 768, 240, 0, px, py);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  // The last window pixel must stay inside the picture: 1439 * 1024 / 1440 = 1023.3, cut to 1023.
  platform::WindowToPicture(r, 1024, 768, 1679, 1079, px, py);
  EXPECT_EQ(px, 1023);
  EXPECT_EQ(py, 767);
  // One pixel into the border is -1 * 1024 / 1440 = -0.7. Cutting towards zero would give 0 and
  // make the border look like the picture's first column, so the mapping has to round down.
  platform::WindowToPicture(r, 1024, 768, 239, 540, px, py);
  EXPECT_EQ(px, -1) << "the left border is left of the picture";

  // Wide pictures on a 16:9 desktop are limited by the height; a window of the same size maps 1:1.
  r = platform::FitCentred(1360, 768, 1920, 1080);
  EXPECT_EQ(r.height, 1080);
  // 1360 * 1.40625 = 1912.5 is cut to 1912, which leaves (1920 - 1912) / 2 = 4 on the left.
  EXPECT_EQ(r.width, 1912);
  EXPECT_EQ(r.x, 4);
  r = platform::FitCentred(640, 480, 640, 480);
  platform::WindowToPicture(r, 640, 480, 320, 240, px, py);
  EXPECT_EQ(px, 320);
  EXPECT_EQ(py, 240);
  // A window without any area must give an empty rectangle.
  r = platform::FitCentred(1024, 768, 0, 0);
  EXPECT_EQ(r.width, 0);
}
