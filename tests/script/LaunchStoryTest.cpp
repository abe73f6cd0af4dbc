// LaunchStory: a story started for the shell. The variables go back to variable.csv but the global (G_)
// ones, a save loaded over the story keeps its own, the modes and the hidden window of the last story
// go, the shell is asked what it must do, and a missing script is told.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "script/GameShell.h"
#include "script/SceneFamily.h"

using namespace scripttest;

namespace {

class LaunchShell : public IGameShell {
 public:
  bool LoadSaveFile(std::string_view name) override {
    events.push_back("load " + std::string(name));
    return saveLoads;
  }
  void ReloadSystemButtons() override { events.push_back("buttons"); }
  void DeleteSelectionSave() override { events.push_back("delete save_sel"); }
  void SetGroupVisible(int group, int visible) override {
    events.push_back("group" + std::to_string(group) + "=" + std::to_string(visible));
  }

  std::vector<std::string> events;
  bool saveLoads = false;
};

const std::string kVariables =
    S("type,name,value,min,max\r\n"
      "INT,friendship,3,0,10\r\n"
      "INT,G_cleared,0,0,1\r\n"
      "INT,g_first,0,0,1\r\n"
      "INT,g_scene_mode,0,0,10\r\n"
      "STR,place,home,,\r\n"
      "STR,G_name,,,\r\n");

TEST(LaunchStoryTest, ResetsTheStorysVariablesAndKeepsTheGlobalOnes) {
  World w({{"main.txt", S("<Mov friendship, 9>\r\n<TW 1000>\r\n")}, {"demo.txt", S("<TW 1000>\r\n")}}, kVariables);
  LaunchShell shell;
  w.game.SetShell(&shell);
  ASSERT_TRUE(w.game.LaunchStory("main.txt", {}, CGameMain::LaunchFade::kNone));
  EXPECT_TRUE(w.game.IsRunning());
  w.Frame();
  EXPECT_EQ(w.Int("friendship"), 9);
  // The story changes its own variables and the global ones; the scene type says a replay.
  w.vars.SetInt("G_cleared", 1);
  w.vars.SetInt("g_first", 1);
  w.vars.SetString("place", "hill");
  w.vars.SetString("G_name", "Akane");
  w.game.SetSceneType(2);
  w.game.EditState().windowHidden = 1;
  w.game.EditState().skipOn = 1;
  w.game.EditState().autoOn = 1;
  shell.events.clear();

  ASSERT_TRUE(w.game.LaunchStory("demo.txt", {}, CGameMain::LaunchFade::kNone));
  EXPECT_EQ(w.game.Script().Name(), "demo.txt");
  EXPECT_EQ(w.Int("friendship"), 3) << "back to variable.csv";
  EXPECT_EQ(w.Str("place"), "home");
  EXPECT_EQ(w.Int("G_cleared"), 1) << "global variables carry over";
  EXPECT_EQ(w.Int("g_first"), 1);
  EXPECT_EQ(w.Str("G_name"), "Akane");
  EXPECT_EQ(w.Int("g_scene_mode"), 0);
  EXPECT_EQ(w.game.State().sceneType, 0);
  EXPECT_EQ(w.game.State().windowHidden, 0) << "the window the last story hid is shown";
  EXPECT_EQ(w.game.State().skipOn, 0);
  EXPECT_EQ(w.game.State().autoOn, 0);
  EXPECT_EQ(w.game.Get<CSceneFamily>().State().systemIconsOn, 0);
  EXPECT_EQ(shell.events, (std::vector<std::string>{"buttons", "group1=0", "delete save_sel"}));
}

TEST(LaunchStoryTest, ASaveKeepsItsVariablesAndItsIcons) {
  World w({{"main.txt", S("<SystemIcon ON>\r\n<TW 1000>\r\n")}}, kVariables);
  LaunchShell shell;
  w.game.SetShell(&shell);
  ASSERT_TRUE(w.game.LaunchStory("main.txt", {}, CGameMain::LaunchFade::kNone));
  w.Frame();
  ASSERT_EQ(w.game.Get<CSceneFamily>().State().systemIconsOn, 1);
  w.vars.SetInt("friendship", 7);
  shell.events.clear();
  // The save's loader has put its variables and scene state in place (here: what is there already).
  shell.saveLoads = true;
  ASSERT_TRUE(w.game.LaunchStory("main.txt", "save03.sav", CGameMain::LaunchFade::kNone));
  EXPECT_EQ(w.Int("friendship"), 7) << "the save's variables are not reset";
  EXPECT_EQ(shell.events, (std::vector<std::string>{"load save03.sav", "buttons", "group1=1", "delete save_sel"}));
  // A save that cannot be read starts the story afresh.
  shell.saveLoads = false;
  shell.events.clear();
  ASSERT_TRUE(w.game.LaunchStory("main.txt", "save04.sav", CGameMain::LaunchFade::kNone));
  EXPECT_EQ(w.Int("friendship"), 3);
  EXPECT_EQ(shell.events[2], "group1=0");
}

TEST(LaunchStoryTest, AMissingScriptIsToldAndLogged) {
  World w({{"main.txt", S("<TW 1000>\r\n")}}, kVariables);
  EXPECT_FALSE(w.game.LaunchStory("nothere.txt", {}, CGameMain::LaunchFade::kNone));
  EXPECT_TRUE(w.logs.Logged("nothere.txt")) << (w.logs.errors.empty() ? "" : w.logs.errors.back());
}

}  // namespace
