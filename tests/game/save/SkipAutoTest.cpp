// Skip and auto with the read-flag table and the player's settings: read text skipped across two runs,
// unread text stopping skip, auto mode's delay on the virtual clock, and the right-click action.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "script/PageText.h"
#include "game/save/GameSettings.h"
#include "game/save/ReadFlagTable.h"
#include "script/GameShell.h"
#include "script/MessageWindows.h"
#include "script/ScriptTestUtil.h"

using namespace scripttest;

namespace {

// The shell's options from a settings object, as the game's shell gives them.
class SettingsShell : public IGameShell {
 public:
  explicit SettingsShell(const GameSettings& settings) : m_settings(settings) {}
  bool SkipUnreadText() override { return m_settings.SkipUnreadText(); }
  int AutoWaitStep(bool voiced) override { return m_settings.AutoStep(voiced); }
  CTask* OpenSaveScreen() override {
    ++saveScreens;
    return nullptr;
  }
  int saveScreens = 0;

 private:
  const GameSettings& m_settings;
};

// Message windows whose page is revealed only when the test says so.
class SlowWindows : public IMessageWindows {
 public:
  bool HasText(int) const override { return !text.empty(); }
  void AppendText(int, std::string_view t) override { text += t; }
  void SetSpeaker(int, std::string_view) override {}
  void Clear(int) override { text.clear(); }
  void ApplySettings(int) override {}
  void RenderPage(int, bool read) override {
    revealed = false;
    renderedRead = read;
  }
  int RevealAll(int) override {
    bool was = revealed;
    revealed = true;
    return was ? 0 : 1;
  }
  bool IsRevealed(int) const override { return revealed; }

  std::string text;
  bool revealed = true;
  bool renderedRead = false;
};

const char* const kFourPages = "One<KW><WinClear>Two<KW><WinClear>Three<KW><WinClear>Four<KW><WinClear>\r\n";

// One run of the story: a read-flag table loaded from and saved to `saves`.
struct StoryRun {
  explicit StoryRun(const TempDir& saves) : world({{"main.txt", kFourPages}}), shell(settings) {
    table.SetWriteDirectory(saves.path());
    table.SetSettings(&settings);
    table.BuildTable(*Files().Slot(kKindScript));
    loaded = table.Load();
    world.game.SetReadFlags(&table);
    world.game.SetShell(&shell);
    world.game.SetMessageWindows(&pageText);
  }
  std::string Shown() { return pageText.RenderedPage(0); }

