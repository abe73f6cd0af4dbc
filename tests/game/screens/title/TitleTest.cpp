// The title screen in the whole game on the headless backend, driven by input scripts: the demo first,
// any key to the menu, the menu by keys and mouse, item 1 starting main.txt, item 6 asking and quitting,
// the idle timer's demo, the story's system buttons, the return to the title, and a game without its
// demo. A host of its own covers what the game cannot reach yet (a load from the title, the extras).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/EngineClock.h"
#include "game/GameApp.h"
#include "game/SystemSound.h"
#include "game/screens/PlayGameTest.h"
#include "game/screens/ScreenTestUtil.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"
#include "script/SceneFamily.h"

using namespace platform;

namespace {

using restest::Bytes;
using screentest::Scrambled;

// The game's data: scripts that wait, a key table, the title's items and one bar of system buttons.
void WriteGame(const std::filesystem::path& dir, bool withDemo = true) {
  std::vector<ArchiveSource> scripts = {{"main.txt", Bytes("<TW 100000>\r\n")},
                                        {"review.txt", Bytes("<SystemIcon ON>\r\n<TW 100000>\r\n")}};
  if (withDemo) scripts.push_back({"demo.txt", Bytes("<TW 100000>\r\n<TitleReturn>\r\n")});
  restest::WriteFile(dir / "msg.arc", restest::MakeArchive(scripts, false, keys::kDefaultArchiveKey));
  const std::string variables = sjis(
      u8"type,name,value,min,max\r\nINT,g_first,0,0,1\r\nINT,g_scene_mode,0,0,9\r\nINT,g_scene_page,0,0,99\r\n"
      u8"INT,g_scene_no,0,0,99\r\nINT,G_seen,0,0,9\r\nINT,hearts,2,0,9\r\n");
  restest::WriteFile(dir / "dat.arc",
                     restest::MakeArchive({{"variable.csv", Bytes(variables)}}, false, keys::kDefaultArchiveKey));
  // Slots: 2 left button and 4 Return decide, 5 Space hides the window, 15 Esc quits, 27 F12 the title.
  std::string keys = "key,action\r\n";
  for (int slot = 0; slot < 36; ++slot) {
    const char8_t* name = slot == 2 || slot == 4 ? u8"決定"
                          : slot == 5            ? u8"ウィンドウ消去"
                          : slot == 15           ? u8"ゲーム終了"
                          : slot == 27           ? u8"タイトルへ戻る"
                                                 : u8"";
    keys += "k," + sjis(name) + "\r\n";
  }
  // Items 1 to 6 (and 7 to 12 on the extras page) 200 x 40, one below the other from (100, 100).
  std::string items = "title,1\r\nname,value,x,y,w,h,sx,sy,sx1,sy1,sx2,sy2,sx3,sy3\r\n";
  for (int n = 1; n <= 12; ++n)
    items +=
        "i," + std::to_string(n) + ",100," + std::to_string(100 + 50 * ((n - 1) % 6)) + ",200,40,0,0,0,0,0,0,0,0\r\n";
  // Button 0 (group 0), the bar (group 1, hidden until the story shows it) and its AUTO button at
  // (600, 10) to (640, 30).
  std::u8string buttons = u8"sb,1\r\nslot,picture\r\np,×\r\n□画像定義終了\r\n";
  for (int i = 0; i < 9; ++i) buttons += u8"//\r\n";
  auto block = [&](std::u8string head, int x, int y) {
    buttons += u8"b," + head + u8"\r\n";
    std::string state = "s,0," + std::to_string(x) + "," + std::to_string(y) + ",0,0,40,20\r\n";
    for (int s = 0; s < 5; ++s) buttons += std::u8string(state.begin(), state.end());
  };
  block(u8"×,ダミー,×,絶対,", 0, 0);
  block(u8"×,バー,×,絶対,非表示", 580, 0);
  block(u8"○,オート,×,1,", 20, 10);
  buttons += u8"□定義終了\r\n";
  restest::WriteFile(dir / "sys.arc", restest::MakeArchive({{"system2.lib", Scrambled(keys)},
                                                            {"system4.lib", Scrambled(items)},
                                                            {"system1.lib", Scrambled(sjis(buttons))}},
                                                           false, keys::kDefaultSystemKey));
}

// What the game showed in one frame.
struct Seen {
  bool title = false;  // the title task runs
  int state = -1;
  int page = 0;
  int hovered = 0;
  bool story = false;  // the game-main task runs
  std::string script;
  int sceneType = -1;
  int first = -1;
  bool dialog = false;
  bool autoOn = false;
  int icons = -1;  // group 1 of the system buttons
};

class TitleTest : public screentest::PlayGameTest {
 protected:
  // Plays the game with the input script for at most `frames` frames; one Seen a frame, index 0 before
  // the first. Returns the frames played.
  uint64_t Play(const std::string& inputScript, uint64_t frames, bool withDemo = true) {
    WriteGame(dir.path(), withDemo);
    seen.clear();
    auto see = [this](CGameApp& app) {
      Seen s;
      CTitle& title = app.TitleScreen();
      s.title = title.IsRunning();
      s.state = title.State();
      s.page = title.Page();
      s.hovered = title.Hovered();
      s.story = app.GameMain().IsRunning();
      s.script = app.GameMain().Script().Name();
      s.sceneType = app.GameMain().State().sceneType;
      s.first = app.Variables().GetInt("g_first");
      s.dialog = app.Dialog().IsActive();
      s.autoOn = app.GameMain().State().autoOn != 0;
      s.icons = app.SystemButtons().IsGroupVisible(1);
      seen.push_back(s);
    };
    return PlayGame(inputScript, frames, {.onFrame = see});
  }
  // The first frame from `from` on where the title shows its menu.
  size_t MenuFrom(size_t from = 0) const {
    for (size_t f = from; f < seen.size(); ++f)
      if (seen[f].title && seen[f].state == CTitle::kMenu) return f;
    return seen.size();
  }

