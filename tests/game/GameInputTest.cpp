// The game application end to end on the headless backend: the key table loaded from "system2.lib" in
// sys.arc, keys reaching the action dispatcher (screen change, quit), and the Print Screen screenshot.
#include <gtest/gtest.h>

#include <string>

#include "game/GameApp.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"

using namespace platform;

TEST(GameInputTest, KeysReachTheDispatcherAndPrintScreenSavesTheFrame) {
  restest::TempDir dir;
  // F4 (slot 19) changes the screen, Esc (slot 15) quits; every other slot has no action.
  std::string table = "key,action\r\n";
  for (int slot = 0; slot < 36; ++slot)
    table += "k," + (slot == 19 ? sjis(u8"画面変更") : slot == 15 ? sjis(u8"ゲーム終了") : std::string()) + "\r\n";
  std::vector<uint8_t> lib(table.begin(), table.end());
  ScrambleBuffer(lib.data(), lib.size(), LibKeySetting());
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", lib}}, false, keys::kDefaultSystemKey));

  HeadlessBackend backend;
  backend.printBoxes = false;
  SetCurrentBackend(&backend);
  VirtualClock clock;
  int fullScreenAt8 = -1, wideAt8 = -1;
  std::string titleAt12;
  {
    CGameApp app(backend, clock, GamePaths{dir.path(), dir.path()});
    app.SetFrameLimit(100);
    backend.inputSource = [&](MessageQueue& queue) {
      uint64_t frame = app.FrameCount();
      if (frame == 3) queue.Post(WM_KEYDOWN, VK_F1 + 3);
      if (frame == 4) queue.Post(WM_KEYUP, VK_F1 + 3);
      if (frame == 8) fullScreenAt8 = app.Draw().IsFullScreen(), wideAt8 = app.Draw().IsWideActive();
      if (frame == 9) queue.Post(WM_KEYUP, VK_SNAPSHOT);
      if (frame == 12) titleAt12 = app.WindowHandle()->Title();
      if (frame == 20) queue.Post(WM_KEYDOWN, VK_ESCAPE), queue.Post(WM_KEYUP, VK_ESCAPE);
      // The quit question: left chooses YES, Return answers.
      if (frame == 25) queue.Post(WM_KEYDOWN, VK_LEFT), queue.Post(WM_KEYUP, VK_LEFT);
      if (frame == 30) queue.Post(WM_KEYDOWN, VK_RETURN), queue.Post(WM_KEYUP, VK_RETURN);
    };
    EXPECT_TRUE(app.Init(AppInitParams{}));
    EXPECT_EQ(app.InputActions().GetAction(19), 28);
    EXPECT_GT(app.FrameCount(), 30u) << "Esc asked first";
    EXPECT_LT(app.FrameCount(), 50u) << "yes to the quit question quit the game";
  }
  SetCurrentBackend(nullptr);
  for (const std::string& box : backend.shownBoxes) EXPECT_EQ(box.find("system2.lib"), std::string::npos) << box;
  EXPECT_EQ(fullScreenAt8, 1) << "action 28 switched to full screen";
  EXPECT_EQ(wideAt8, 0);

  std::filesystem::path shot = dir.path() / "screenshots" / "screenshot0001.png";
  std::string png;
  ASSERT_TRUE(ReadWholeFile(shot, png)) << shot;
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_NE(titleAt12.find("screenshot0001.png"), std::string::npos) << titleAt12;
}
