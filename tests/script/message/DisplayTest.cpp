// The windows each frame: fades, reveal schedules at the text speeds, text copied by reveal step, window 0's
// frame from win.BMP, name plates, the click-wait icon, hiding by the player, and missing pictures and tables.
#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "MessageTestUtil.h"
#include "script/message/MessageDisplay.h"
#include "script/message/MessageRenderer.h"

using namespace msgtest;

namespace {

struct Scene {
  Scene() {
    target.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
    for (MessageWindowRecord& w : windows) w.settings = InitialWindowSettings({255, 255, 255});
  }
  void Frame(const WindowsFrameState& state = {}) {
    display.DrawWindows(target, std::span<MessageWindowRecord, 3>(windows), renderer, state);
  }
  int Shown(int window) const {
    int count = 0;
    for (int i = 0; i < windows[window].cellCount; ++i) {
      const MessageCell& c = windows[window].cells[i];
      count += c.kind != kCellBreak && c.reveal > 0;
    }
    return count;
  }

  CDirectDrawSurface target;
  MessageRenderer renderer;
  CMessageDisplay display;
  MessageWindowRecord windows[3];
};

}  // namespace

TEST(DisplayTest, FadeStepsAndOpacity) {
  WindowSettings s;
  s.hidden = 0;
  s.fadeStep = 255;  // <WinFrame ON, ON> on a hidden window
  int steps[4], opacities[4];
  for (int f = 0; f < 4; ++f) {
    StepFade(s);
    steps[f] = s.fadeStep;
    opacities[f] = WindowOpacity(s, false, 60);
  }
  EXPECT_EQ(std::vector<int>(steps, steps + 4), (std::vector<int>{175, 95, 15, 0}));
  EXPECT_EQ(std::vector<int>(opacities, opacities + 4), (std::vector<int>{48, 96, 144, 153}));
  // Fading out (a hidden window, or all windows hidden by the player) goes the other way.
  s.fadeStep = 175;
  EXPECT_EQ(WindowOpacity(s, true, 60), 105);
  s.hidden = 1;
  EXPECT_EQ(WindowOpacity(s, false, 100), 175);
  EXPECT_EQ(FadeLevel(s, false), 175);
  s.fadeStep = 0;
  EXPECT_EQ(WindowOpacity(s, false, 60), 153);
}

TEST(DisplayTest, RevealSchedules) {
  struct Case {
    int speed;
    std::vector<int> shown;  // characters started after frames 1, 2, ...
  };
  const Case cases[] = {
      {0, {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}},
      {2, {0, 0, 1, 1, 1, 2, 2, 2, 3}},
      {4, {1, 2, 3, 4, 5}},
      {5, {1, 2, 3, 4, 5, 5}},
      {7, {3, 5, 5}},
      {9, {5, 5}},
  };
  for (const Case& c : cases) {
    Scene scene;
    scene.renderer.AppendText(scene.windows[0], "ab\r\ncde");  // five characters and a break
    WindowsFrameState state;
    state.textSpeed = c.speed;
    std::vector<int> shown;
    for (size_t f = 0; f < c.shown.size(); ++f) {
      scene.Frame(state);
      shown.push_back(scene.Shown(0));
    }
    EXPECT_EQ(shown, c.shown) << "speed " << c.speed;
  }
}

TEST(DisplayTest, CellsFadeInOverTenFramesAndTheLastRestartsTheAutoTimer) {
  Scene scene;
  MessageWindowRecord& w = scene.windows[0];
  scene.renderer.AppendText(w, "ab");
  int revealedCalls = 0;
  scene.display.onPageRevealed = [&] { ++revealedCalls; };
  WindowsFrameState state;
  state.textSpeed = 5;
  std::vector<int> steps;
  for (int f = 0; f < 12; ++f) {
    scene.Frame(state);
    steps.push_back(w.cells[0].reveal);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10}));
  EXPECT_EQ(revealedCalls, 1);
  // Speed 9 shows the page in the frame after it was rendered.
  Scene fast;
  fast.renderer.AppendText(fast.windows[0], "abc");
  state.textSpeed = 9;
  fast.Frame(state);
  EXPECT_EQ(fast.windows[0].cells[2].reveal, 10);
  EXPECT_EQ(fast.windows[0].revealed, 3);
}

TEST(DisplayTest, OneRevealCounterForAllWindows) {
  Scene scene;
  scene.renderer.AppendText(scene.windows[0], "abc");
  scene.renderer.AppendText(scene.windows[2], "abc");
  WindowsFrameState state;
  state.textSpeed = 0;
  for (int f = 0; f < 10; ++f) scene.Frame(state);
  EXPECT_EQ(scene.Shown(0), 2);
  EXPECT_EQ(scene.Shown(2), 2);
}

