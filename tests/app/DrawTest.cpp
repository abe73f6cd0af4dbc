// Presentation: every pixel format, the dirty rectangle, the window sizes, full screen, wide full screen
// and its fall-backs, deactivation, display changes and frame pacing.
#include <gtest/gtest.h>

#include <cstring>

#include "FrameTestApp.h"
#include "app/DirectDrawManager.h"
#include "core/DebugLog.h"
#include "platform/Messages.h"

using namespace frametest;

namespace {

// Draws into the back buffer, presents it on a headless window and reads pixels, sizes and
// counters back. RunApp starts an application on a virtual clock and runs the test's body as its
// main loop, so the window and surfaces exist for just that long. FramePixel gives a pixel of the
// last presented frame as 0xRRGGBB; a drawing or mode change therefore needs a Present before its
// pixels can be checked. Display properties are set before RunApp, while mode changes go through
// SetDisplayMode or window messages inside the body.
int ClientWidth(FrameApp& app) {
  int w = 0, h = 0;
  app.Headless().GetClientSize(w, h);
  return w;
}
int ClientHeight(FrameApp& app) {
  int w = 0, h = 0;
  app.Headless().GetClientSize(w, h);
  return h;
}

}  // namespace

TEST(DrawTest, FormatCodeIsDetectedFromTheDisplayLayout) {
  struct Case {
    platform::DisplayPixelFormat format;
    int code;
  };
  // The last two layouts have no code: 32 bits with red and blue swapped, and 8 bits without
  // masks.
  const Case cases[] = {
      {{32, 0xFF0000, 0x00FF00, 0x0000FF}, 8888}, {{24, 0xFF0000, 0x00FF00, 0x0000FF}, 888},
      {{16, 0xF800, 0x07E0, 0x001F}, 565},        {{16, 0x7C00, 0x03E0, 0x001F}, 555},
      {{32, 0x0000FF, 0x00FF00, 0xFF0000}, 0},    {{8, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CDirectDrawManager::DetectFormatCode(c.format), c.code) << c.code;
}

TEST(DrawTest, EveryFormatIsShownAsTheSamePictureWithinItsPrecision) {
  struct Case {
    int code;
    uint32_t orange;  // 255, 128, 0 after the format's loss of bits
  };
  // In 565 green keeps 6 bits: 128 >> 2 is 32, widened to 32 << 2 | 32 >> 4 = 130, or 0x82. In 555
  // it keeps 5: 128 >> 3 is 16, widened to 16 << 3 | 16 >> 2 = 132, or 0x84.
  for (const Case& c :
       {Case{8888, 0xFF8000}, Case{888, 0xFF8000}, Case{565, 0xFF8200}, Case{555, 0xFF8400}, Case{0, 0xFF8000}}) {
    platform::HeadlessDisplay display;
    display.formatCode = c.code;
    RunApp(display, [&](FrameApp& app) {
      CDraw& draw = app.Draw();
      EXPECT_EQ(draw.Manager().GetFormatCode(), c.code);
      EXPECT_EQ(draw.BackBuffer().GetPixelFormat(), c.code);
      EXPECT_EQ(draw.BackBuffer().GetWidth(), 1360);  // wide allowed: the back buffer has the wide size
      // Covers x 10 to 39 and y 20 to 59, so the probes below hit the first and last pixel and
      // then the first ones past the right and lower edges.
      draw.BackBuffer().FillRect(10, 20, 30, 40, 255, 128, 0);
      draw.Present();
      // A plain window shows 1024 columns although the back buffer has 1360.
      ASSERT_EQ(app.Headless().FrameWidth(), 1024);
      ASSERT_EQ(app.Headless().FrameHeight(), 768);
      EXPECT_EQ(FramePixel(app, 10, 20), c.orange) << c.code;
      EXPECT_EQ(FramePixel(app, 39, 59), c.orange) << c.code;
      EXPECT_EQ(FramePixel(app, 40, 20), 0u) << c.code;
      EXPECT_EQ(FramePixel(app, 10, 60), 0u) << c.code;
    });
  }
}

TEST(DrawTest, InAWindowOnlyTheDirtyRectangleIsCopied) {
  RunApp([](FrameApp& app) {
    CDraw& draw = app.Draw();
    CDirectDrawSurface& back = draw.BackBuffer();
    draw.Present();  // the first frame copies everything
    uint64_t copies = draw.CopyCount();
    draw.Present();
    EXPECT_EQ(draw.CopyCount(), copies) << "nothing drawn, nothing copied";
    // A frame that copies nothing still counts as presented.
    EXPECT_EQ(app.Headless().PresentCount(), 2);

    // Pixels written without marking them dirty stay off the screen until their area is marked.
    uint8_t* pixels = back.Lock();
    std::memset(pixels + 100 * back.GetPitch() + 100 * 4, 0xFF, 4);
    std::memset(pixels + 300 * back.GetPitch() + 300 * 4, 0xFF, 4);
    back.Unlock();
    // Takes in the pixel at 100, 100 and leaves out the one at 300, 300, although both were
    // written.
    back.AddDirtyRect(90, 90, 110, 110);
    draw.Present();
    EXPECT_EQ(draw.CopyCount(), copies + 1);
    EXPECT_EQ(FramePixel(app, 100, 100), 0xFFFFFFu);
    EXPECT_EQ(FramePixel(app, 300, 300), 0u);
    // Presenting uses the rectangle up; were it kept, later frames would copy the same area again.
    EXPECT_FALSE(back.HasDirtyRect());
  });
}

TEST(DrawTest, AWindowThatLendsItsMemoryIsDrawnIntoDirectly) {
  RunApp([](FrameApp& app) {
    CDraw& draw = app.Draw();
    draw.BackBuffer().FillRect(0, 0, 1024, 768, 255, 255, 255);
    draw.Present();
    EXPECT_EQ(FramePixel(app, 500, 400), 0xFFFFFFu);
    // The frame went straight into the window's memory: the primary surface was never drawn into.
    CDirectDrawSurface& primary = draw.Primary();
    const uint8_t* pixels = primary.Lock();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels[400 * primary.GetPitch() + 500 * 4], 0);
    primary.Unlock();
    // Asking for the size already in use returns the same memory and reports its contents as kept.
    const platform::FrameMemory lent = app.Headless().LendFrame(1024, 768);
    EXPECT_EQ(lent.pixels, app.Headless().LastFrame().data());
    EXPECT_TRUE(lent.kept);
    // Memory made anew (another size asked for) holds nothing: the next frame is drawn whole.
    (void)app.Headless().LendFrame(640, 480);
    // Just the 8 x 8 corner is marked, so white at 500, 400 can only come from a whole redraw.
    draw.BackBuffer().AddDirtyRect(0, 0, 8, 8);
    draw.Present();
    EXPECT_EQ(FramePixel(app, 500, 400), 0xFFFFFFu);
  });
}

TEST(DrawTest, SmallerWindowsScaleTheWholePictureFilteredOrStretchedByTheWindow) {
  RunApp([](FrameApp& app) {
    CDraw& draw = app.Draw();
    draw.BackBuffer().FillRect(0, 0, 1024, 768, 255, 255, 255);
    draw.BackBuffer().FillRect(512, 0, 512, 768, 0, 0, 255);
    struct Case {
      int sizeMode, filter, clientW, clientH, frameW, frameH;
    };
    // With the filter on, the frame is scaled to the client size before the window gets it. With
    // it off, the window gets 1024 x 768 and does the stretching, so client and frame sizes
    // differ.
    for (const Case& c :
         {Case{1, 1, 640, 480, 640, 480}, Case{2, 1, 800, 600, 800, 600}, Case{1, 0, 640, 480, 1024, 768},
          Case{2, 0, 800, 600, 1024, 768}, Case{0, 1, 1024, 768, 1024, 768}}) {
      app.SetDisplayMode(0, 0, c.sizeMode, c.filter, 0);
      EXPECT_FALSE(app.Headless().IsFullScreen());
      EXPECT_EQ(ClientWidth(app), c.clientW) << c.sizeMode;
      EXPECT_EQ(ClientHeight(app), c.clientH) << c.sizeMode;
      draw.Present();
      ASSERT_EQ(app.Headless().FrameWidth(), c.frameW) << c.sizeMode << " filter " << c.filter;
      ASSERT_EQ(app.Headless().FrameHeight(), c.frameH);
      // Left half white, right half blue, whatever the scale.
      EXPECT_EQ(FramePixel(app, 4, c.frameH / 2), 0xFFFFFFu);
      // Both probes lie 4 pixels in from the outer edges, far from the middle, where filtering may
      // mix white and blue.
      EXPECT_EQ(FramePixel(app, c.frameW - 4, c.frameH / 2), 0x0000FFu);
    }
  });
}

TEST(DrawTest, FullScreenAndWideFullScreenWithBlackBorders) {
  RunApp([](FrameApp& app) {
    CDraw& draw = app.Draw();
    CDirectDrawSurface& back = draw.BackBuffer();
    back.FillRect(0, 0, 1024, 768, 255, 255, 255);
    back.FillRect(1024, 0, 336, 768, 0, 255, 0);  // left-overs beside the picture never show

    // Size mode 2 is passed along with full screen, so the 0 read back below shows that it was
    // overridden.
    app.SetDisplayMode(1, 0, 2, 0, 0);
    EXPECT_TRUE(app.Headless().IsFullScreen());
    EXPECT_EQ(app.WindowSizeMode(), 0) << "full screen uses the logical size";
    EXPECT_EQ(ClientWidth(app), 1024);
    draw.Present();
    EXPECT_EQ(app.Headless().FrameWidth(), 1024);
    EXPECT_EQ(DebugLog().GetLastMessage(), "setdisplaymode fullscreen");

    app.SetDisplayMode(1, 1, 0, 0, 0);
    EXPECT_TRUE(draw.IsWideActive());
    EXPECT_EQ(ClientWidth(app), 1360);
    // The picture is centred: (1360 - 1024) / 2 = 168, so it fills columns 168 to 1191 and leaves
    // 168 black columns on either side.
    EXPECT_EQ(draw.WideOffsetX(), 168);
    draw.Present();
    ASSERT_EQ(app.Headless().FrameWidth(), 1360);
    EXPECT_EQ(FramePixel(app, 0, 300), 0u);
    EXPECT_EQ(FramePixel(app, 167, 300), 0u);
    EXPECT_EQ(FramePixel(app, 168, 300), 0xFFFFFFu);
    EXPECT_EQ(FramePixel(app, 1191, 767), 0xFFFFFFu);
    // Frame column 1192 corresponds to back buffer column 1192 - 168 = 1024, the first green one;
    // black here shows that the border covers it.
    EXPECT_EQ(FramePixel(app, 1192, 0), 0u);
    EXPECT_EQ(FramePixel(app, 1359, 300), 0u);

    app.SetDisplayMode(0, 0, 0, 0, 0);
    EXPECT_FALSE(app.Headless().IsFullScreen());
    EXPECT_FALSE(draw.IsWideActive());
    draw.Present();
    EXPECT_EQ(app.Headless().FrameWidth(), 1024);
    EXPECT_EQ(FramePixel(app, 0, 0), 0xFFFFFFu) << "the picture survives the mode changes";
  });
}

TEST(DrawTest, WideFallsBackTo1280ThenToPlainFullScreen) {
  platform::HeadlessDisplay display;
  display.refusedModes = {{1360, 768}};
  RunApp(display, [](FrameApp& app) {
    CDraw& draw = app.Draw();
    draw.BackBuffer().FillRect(0, 0, 1024, 768, 255, 255, 255);
    app.SetDisplayMode(1, 1, 0, 0, 0);
    EXPECT_TRUE(draw.IsWideActive());
    EXPECT_EQ(ClientWidth(app), 1280);
    // (1280 - 1024) / 2 = 128, which puts the picture in columns 128 to 1151.
    EXPECT_EQ(draw.WideOffsetX(), 128);
    draw.Present();
    ASSERT_EQ(app.Headless().FrameWidth(), 1280);
    EXPECT_EQ(FramePixel(app, 127, 10), 0u);
    EXPECT_EQ(FramePixel(app, 128, 10), 0xFFFFFFu);
    EXPECT_EQ(FramePixel(app, 1151, 10), 0xFFFFFFu);
    EXPECT_EQ(FramePixel(app, 1152, 10), 0u);
  });
  // RunApp copies the display into a new backend, so a changed list counts from the next start.
  display.refusedModes = {{1360, 768}, {1280, 768}};
  RunApp(display, [](FrameApp& app) {
    app.SetDisplayMode(1, 1, 0, 0, 0);
    EXPECT_TRUE(app.Headless().IsFullScreen());
    EXPECT_FALSE(app.Draw().IsWideActive());
    EXPECT_EQ(ClientWidth(app), 1024);
    // After both wide sizes are refused the wide width reads 1360 again, not the 1280 of the
    // fall-back.
    EXPECT_EQ(app.Draw().WideWidth(), 1360);
  });
  display.refusedModes = {{1360, 768}, {1280, 768}, {1024, 768}};
  RunApp(display, [](FrameApp& app) {
    app.SetDisplayMode(1, 1, 0, 0, 0);
    EXPECT_FALSE(app.Headless().IsFullScreen());
    EXPECT_FALSE(app.Draw().IsFullScreen()) << "a refused mode is not reported as full screen";
  });
}

TEST(DrawTest, ADesktopOfTheWindowsSizeGoesFullScreenAtThatSize) {
  platform::HeadlessDisplay display;
  display.desktopWidth = 800;
  display.desktopHeight = 600;
  RunApp(display, [](FrameApp& app) {
    // The first argument asks for a window, but size mode 2 is 800 x 600, exactly the desktop, so
    // the application goes full screen and keeps size mode 2.
    app.SetDisplayMode(0, 0, 2, 0, 0);
    EXPECT_TRUE(app.Headless().IsFullScreen());
    EXPECT_EQ(ClientWidth(app), 800);
    EXPECT_EQ(ClientHeight(app), 600);
    EXPECT_EQ(app.WindowSizeMode(), 2);
  });
}

TEST(DrawTest, DeactivationInFullScreenReturnsToTheWindow) {
  RunApp([](FrameApp& app) {
    app.SetDisplayMode(1, 1, 0, 0, 0);
    // Without this starting state the checks below would also pass for a window that had never
    // left windowed mode.
    ASSERT_TRUE(app.Draw().IsWideActive());
    // A wParam of 0 tells the application that it is losing activation.
    app.Send(platform::WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(app.Headless().IsFullScreen());
    EXPECT_FALSE(app.Draw().IsFullScreen());
    EXPECT_FALSE(app.Draw().IsWideActive());
    EXPECT_EQ(ClientWidth(app), 1024);
  });
}

TEST(DrawTest, DisplayChangeRebuildsSurfacesAndKeepsThePicture) {
  RunApp([](FrameApp& app) {
    CDraw& draw = app.Draw();
    CDirectDrawManager& manager = draw.Manager();
    draw.BackBuffer().FillRect(0, 0, 1024, 768, 10, 20, 30);
    CDirectDrawSurface blank;
    ASSERT_EQ(manager.CreateSurface(blank, 64, 32, DDSCAPS_SYSTEMMEMORY), 0);
    blank.FillRect(0, 0, 64, 32, 255, 0, 0);

    app.Send(platform::WM_DISPLAYCHANGE);
    // The rebuild works on the same surface objects: address, registration and size stay, and the
    // pixels of an ordinary surface are lost. The back buffer is the exception, its picture being
    // carried over.
    EXPECT_TRUE(manager.Registry().Contains(&blank));
    EXPECT_TRUE(manager.Registry().Contains(&draw.BackBuffer()));
    EXPECT_EQ(blank.GetWidth(), 64);
    EXPECT_EQ(blank.GetHeight(), 32);
    uint32_t first = 0;
    std::memcpy(&first, blank.Lock(), 4);
    blank.Unlock();
    EXPECT_EQ(first, 0u) << "made again blank: its owner draws it anew";
    EXPECT_EQ(draw.BackBuffer().IsBackBuffer(), 1);
    draw.Present();
    // The fill colour 10, 20, 30 in hexadecimal is 0A, 14, 1E.
    EXPECT_EQ(FramePixel(app, 512, 384), 0x0A141Eu);

    // A wide change rebuilds only the surfaces that were lost.
    CDirectDrawSurface lost;
    ASSERT_EQ(manager.CreateSurface(lost, 8, 8, DDSCAPS_SYSTEMMEMORY), 0);
    // Makes this surface report itself as lost, while blank keeps reporting that it is intact.
    lost.GetSurfaceMemory()->SetRestoreResult(DDERR_SURFACELOST);
    // The display change has blanked this surface; it needs a colour again so that kept pixels can
    // be told from rebuilt ones.
    blank.FillRect(0, 0, 64, 32, 255, 0, 0);
    app.SetDisplayMode(1, 1, 0, 0, 0);
    EXPECT_EQ(DebugLog().GetLastMessage(), "check surface lost");
    EXPECT_EQ(lost.Restore(), 0);
    std::memcpy(&first, blank.Lock(), 4);
    blank.Unlock();
    // The top byte of a 32-bit pixel carries no colour and is masked off.
    EXPECT_EQ(first & 0xFFFFFF, 0xFF0000u) << "not lost, kept as it was";
  });
}

TEST(DrawTest, ThirtyFramesOfTheFrameLoopTakeOneSecond) {
  RunApp([](FrameApp& app) {
    // Presentation runs as a task of the frame loop, so without this insertion Frame would not
    // present anything.
    app.Tasks().Insert(&app.Draw(), TaskPriority::kPresent);
    app.Draw().SetFrameRate(30);
    uint32_t start = app.Now();
    for (int i = 0; i < 30; ++i) {
      app.Frame();
      app.Clock().Sleep(1);  // the loop's own pause is absorbed by the limiter
    }
    // Thirty periods of 33 1/3 ms make 1000 ms, with 1 ms allowed either way for rounding. If the
    // 1 ms pauses were added on top, the total would be about 1030 and fail.
    EXPECT_GE(app.Now() - start, 999u);
    EXPECT_LE(app.Now() - start, 1001u);
    EXPECT_EQ(app.Headless().PresentCount(), 30);
  });
}