  std::vector<Seen> seen;
};

TEST_F(TitleTest, DemoFirstThenAnyKeyTheMenuByKeysAndItem1StartsTheStory) {
  Play(
      "30 key space\n"  // any key with an input slot ends the demo
      "60 key down\n62 key down\n64 key up\n66 key up\n68 key up\n70 key down\n72 key down\n"
      "80 key return\n",
      200);
  ASSERT_GT(seen.size(), 150u);
  EXPECT_FALSE(seen[5].story) << "the demo waits for its fade-in";
  const Seen& demo = seen[28];
  EXPECT_TRUE(demo.story);
  EXPECT_EQ(demo.script, "demo.txt");
  EXPECT_EQ(demo.sceneType, 6);
  EXPECT_EQ(demo.first, 1) << "g_first after the demo's start";
  EXPECT_FALSE(demo.title);
  const size_t menu = MenuFrom();
  ASSERT_LT(menu, 60u) << "the menu after the key";
  EXPECT_GT(menu, 31u) << "after its half-second cross-fade";
  EXPECT_FALSE(seen[menu].story);
  EXPECT_EQ(seen[menu].sceneType, 0);
  EXPECT_EQ(seen[menu].icons, 0);
  // Down from no item gives the first, up from the first the last (wrapping), down from the last the
  // first.
  struct Step {
    size_t frame;
    int hovered;
  } steps[] = {{59, 0}, {61, 1}, {63, 2}, {65, 1}, {67, 6}, {69, 5}, {71, 6}, {73, 1}};
  for (const Step& s : steps) EXPECT_EQ(seen[s.frame].hovered, s.hovered) << "frame " << s.frame;
  // Return on START: the story fades in over a second, then main.txt runs as a normal story.
  EXPECT_FALSE(seen[83].title);
  EXPECT_FALSE(seen[95].story) << "the story waits for its fade";
  EXPECT_TRUE(seen[130].story);
  EXPECT_EQ(seen[130].script, "main.txt");
  EXPECT_EQ(seen[130].sceneType, 0);
  EXPECT_EQ(seen[130].first, 1) << "g_first is global";
}

TEST_F(TitleTest, TheMouseChoosesAndTheExtrasPageTurns) {
  Play(
      "30 key space\n"
      "60 move 150 170\n"     // item 2 (REVIEW)
      "70 move 150 270\n"     // item 4 (EXTRAS)
      "80 click 150 270\n"    // the extras page
      "120 move 150 120\n"    // item 7 (the CG gallery, opened in the extras screens' tests)
      "140 key up\n"          // from item 7 up to item 12
      "150 click 150 370\n"   // item 12: back to the main page
      "190 click 150 170\n",  // item 2: the review story
      300);
  EXPECT_EQ(seen[65].hovered, 2);
  EXPECT_EQ(seen[75].hovered, 4);
  ASSERT_LT(MenuFrom(85), 120u);
  EXPECT_EQ(seen[MenuFrom(85)].page, 1);
  EXPECT_EQ(seen[124].hovered, 7);
  EXPECT_EQ(seen[142].hovered, 12);
  EXPECT_EQ(seen[185].page, 0);
  ASSERT_GT(seen.size(), 260u);
  EXPECT_TRUE(seen[260].story);
  EXPECT_EQ(seen[260].script, "review.txt");
  EXPECT_EQ(seen[260].icons, 1) << "the review shows its icons";
}

TEST_F(TitleTest, Item6AsksAndQuits) {
  const uint64_t played = Play(
      "30 key space\n"
      "60 key up\n"  // QUIT
      "62 key return\n"
      "75 key right\n77 key return\n"  // no: the title goes on
      "100 key return\n"
      "115 key left\n117 key return\n",  // yes
      400);
  EXPECT_EQ(seen[61].hovered, 6);
  EXPECT_TRUE(seen[70].dialog);
  EXPECT_TRUE(seen[70].title) << "the title stays under the question";
  EXPECT_FALSE(seen[90].dialog);
  EXPECT_EQ(seen[90].state, CTitle::kMenu);
  EXPECT_TRUE(seen[110].dialog);
  EXPECT_GT(played, 118u);
  EXPECT_LT(played, 130u) << "yes quits once the question has faded out";
}

TEST_F(TitleTest, ThreeMinutesWithoutInputRunTheDemoAgain) {
  constexpr size_t kIdle = 5400;  // 180 000 ms at 30 frames a second
  Play(
      "30 key space\n"
      "3000 move 10 10\n",  // a mouse move restarts the three minutes
      3000 + kIdle + 45);
  const size_t menu = MenuFrom();
  ASSERT_LT(menu, 60u);
  EXPECT_EQ(seen[menu + kIdle + 10].state, CTitle::kMenu) << "the move counted as input";
  EXPECT_TRUE(seen[menu + kIdle + 10].title);
  EXPECT_TRUE(seen[3001 + kIdle - 10].title);
  ASSERT_GT(seen.size(), 3001 + kIdle + 35);
  EXPECT_FALSE(seen[3001 + kIdle + 10].title);
  const Seen& again = seen[3001 + kIdle + 35];
  EXPECT_FALSE(again.title);
  EXPECT_TRUE(again.story);
  EXPECT_EQ(again.script, "demo.txt");
  EXPECT_EQ(again.sceneType, 6);
}

TEST_F(TitleTest, TheStorysIconsAndTheWayBackToTheTitle) {
  Play(
      "30 key space\n"
      "60 key down\n62 key down\n64 key return\n"  // REVIEW
      "120 click 620 20\n"                         // AUTO: on
      "130 click 620 20\n"                         // AUTO again: off, not stopped by the press and on again
      "140 click 620 20\n"                         // on
      "150 click 300 300\n"                        // a press in the story stops auto
      "160 click 620 20\n"                         // on again
      "170 key f12\n"                              // back to the title? (F12), which stops it
      "185 key left\n187 key return\n",            // yes
      260);
  ASSERT_TRUE(seen[110].story);
  EXPECT_EQ(seen[110].icons, 1);
  EXPECT_TRUE(seen[125].autoOn);
  EXPECT_FALSE(seen[135].autoOn);
  EXPECT_TRUE(seen[145].autoOn);
  EXPECT_FALSE(seen[155].autoOn);
  EXPECT_TRUE(seen[165].autoOn);
  EXPECT_TRUE(seen[180].dialog);
  EXPECT_FALSE(seen[180].autoOn) << "the story does not play on behind the question";
  EXPECT_TRUE(seen[180].story);
  ASSERT_GT(seen.size(), 250u);
  EXPECT_FALSE(seen[250].story);
  EXPECT_TRUE(seen[250].title);
  EXPECT_EQ(seen[250].state, CTitle::kMenu);
  EXPECT_EQ(seen[250].icons, 0) << "the story's icons are not shown over the title";
}

TEST_F(TitleTest, WithoutItsDemoTheGameOpensAtTheMenu) {
  Play("", 40, false);
  ASSERT_GT(seen.size(), 30u);
  EXPECT_TRUE(seen[30].title);
  EXPECT_EQ(seen[30].state, CTitle::kMenu);
  EXPECT_FALSE(seen[30].story);
  EXPECT_TRUE(Logged("[demo.txt]")) << "the missing demo is in the game error log";
}

// A host for the parts of the title the game cannot reach yet: a load screen and an extras screen.
class FakeSound : public ISystemSound {
 public:
  bool Play(int channel, std::string_view file) override {
    calls.push_back("play " + std::to_string(channel) + " " + std::string(file));
    playing[channel] = true;
    return true;
  }
  bool PlayOnce(int channel, std::string_view file) override { return Play(channel, file); }
  bool IsPlaying(int channel) override { return playing[channel]; }
  void ApplyVolumes() override {}
  void FadeOut(int channel, uint32_t ms) override {
    calls.push_back("fade " + std::to_string(channel) + " " + std::to_string(ms));
    playing[channel] = false;
  }
  void Stop(int channel) override {
    calls.push_back("stop " + std::to_string(channel));
    playing[channel] = false;
  }
  std::vector<std::string> calls;
  bool playing[kChannels] = {};
};

class FakeHost : public ITitleHost {
 public:
  bool StartStory(std::string_view script, std::string_view save, int sceneType) override {
    stories.push_back(std::string(script) + (save.empty() ? "" : " " + std::string(save)) + " type " +
                      std::to_string(sceneType));
    return scriptsLoad;
  }
  void SetVariable(std::string_view name, int32_t value) override {
    variables.push_back(std::string(name) + "=" + std::to_string(value));
  }
  void RequestQuit() override { ++quits; }
  bool DialogOpen() override { return false; }
  ISystemSound& SystemSound() override { return sound; }
  bool OpenLoadScreen(CTask&) override { return true; }
  bool OpenExtras(int item, CTask&) override {
    extras.push_back(item);
    return true;
  }
  std::string TakeLoadRequest() override { return std::exchange(loadRequest, {}); }