  CPageText pageText;
  World world;
  GameSettings settings;
  SettingsShell shell;
  ReadFlagTable table;
  ReadFlagTable::LoadResult loaded;
};

TEST(SkipAutoTest, PagesReadInOneRunAreSkippedInTheNextAndAnUnreadPageStopsSkip) {
  TempDir saves;
  {
    StoryRun first(saves);
    EXPECT_EQ(first.loaded, ReadFlagTable::LoadResult::kMissing);
    first.world.Start();
    first.world.Frame();
    // An unread page: skip is refused.
    first.world.game.SetSkip(1);
    EXPECT_EQ(first.world.game.State().skipOn, 0);
    first.world.game.Decide(0);
    first.world.Frame(2);
    ASSERT_EQ(first.Shown(), "Two");
    first.world.game.EndGame();  // writes kidoku.dat
  }
  StoryRun second(saves);
  ASSERT_EQ(second.loaded, ReadFlagTable::LoadResult::kLoaded);
  second.world.Start();
  second.world.Frame();
  ASSERT_EQ(second.Shown(), "One");
  second.world.game.SetSkip(1);  // the next page was read before
  ASSERT_EQ(second.world.game.State().skipOn, 1);
  second.world.Frame(5);
  EXPECT_EQ(second.world.game.State().skipOn, 0) << "the first unread page stops skip";
  EXPECT_EQ(second.Shown(), "Three");
  EXPECT_EQ(second.world.game.State().clickWait, 1) << "and stays on the screen";

  // With the option to skip unread text, it goes on to the end.
  StoryRun third(saves);
  third.settings.EditRecord().skipUnreadText = 1;
  third.world.Start();
  third.world.Frame();
  third.world.game.SetSkip(1);
  third.world.Frame(6);
  EXPECT_EQ(third.Shown(), "Four");
  EXPECT_EQ(third.world.game.State().skipOn, 1);
}

TEST(SkipAutoTest, ReadTextIsRenderedAsReadOnlyWhileItIsToldApart) {
  TempDir saves;
  StoryRun run(saves);
  SlowWindows windows;
  run.world.game.SetMessageWindows(&windows);
  run.table.SetPosition("main.txt", 0);
  run.table.MarkPageRead();
  run.world.Start();
  run.world.Frame();
  EXPECT_TRUE(windows.renderedRead);
  run.settings.EditRecord().tellReadTextApart = 0;
  windows.revealed = true;
  run.world.game.Decide(0);
  run.world.Frame(2);
  EXPECT_EQ(windows.text, "Two");
  EXPECT_FALSE(windows.renderedRead) << "every page counts as read but none is drawn as read text";
}

TEST(SkipAutoTest, AutoWaitsItsDelayAfterThePageIsFullyShown) {
  for (int step : {9, 0}) {
    TempDir saves;
    StoryRun run(saves);
    SlowWindows windows;
    run.world.game.SetMessageWindows(&windows);
    run.settings.SetAutoStep(step);
    run.world.Start();
    run.world.game.EditState().autoRequest = 1;
    run.world.Frame();
    ASSERT_EQ(run.world.game.State().autoOn, 1);
    ASSERT_EQ(run.world.game.State().clickWait, 1);
    // The page takes two seconds to show: the delay counts from then, not from the click wait.
    run.world.Frame(60);
    EXPECT_EQ(run.world.game.State().clickWait, 1);
    // Revealed in the frame just run, as the message display task reveals after the interpreter's update.
    windows.revealed = true;
    const uint32_t revealedAt = run.world.clock.Now() - 33;
    const uint32_t delay = 30500 - 3000 * uint32_t(step);
    int frames = 0;
    // The frame that advances runs on to the next page's click wait.
    while (windows.text == "One" && frames < 2000) {
      run.world.Frame();
      ++frames;
    }
    ASSERT_EQ(windows.text, "Two") << "step " << step;
    const uint32_t advancedAt = run.world.clock.Now() - 33;  // the frame that advanced
    EXPECT_GT(advancedAt - revealedAt, delay) << "step " << step;
    EXPECT_LE(advancedAt - revealedAt, delay + 34) << "step " << step;
  }
}

TEST(SkipAutoTest, RightClickAction) {
  TempDir saves;
  StoryRun run(saves);
  run.settings.EditRecord().skipUnreadText = 1;
  run.world.Start();
  run.world.Frame();
  CGameMain& game = run.world.game;
  auto modes = [&](int skip, int autoMode) {
    game.EditState().skipOn = skip;
    game.EditState().autoOn = autoMode;
  };

  modes(1, 1);
  game.RightClickAction(CGameMain::kRightClickHideWindows);
  EXPECT_EQ(game.State().windowHidden, 1);
  EXPECT_EQ(game.State().skipOn, 0);
  EXPECT_EQ(game.State().autoOn, 0);
  game.RightClickAction(CGameMain::kRightClickHideWindows);
  EXPECT_EQ(game.State().windowHidden, 0);

  modes(0, 1);
  game.RightClickAction(CGameMain::kRightClickSkip);
  EXPECT_EQ(game.State().skipOn, 1);
  EXPECT_EQ(game.State().autoOn, 0);
  game.RightClickAction(CGameMain::kRightClickSkip);
  EXPECT_EQ(game.State().skipOn, 0);

  modes(1, 0);
  game.RightClickAction(CGameMain::kRightClickSaveScreen);
  EXPECT_EQ(run.shell.saveScreens, 1);
  EXPECT_EQ(game.State().skipOn, 0);

  // SystemR OFF: the modes still stop, nothing else happens.
  game.Dispatch("<SystemR OFF>");
  modes(1, 1);
  game.RightClickAction(CGameMain::kRightClickSaveScreen);
  game.RightClickAction(CGameMain::kRightClickHideWindows);
  EXPECT_EQ(run.shell.saveScreens, 1);
  EXPECT_EQ(game.State().windowHidden, 0);
  EXPECT_EQ(game.State().skipOn, 0);
  EXPECT_EQ(game.State().autoOn, 0);
}

}  // namespace
