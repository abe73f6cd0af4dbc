// The panic mode: the cover over the frame (the game's picture or grey), the mute hooks, the effects
// standing still, the neutral title kept against error reports, the input it keeps from the tasks
// beneath, and the frame put back when the cover goes.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/GameApp.h"
#include "game/screens/panic/PanicManager.h"
#include "graphics/SurfaceRegistry.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"
#include "script/image/ImageTestUtil.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr uint32_t kGrey = 0xC0C0C0;

class PanicManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    CTask::SetContext(&tasks, &hooks);
    CSurfaceRegistry::SetCurrent(&registry);
    ASSERT_EQ(frame.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    frame.Fill(10, 20, 30);
  }
  void TearDown() override {
    tasks.RemoveAll();
    hooks.Clear();
    CSurfaceRegistry::SetCurrent(nullptr);
    CTask::SetContext(nullptr, nullptr);
    platform::SetCurrentBackend(nullptr);
  }
  // One frame; the presentation, not here, would have cleared the dirty rectangle.
  void Frame() {
    frame.ClearDirtyRect();
    tasks.BeginFrame();
    tasks.RunPass(0);
    tasks.RunPass(1);
    tasks.EndFrame();
  }
  uint32_t Pixel(int x, int y) {
    uint32_t v;
    std::memcpy(&v, frame.Lock() + size_t(y) * size_t(frame.GetPitch()) + size_t(x) * 4, 4);
    frame.Unlock();
    return v & 0xFFFFFF;
  }
  void Start() {
    static_cast<void>(CPanicManager::MakeCover(cover, frame));
    panic.SetWindow(&window);
    panic.SetEffects(&effects);
    panic.AddMuteHook([this](bool muted) { mutes.push_back(muted); });
    panic.Start(&frame, &cover);
  }

  platform::HeadlessBackend backend;
  imgtest::DataFolder data;
  CTaskManager tasks;
  CHookList hooks;
  CSurfaceRegistry registry;
  CDirectDrawSurface frame, cover;
  platform::HeadlessWindow window{"Game", kW, kH};
  CParticleEffects effects;
  CPanicManager panic;
  std::vector<bool> mutes;
};

TEST_F(PanicManagerTest, CoversMutesAndPutsEverythingBack) {
  Start();
  EXPECT_EQ(panic.m_description, "CPanicManager::" + sjis(u8"【パニックモード】"));
  EXPECT_EQ(panic.m_priority, 0xFFFFFFFDu);
  EXPECT_FALSE(panic.IsActive());
  Frame();
  EXPECT_EQ(Pixel(500, 400), 0x0A141Eu) << "off: nothing covered";

  panic.SetActive(true);
  EXPECT_EQ(window.Title(), CPanicManager::CoverTitle());
  EXPECT_TRUE(effects.IsPaused());
  EXPECT_EQ(mutes, std::vector<bool>{true});
  Frame();
  // Without "panic.bmp": a plain grey over the whole frame.
  for (auto [x, y] : {std::pair{0, 0}, {kW - 1, kH - 1}, {512, 384}}) EXPECT_EQ(Pixel(x, y), kGrey);
  EXPECT_TRUE(data.logLines.empty()) << "a game without a cover picture is no error";

  // A report of the error log writes the title bar: it goes back to neutral with the next frame and
  // shows once the cover is gone.
  window.SetTitle("error: picture not found");
  Frame();
  EXPECT_EQ(window.Title(), CPanicManager::CoverTitle());

  // The game draws a little under the cover (and nothing else ever again): uncovering puts back what is
  // under the cover.
  frame.ClearDirtyRect();
  frame.FillRect(100, 100, 10, 10, 255, 255, 255);
  tasks.BeginFrame();
  tasks.RunPass(0);
  tasks.RunPass(1);
  tasks.EndFrame();
  EXPECT_EQ(Pixel(105, 105), kGrey);
  Frame();
  panic.SetActive(false);
  EXPECT_EQ(Pixel(500, 400), 0x0A141Eu);
  EXPECT_EQ(Pixel(105, 105), 0xFFFFFFu);
  EXPECT_EQ(Pixel(110, 110), 0x0A141Eu);
  EXPECT_EQ(window.Title(), "error: picture not found");
  EXPECT_FALSE(effects.IsPaused());
  EXPECT_EQ(mutes, (std::vector<bool>{true, false}));
  panic.SetActive(false);
  EXPECT_EQ(mutes.size(), 2u) << "no change, no call";

  // Effects paused by a screen stay paused after the cover.
  effects.SetPaused(true);
  panic.Toggle();
  panic.Toggle();
  EXPECT_TRUE(effects.IsPaused());
}