TEST(DisplayTest, TextIsCopiedAtItsRevealStep) {
  DataFolder data;
  data.WriteFile("red.bmp", MakeBmp32(22, 22, [](int, int) { return Rgba{255, 0, 0, 255}; }));
  data.AddTable("iconlist.csv", u8"no,name,file\r\n0,red,red.bmp\r\n");
  data.OpenArchives();
  Scene scene;
  ASSERT_TRUE(scene.renderer.Icons().Load());
  scene.display.StartGame(FrameLook{});
  MessageWindowRecord& w = scene.windows[0];
  w.settings.hidden = 0;
  w.windowX = 100;
  w.windowY = 500;
  scene.renderer.AppendIcon(w, "red");
  scene.display.ApplyWindowSettings(scene.renderer, 0, w.settings);
  scene.renderer.RenderPage(w, scene.display.TextSurface(0), false, true);
  // The icon is at (0, 16 + 3) in the window.
  const int x = 100 + 10, y = 500 + 19 + 10;
  WindowsFrameState state;
  state.textSpeed = 5;
  std::vector<int> red;
  for (int f = 0; f < 12; ++f) {
    scene.target.Fill(0, 0, 0);
    scene.Frame(state);
    red.push_back(int(PixelAt(scene.target, x, y) >> 16));
  }
  EXPECT_EQ(red.front(), 0);  // revealed in the first frame, drawn from the second
  for (size_t f = 2; f < red.size(); ++f) EXPECT_GE(red[f], red[f - 1]) << f;
  EXPECT_NEAR(red[1], 25, 1);
  EXPECT_EQ(red[10], 255);
  // Hidden by the player, the text goes with its window.
  int32_t hidden = 0;
  EXPECT_TRUE(ToggleWindowHidden(hidden, std::span<MessageWindowRecord>(scene.windows)));
  EXPECT_EQ(w.settings.fadeStep, 255);
  EXPECT_EQ(scene.windows[1].settings.fadeStep, 0);  // already hidden
  state.windowHidden = true;
  std::vector<int> fading;
  for (int f = 0; f < 5; ++f) {
    scene.target.Fill(0, 0, 0);
    scene.Frame(state);
    fading.push_back(int(PixelAt(scene.target, x, y) >> 16));
  }
  EXPECT_GT(fading[0], fading[1]);
  EXPECT_GT(fading[2], 0);
  EXPECT_EQ(fading[3], 0);
  EXPECT_EQ(fading[4], 0);
  // Shown again, it fades in with its window.
  EXPECT_FALSE(ToggleWindowHidden(hidden, std::span<MessageWindowRecord>(scene.windows)));
  EXPECT_EQ(hidden, 0);
  state.windowHidden = false;
  std::vector<int> back;
  for (int f = 0; f < 5; ++f) {
    scene.target.Fill(0, 0, 0);
    scene.Frame(state);
    back.push_back(int(PixelAt(scene.target, x, y) >> 16));
  }
  EXPECT_LT(back[0], back[1]);
  EXPECT_LT(back[2], 255);
  EXPECT_EQ(back[3], 255);
}