  FakeSound sound;
  std::vector<std::string> stories, variables;
  std::vector<int> extras;
  std::string loadRequest;
  bool scriptsLoad = true;
  int quits = 0;
};

class TitleStatesTest : public testing::Test {
 protected:
  void SetUp() override {
    CTask::SetContext(&tasks, &hooks);
    CSurfaceRegistry::SetCurrent(&registry);
    SetEngineClock(&clock);
    ASSERT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    title.SetHost(&host);
    title.SetTarget(&frame);
  }
  void TearDown() override {
    tasks.RemoveAll();
    hooks.Clear();
    SetEngineClock(nullptr);
    CSurfaceRegistry::SetCurrent(nullptr);
    CTask::SetContext(nullptr, nullptr);
  }
  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      tasks.BeginFrame();
      tasks.RunPass(0);
      tasks.RunPass(1);
      tasks.EndFrame();
      clock.Advance(33);
    }
  }
  void Choose(int item) {
    ASSERT_EQ(title.State(), CTitle::kMenu);
    for (int i = 0; i < 13 && title.Hovered() != item; ++i) hooks.Dispatch(nullptr, WM_KEYDOWN, VK_DOWN, 0);
    ASSERT_EQ(title.Hovered(), item);
    hooks.Dispatch(nullptr, WM_KEYDOWN, VK_RETURN, 0);
    Frame();
    hooks.Dispatch(nullptr, WM_KEYUP, VK_RETURN, 0);
    Frame();
  }

  CTaskManager tasks;
  CHookList hooks;
  CSurfaceRegistry registry;
  VirtualClock clock{1000};
  CDirectDrawSurface frame;
  FakeHost host;
  CTitle title;
};