TEST_F(PanicManagerTest, UnderTheCoverInputStopsBeforeTheTasksBeneath) {
  Start();
  // A screen started after the panic task (as every screen is) that counts the clicks it sees.
  CTask screen;
  screen.Start(TaskPriority::kDefault);
  auto send = [this](uint32_t message, uintptr_t wParam = 0) { return hooks.Dispatch(&window, message, wParam, 0); };

  EXPECT_EQ(send(platform::WM_LBUTTONUP), 0);
  EXPECT_EQ(screen.m_clicked, 1u);
  screen.m_clicked = 0;

  panic.SetActive(true);
  using namespace platform;
  for (uint32_t message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP, WM_MOUSEWHEEL, WM_MOUSEMOVE})
    EXPECT_EQ(send(message), 1) << message;
  EXPECT_EQ(send(WM_KEYDOWN, VK_F1 + 4), 1) << "a quick-save key";
  EXPECT_EQ(send(WM_KEYUP, VK_RETURN), 1);
  EXPECT_EQ(screen.m_clicked, 0u);
  EXPECT_EQ(send(WM_PAINT), 0) << "other messages go on";

  panic.SetActive(false);
  EXPECT_EQ(send(WM_KEYUP, VK_RETURN), 0);
  EXPECT_EQ(screen.m_clicked, 1u);
}