TEST(DisplayTest, WindowFrameFromWinBmp) {
  CDirectDrawSurface source, frame;
  ASSERT_EQ(source.Create(4, 1, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  uint8_t* p = source.Lock();
  const uint8_t pixels[4][3] = {{255, 0, 255}, {0, 255, 0}, {30, 20, 10}, {60, 50, 40}};  // blue, green, red
  for (int i = 0; i < 4; ++i) {
    p[i * 4] = pixels[i][0];
    p[i * 4 + 1] = pixels[i][1];
    p[i * 4 + 2] = pixels[i][2];
  }
  source.Unlock();
  const uint8_t alphas[4] = {93, 255, 93, 200};
  std::memcpy(source.GetAlphaPlane().Row(0), alphas, 4);
  ASSERT_TRUE(MakeWindowFrame(source, frame, FrameLook{{119, 118, 117}, 153}));
  EXPECT_EQ(PixelAt(frame, 0, 0), Rgb(119, 118, 117));
  EXPECT_EQ(AlphaAt(frame, 0, 0), 153);
  EXPECT_EQ(AlphaAt(frame, 1, 0), 0);
  EXPECT_EQ(PixelAt(frame, 2, 0), Rgb(10, 20, 30));
  EXPECT_EQ(AlphaAt(frame, 2, 0), 153);
  EXPECT_EQ(AlphaAt(frame, 3, 0), 200);
  CDirectDrawSurface empty;
  EXPECT_FALSE(MakeWindowFrame(empty, frame, FrameLook{}));
}

TEST(DisplayTest, NamePlatesAndTheClickWaitIcon) {
  DataFolder data;
  data.WriteFile("name.bmp", MakeBmp32(100, 50, [](int x, int y) { return Rgba{uint8_t(x), uint8_t(y), 7, 255}; }));
  // The second plate reaches outside the picture: only its inside is used, in its place.
  data.AddTable("name.csv", u8"name,a,b,c,x,y,w,h\r\nミナ,0,0,0,10,20,40,16\r\nユウ,0,0,0,-5,40,30,30\r\n");
  data.WriteFile("icon.bmp", MakeBmp32(96, 40, [](int x, int) { return Rgba{uint8_t(x < 48 ? 10 : 20), 0, 0, 255}; }));
  data.WriteFile("win.BMP", MakeBmp32(8, 8, [](int, int) { return Rgba{1, 2, 3, 255}; }));
  data.OpenArchives();
  Scene scene;
  scene.display.StartGame(FrameLook{});
  EXPECT_TRUE(data.logLines.empty()) << data.logLines.front();
  CNamePlates::Plate plate;
  ASSERT_TRUE(scene.display.Plates().Find(sjis(u8"ユウ"), plate));
  EXPECT_EQ(plate.x, 0);
  EXPECT_EQ(plate.width, 25);
  EXPECT_EQ(plate.height, 10);
  EXPECT_EQ(plate.offsetX, 5);
  EXPECT_FALSE(scene.display.Plates().Find(sjis(u8"誰か"), plate));

  MessageWindowRecord& w = scene.windows[0];
  w.settings.hidden = 0;
  SetSpeaker(w, sjis(u8"ミナ"));
  scene.Frame();
  EXPECT_EQ(PixelAt(scene.target, 40, 544), Rgb(10, 20, 7));
  EXPECT_EQ(PixelAt(scene.target, 40 + 39, 544 + 15), Rgb(49, 35, 7));
  // A speaker without a plate gets the drawn name surface (here empty: nothing drawn).
  scene.target.Fill(0, 0, 0);
  SetSpeaker(w, sjis(u8"誰か"));
  scene.Frame();
  EXPECT_EQ(PixelAt(scene.target, 41, 545), 0u);

  // The icon shows while the script waits for a click and the page is out; frames from the counter.
  WindowsFrameState state;
  state.clickWait = true;
  std::vector<uint32_t> seen;
  for (int f = 0; f < 4; ++f) {
    scene.Frame(state);
    seen.push_back(PixelAt(scene.target, 936 + 24, 688 + 20) >> 16);
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{10, 10, 20, 20}));
  EXPECT_EQ(scene.display.IconCounter(), 4);
  state.skipping = true;
  scene.Frame(state);
  EXPECT_EQ(scene.display.IconCounter(), 4);
  // Frame 2 and later are not in this two-frame picture: frame 0 is drawn in their place.
  state.skipping = false;
  scene.Frame(state);
  EXPECT_EQ(PixelAt(scene.target, 936 + 24, 688 + 20) >> 16, 10u);
  std::vector<int> frames;
  for (int c = 0; c < 20; ++c) frames.push_back(ClickWaitIconFrame(c));
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 0, 0}));
  for (int f = 0; f < 200; ++f) scene.Frame(state);
  EXPECT_LT(scene.display.IconCounter(), CMessageDisplay::kIconCounterPeriod);
}

TEST(DisplayTest, MissingPicturesTablesAndFontAreReportedAndLeftOut) {
  DataFolder data;
  data.OpenArchives();
  Scene scene;
  scene.display.StartGame(FrameLook{});
  EXPECT_FALSE(scene.renderer.Icons().Load());
  EXPECT_FALSE(scene.renderer.LoadFont("NoSuchFamilyForNvxTests"));
  for (const char* name : {"win.BMP", "name.bmp", "name.csv", "icon.bmp", "iconlist.csv", "NoSuchFamilyForNvxTests"})
    EXPECT_TRUE(data.Logged(name)) << name;
  // WinImage reports a frame it cannot read at the command, once per place in the script.
  EXPECT_FALSE(scene.display.SetFramePicture(1, "gone.bmp"));
  EXPECT_FALSE(data.Logged("gone.bmp"));
  // The game goes on: text without a font or pictures draws nothing and fails nothing.
  MessageWindowRecord& w = scene.windows[0];
  w.settings.hidden = 0;
  scene.renderer.AppendText(w, sjis(u8"文字"));
  scene.renderer.AppendIcon(w, "star");
  scene.renderer.RenderPage(w, scene.display.TextSurface(0), true, true);
  SetSpeaker(w, "nobody");
  scene.renderer.DrawSpeakerName(scene.display.NameSurface(), w.speaker);
  WindowsFrameState state;
  state.clickWait = true;
  for (int f = 0; f < 3; ++f) scene.Frame(state);
  EXPECT_EQ(w.revealed, w.cellCount);
}