TEST_F(TitleStatesTest, TheMusicTheLoadScreenAndTheExtras) {
  title.Open(false);
  Frame();
  EXPECT_EQ(host.stories, (std::vector<std::string>{"demo.txt type 6"}));
  EXPECT_EQ(host.variables, (std::vector<std::string>{"g_first=1"}));
  EXPECT_FALSE(title.IsRunning());
  title.Open(true);  // no transitions: the menu at once
  Frame();
  ASSERT_EQ(title.State(), CTitle::kMenu);
  EXPECT_EQ(host.sound.calls, (std::vector<std::string>{"play 1 title.ogg"}));
  host.sound.calls.clear();

  // Load: the channels stop and the music starts again; a cancelled load goes back to the menu, not
  // to a new game.
  Choose(CTitle::kItemLoad);
  EXPECT_EQ(title.State(), CTitle::kLoaded);
  EXPECT_FALSE(title.IsRunning()) << "suspended while the load screen runs";
  EXPECT_EQ(host.sound.calls, (std::vector<std::string>{"stop 0", "stop 1", "play 1 title.ogg"}));
  title.Resume();
  Frame(2);
  EXPECT_EQ(title.State(), CTitle::kMenu);
  EXPECT_EQ(host.stories.size(), 1u);
  // A confirmed load starts main.txt with the save over it.
  Choose(CTitle::kItemLoad);
  host.loadRequest = "save05.sav";
  title.Resume();
  Frame();
  EXPECT_EQ(host.stories.back(), "main.txt save05.sav type 0");
  EXPECT_FALSE(title.IsRunning());

  // The sound room fades the music; a story that cannot be loaded leaves the menu there.
  title.Open(true);
  Frame();
  Choose(CTitle::kItemExtras);
  EXPECT_EQ(title.Page(), 1);
  host.sound.calls.clear();
  Choose(CTitle::kItemSoundRoom);
  EXPECT_EQ(host.extras, (std::vector<int>{10}));
  EXPECT_EQ(host.sound.calls, (std::vector<std::string>{"fade 0 1000", "fade 1 1000"}));
  title.Resume();
  Frame();
  Choose(CTitle::kItemBack);
  host.scriptsLoad = false;
  Choose(CTitle::kItemReview);
  Frame(2);
  EXPECT_EQ(host.stories.back(), "review.txt type 0");
  EXPECT_TRUE(title.IsRunning());
  EXPECT_EQ(title.State(), CTitle::kMenu);
  Choose(CTitle::kItemQuit);
  EXPECT_EQ(host.quits, 1);
}

}  // namespace