TEST_F(PanicManagerTest, TheGamesCoverPictureAtTheTopLeftAndGreyBeyondIt) {
  data.WriteFile("panic.bmp", imgtest::SolidBmp(300, 200, {200, 0, 0, 255}));
  ASSERT_TRUE(CPanicManager::MakeCover(cover, frame));
  EXPECT_EQ(cover.GetWidth(), kW);
  EXPECT_EQ(cover.GetPixelFormat(), frame.GetPixelFormat());
  Start();
  panic.SetActive(true);
  Frame();
  EXPECT_EQ(Pixel(0, 0), 0xC80000u);
  EXPECT_EQ(Pixel(299, 199), 0xC80000u);
  EXPECT_EQ(Pixel(300, 0), kGrey);
  EXPECT_EQ(Pixel(0, 200), kGrey);

  // A damaged picture: grey, and the file is named in the error log.
  data.WriteFile("panic.bmp", "BM not a picture");
  EXPECT_FALSE(CPanicManager::MakeCover(cover, frame));
  ASSERT_EQ(data.logLines.size(), 1u);
  EXPECT_NE(data.logLines[0].find("panic.bmp"), std::string::npos);

  // A cover that no longer fits the frame still hides all of it.
  cover.Release();
  ASSERT_EQ(cover.Create(16, 16, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  frame.Fill(10, 20, 30);
  Frame();
  EXPECT_EQ(Pixel(kW - 1, kH - 1), kGrey);
}

}  // namespace

namespace {

size_t NotepadBoxes(const std::vector<std::string>& boxes) {
  const std::u8string caption = u8"メモ帳: ";
  size_t n = 0;
  for (const std::string& box : boxes) n += box.rfind(std::string(caption.begin(), caption.end()), 0) == 0;
  return n;
}

}  // namespace

// The game itself: Pause and the panic button cover it, a screen change and Esc's plain quit do not get
// through, the click that uncovers reaches no screen, and under the cover the quit question is the text
// editor's, where only No quits.
TEST(PanicModeInGameTest, PauseAndThePanicButtonCoverTheGame) {
  using namespace platform;
  restest::TempDir dir;
  // F4 (slot 19) changes the screen, the left button (slot 2) is the panic button, Esc (slot 15) quits.
  std::string table = "key,action\r\n";
  for (int slot = 0; slot < 36; ++slot)
    table += "k," +
             (slot == 19   ? sjis(u8"画面変更")
              : slot == 2  ? sjis(u8"パニックボタン")
              : slot == 15 ? sjis(u8"ゲーム終了")
                           : std::string()) +
             "\r\n";
  std::vector<uint8_t> lib(table.begin(), table.end());
  ScrambleBuffer(lib.data(), lib.size(), LibKeySetting());
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", lib}}, false, keys::kDefaultSystemKey));

  HeadlessBackend backend;
  backend.printBoxes = false;
  SetCurrentBackend(&backend);
  VirtualClock clock;
  struct Seen {
    uint32_t centre = 0;
    bool covered = false, fullScreen = false;
    uint32_t clicks = 0;
    std::string title;
  };
  std::map<uint64_t, Seen> seen;
  size_t boxesAt20 = 0;
  // A screen beneath, started after the panic task as every screen is; it counts clicks.
  CTask screen;
  {
    CGameApp app(backend, clock, GamePaths{dir.path(), dir.path()});
    app.SetFrameLimit(100);
    backend.inputSource = [&](MessageQueue& queue) {
      auto* window = static_cast<HeadlessWindow*>(app.WindowHandle());
      const uint64_t frame = app.FrameCount();
      auto key = [&](uint32_t code) {
        queue.Post(WM_KEYDOWN, code);
        queue.Post(WM_KEYUP, code);
      };
      auto click = [&] {
        queue.Post(WM_LBUTTONDOWN, MK_LBUTTON, MakePointParam(500, 400));
        queue.Post(WM_LBUTTONUP, 0, MakePointParam(500, 400));
      };
      if (frame == 1) screen.Start(TaskPriority::kDefault);
      if (frame == 3) key(VK_PAUSE);
      if (frame == 8) key(VK_F1 + 3);
      if (frame == 12) key(VK_ESCAPE);
      if (frame == 20) boxesAt20 = NotepadBoxes(backend.shownBoxes), click();
      if (frame == 26) click();
      if (frame == 30) backend.answer = MessageBoxResult::No, key(VK_ESCAPE);
      if (frame == 2 || frame == 7 || frame == 24 || frame == 29) {
        Seen& s = seen[frame];
        const std::vector<uint8_t>& xrgb = window->LastFrame();
        if (xrgb.size() >= size_t(kW) * kH * 4) std::memcpy(&s.centre, &xrgb[(size_t(384) * kW + 512) * 4], 4);
        s.centre &= 0xFFFFFF;
        s.covered = app.Panic().IsActive();
        s.fullScreen = app.Draw().IsFullScreen() != 0;
        s.title = window->Title();
        s.clicks = screen.m_clicked;
      }
    };
    EXPECT_TRUE(app.Init(AppInitParams{}));
    EXPECT_LT(app.FrameCount(), 40u) << "No in the text editor's question quit the game";
  }
  SetCurrentBackend(nullptr);
  EXPECT_EQ(seen[2].centre, 0u);
  EXPECT_FALSE(seen[2].covered);
  EXPECT_TRUE(seen[7].covered);
  EXPECT_EQ(seen[7].centre, kGrey) << "the grey cover is shown";
  EXPECT_EQ(seen[7].title, CPanicManager::CoverTitle());
  EXPECT_FALSE(seen[24].covered) << "the panic button uncovered it";
  EXPECT_FALSE(seen[24].fullScreen) << "F4 under the cover did not reach the game";
  EXPECT_EQ(seen[24].centre, 0u);
  EXPECT_NE(seen[24].title, CPanicManager::CoverTitle());
  EXPECT_EQ(seen[24].clicks, 0u) << "the click that uncovered is no click for the screen beneath";
  EXPECT_TRUE(seen[29].covered);
  EXPECT_EQ(seen[29].clicks, 0u);
  // (The missing msg.arc and dat.arc are told in boxes of their own.)
  ASSERT_EQ(boxesAt20, 1u) << "Esc under the cover asked the text editor's question once (Yes: go on)";
  EXPECT_EQ(NotepadBoxes(backend.shownBoxes), 2u) << "and once more (No: quit)";
}
