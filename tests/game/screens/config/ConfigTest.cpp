// The configuration screen over a small fake host: sliders dragged past their ends, each option button,
// the reset dialog, the display fields, right clicks while a dialog is open and a missing definition.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameErrorLog.h"
#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/screens/ScreenTestUtil.h"
#include "game/screens/config/Config.h"
#include "game/screens/dialog/YesNoManager.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/ResourceTestUtil.h"
#include "script/GameMain.h"
#include "script/ScriptTestUtil.h"
#include "script/choice/ChoiceFamily.h"

namespace {

// The configuration's part of the game: no frame and no transition runner, its variable, the display
// switches and the settings applied.
struct ConfigHost final : screentest::FakeScreenHost {
  explicit ConfigHost(CGameMain& game) : FakeScreenHost(game) {
    // With no frame and no runner the screen has nothing to draw on or fade with, so the tests see
    // its logic alone. The pointer starts at (0, 0), above the first item, whose box begins at y =
    // 20.
    backBuffer = nullptr;
    transitions = nullptr;
    pointer = {0, 0};
  }
  void AskReturnToTitle(int) override { ++titleQuestions; }
  // The name is ignored: one number stands for whatever variable the screen reads or writes.
  int32_t Variable(std::string_view) override { return animeSkip; }
  void SetVariable(std::string_view, int32_t value) override { animeSkip = value; }
  bool SwitchDisplay(bool fullScreen, int wide, int sizeMode, int filter) override {
    // The request is kept with its first field turned round, since DisplayOptions holds windowed
    // and not full screen. The result tells whether the display ended up in a window: true only if
    // one was asked for and windowWorks is set.
    switches.push_back({fullScreen ? 0 : 1, wide, sizeMode, filter, 0});
    return !fullScreen && windowWorks;
  }
  void ApplyPlayerSettings() override { ++applied; }

  int32_t animeSkip = 0;
  bool windowWorks = true;
  int titleQuestions = 0, applied = 0;
  std::vector<DisplayOptions> switches;
};

// Items 1 to 27 10 x 10 at (0, 20 n); the sliders from (100, 40) down, 40 apart, `sliderWidth` wide (0:
// 216 for the text and auto sliders, 220 for the opacity, 242 for the volumes: their full ranges).
std::string Definition(int sliderWidth) {
  std::string text = "config,1\r\nname,value,x,y,w,h,sx,sy,sx1,sy1,sx2,sy2,sx3,sy3\r\n";
  for (int n = 1; n <= 40; ++n) {
    int x = 0, y = 20 * n, w = 10, h = 10;
    // Sliders start at x = 100, clear of the items' 0 to 10 column, so no click on an item can
    // land on one. Item 28 is at y = 40, item 30 at y = 120 and item 40 at y = 520, each 30 high.
    if (n >= 28) {
      x = 100, y = 40 * (n - 27), h = 30;
      w = sliderWidth ? sliderWidth : n <= 29 ? 216 : n == 30 ? 220 : 242;
    }
    text += "i,0," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h) +
            ",0,0,0,0,0,0,0,0\r\n";
  }
  return text;
}

// Drives the screen through the same three inputs in every test: the host's pointer, window
// messages sent straight to it, and frames of the task manager. Results are read from the host's
// settings, its counters and the records it was asked to write.
class ConfigTest : public testing::Test {
 protected:
  void SetUp() override {
    log.Setup(1, nullptr, "");
    log.observer = [](const std::string&) {};
    CGameErrorLog::SetCurrent(&log);
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    // Both callbacks read the members when they are called, not here, so a test can switch
    // confirmations off or move the pointer afterwards.
    host.dialog.SetConfirmationsOption([this] { return confirmations; });
    host.dialog.SetPointer([this] { return host.pointer; });
    config.SetHost(&host);
  }
  void TearDown() override {
    // The screen and the dialog are ended first and given one frame to wind up while the file
    // system, the backend and the log are still current; only then are those taken away.
    config.Stop();
    host.dialog.End();
    Frame();
    CFileSystem::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
    CGameErrorLog::SetCurrent(nullptr);
  }
  // The definition in the system archive (none: no file at all), then the screen opened over a title.
  void Open(int sliderWidth = 0, bool withDefinition = true) {
    std::vector<ArchiveSource> files;
    if (withDefinition) {
      files.push_back({"system3-1.lib", screentest::Scrambled(Definition(sliderWidth))});
    } else {
      // An unrelated member keeps the archive itself valid, so that OpenArchives still counts one
      // and only the definition is absent.
      files.push_back({"other.csv", restest::Bytes("x")});
    }
    restest::WriteFile(dir / "sys.arc", restest::MakeArchive(files, false, keys::kDefaultSystemKey));
    fs.SetBaseDirectory(dir.path());
    fs.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(fs.OpenArchives(), 1);
    CFileSystem::SetCurrent(&fs);
    ASSERT_TRUE(config.Open(title));
    Frame();
    ASSERT_EQ(config.GetState(), CConfig::kRunning);
  }
  static void Frame() {
    CTask::Manager().BeginFrame();
    CTask::Manager().RunPass(0);
    CTask::Manager().RunPass(1);
    CTask::Manager().EndFrame();
  }
  // The message carries no position: the screen takes it from the host's pointer, so MoveTo has to
  // come before a button message.
  void Send(uint32_t message) { config.OnWindowMessage(nullptr, message, 0, 0); }
  void MoveTo(int x, int y) {
    host.pointer = {x, y};
    // The frame lets the screen notice the new position before the next message arrives.
    Frame();
  }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Send(platform::WM_LBUTTONDOWN);
    // Press and release each get a frame of their own, so the screen sees the button held before
    // it is let go.
    Frame();
    Send(platform::WM_LBUTTONUP);
    Frame();
  }
  // Aims at the middle of a 10 x 10 box: item 8 covers y 160 to 170 and is clicked at (5, 165).
  void ClickItem(int n) { ClickAt(5, 20 * n + 5); }
  void ShowSecondPage() { ClickItem(CConfig::kItemSecondPage); }
  // Half the height of a slider: item 30 covers y 120 to 150 and is taken at 135.
  static int SliderY(int item) { return 40 * (item - 27) + 15; }

  restest::TempDir dir;
  CGameErrorLog log;
  platform::HeadlessBackend backend;
  CFileSystem fs;
  CGameMain game;
  // The host holds a reference to the game and the screen is given the host's address, so the
  // order of these members matters: they are destroyed in reverse, the screen before the host and
  // the host before the game.
  ConfigHost host{game};
  CTask title;
  CConfig config;
  bool confirmations = true;
};

TEST_F(ConfigTest, SliderDraggedPastItsEndGivesWidthOverStepWhenClosed) {
  struct Case {
    int item;
    int expected;
    int32_t SettingsRecord::*field;
  };
  // Slider 29 appears twice because it sets the delay for voiced and unvoiced text together. The
  // full widths of 216, 220 and 242 end at steps 9, 10 and 11; for the opacity, step 10 is stored
  // as 90 percent.
  const Case cases[] = {{28, 9, &SettingsRecord::textSpeed},      {29, 9, &SettingsRecord::autoStep},
                        {29, 9, &SettingsRecord::autoStepVoiced}, {30, 90, &SettingsRecord::windowOpacityPercent},
                        {31, 11, &SettingsRecord::musicVolume},   {32, 11, &SettingsRecord::effectVolume}};
  Open();
  for (int item : {28, 29, 30}) {
    MoveTo(100, SliderY(item));
    Send(platform::WM_LBUTTONDOWN);
    MoveTo(1000, 700);  // far outside the slider: it keeps following
    EXPECT_EQ(config.DraggedSlider(), item);
    Send(platform::WM_LBUTTONUP);
    Frame();
  }
  // Sliders 31 to 40 are worked from the second page: music, effects and eight voices.
  ShowSecondPage();
  for (int item = 31; item <= 40; ++item) {
    MoveTo(120, SliderY(item));
    Send(platform::WM_LBUTTONDOWN);
    MoveTo(2000, SliderY(item));
    Send(platform::WM_LBUTTONUP);
    Frame();
  }
  ClickItem(CConfig::kItemClose);
  // Closing takes more than the click itself: these frames let the screen finish, write the
  // options and reopen the title menu.
  for (int i = 0; i < 3; ++i) Frame();
  ASSERT_EQ(host.written.size(), 1u);
  const SettingsRecord& r = host.written[0];
  for (const Case& c : cases) EXPECT_EQ(r.*c.field, c.expected) << "slider " << c.item;
  // The opacity is also stored on a scale of 255: 2550 / 11 is 231 in whole numbers.
  EXPECT_EQ(r.windowOpacity, 10 * 255 / 11);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.characterVoiceVolume[size_t(k)], 11) << "voice " << k;
  // The ninth voice has no slider, so it must keep the value it started with.
  EXPECT_EQ(r.characterVoiceVolume[8], 6) << "only eight voice sliders";
  EXPECT_FALSE(config.IsRunning());
  EXPECT_EQ(host.titleMenus, 1) << "opened from the title: its menu comes back";
}

TEST_F(ConfigTest, SliderClampsAtTheLeftAndWideSlidersStayInRange) {
  Open(2000);  // a damaged file: every slider far wider than the screen
  MoveTo(100, SliderY(28));
  Send(platform::WM_LBUTTONDOWN);
  MoveTo(-500, 900);
  // Read from the screen's own copy because the button is still down; the later checks read the
  // game's settings, after the release.
  EXPECT_EQ(config.Copy().textSpeed, 0);
  // Without a limit on the step, a track 2000 wide would give a text speed far above 9.
  MoveTo(5000, 900);
  Send(platform::WM_LBUTTONUP);
  Frame();
  MoveTo(100, SliderY(30));
  Send(platform::WM_LBUTTONDOWN);
  MoveTo(5000, 0);
  Send(platform::WM_LBUTTONUP);
  Frame();
  EXPECT_EQ(host.settings.TextSpeed(), 9);
  EXPECT_EQ(host.settings.WindowOpacityPercent(), 90) << "step 10 at most";
  EXPECT_EQ(host.settings.WindowOpacity(), 231);
}

TEST_F(ConfigTest, EachOptionButtonSetsItsField) {
  struct Case {
    int item;
    int32_t SettingsRecord::*field;
    int32_t value;
  };
  // The order matters. Each group ends on a different value from the one before it, so a button
  // that does nothing is caught. Window size and filter come before 17 and 16, because full screen
  // forces both of them; 18 then returns to a window. The second row for 17 clicks it again to
  // check another field, which also shows that pressing a chosen button leaves it chosen.
  const Case cases[] = {
      {8, &SettingsRecord::skipUnreadText, 1},    {7, &SettingsRecord::skipUnreadText, 0},
      {10, &SettingsRecord::stopSkipAtChoice, 0}, {9, &SettingsRecord::stopSkipAtChoice, 1},
      {12, &SettingsRecord::windowSize, 2},       {13, &SettingsRecord::windowSize, 1},
      {11, &SettingsRecord::windowSize, 0},       {15, &SettingsRecord::filter, 0},
      {14, &SettingsRecord::filter, 1},           {17, &SettingsRecord::wideFullScreen, 1},
      {17, &SettingsRecord::windowed, 0},         {16, &SettingsRecord::wideFullScreen, 0},
      {18, &SettingsRecord::windowed, 1},         {22, &SettingsRecord::effectsAtOnce, 1},
      {21, &SettingsRecord::effectsAtOnce, 0},    {24, &SettingsRecord::confirmations, 0},
      {23, &SettingsRecord::confirmations, 1},    {26, &SettingsRecord::rightClickAction, 1},
      {27, &SettingsRecord::rightClickAction, 2}, {25, &SettingsRecord::rightClickAction, 0},
  };
  Open();
  for (const Case& c : cases) {
    ClickItem(c.item);
    EXPECT_EQ(host.settings.Record().*c.field, c.value) << "item " << c.item;
    EXPECT_TRUE(config.Selected(c.item)) << "item " << c.item;
  }
  // Items 19 and 20 have no field in the record: their choice goes through the host's variable, so
  // it is checked there.
  ClickItem(20);
  EXPECT_EQ(host.animeSkip, 1);
  EXPECT_TRUE(config.Selected(20));
  ClickItem(19);
  EXPECT_EQ(host.animeSkip, 0);
  ClickItem(CConfig::kItemQuit);
  // The host only counts the request, so the screen stays open for the checks that follow.
  EXPECT_EQ(host.quits, 1);
  // Item 5 goes back to the title only over the story.
  MoveTo(5, 20 * CConfig::kItemTitle + 5);
  // The pointer is at (5, 105), inside the item's box, yet no item is reported, because Open
  // passed a title as the screen's parent.
  EXPECT_EQ(config.Hovered(), 0);
  ClickItem(CConfig::kItemTitle);
  EXPECT_EQ(host.titleQuestions, 0);
}

TEST_F(ConfigTest, ResetReachesTheGameWithTheNextClickAndKeepsTheLastSave) {
  confirmations = false;  // the reset question is answered yes at once
  for (bool rightClose : {true, false}) {
    SCOPED_TRACE(rightClose ? "closed by the right button" : "closed by the close item");
    // Both rounds share one host, so the settings, the last save and the written records are set
    // afresh before the screen is opened again.
    host.settings.Reset();
    host.settings.EditRecord().textSpeed = 2;
    host.settings.SetLastSaved(3, 4);
    host.written.clear();
    Open();
    ClickItem(CConfig::kItemReset);
    Frame();
    EXPECT_EQ(config.Copy().textSpeed, 6) << "the copy is reset";
    // The reset changes the screen's copy alone. A later click hands the copy to the game, which
    // is why the two ways of closing differ below.
    EXPECT_EQ(host.settings.TextSpeed(), 2) << "the game is not, yet";
    if (rightClose) {
      // No click comes between the reset and this close, so the game's text speed of 2 is what
      // gets written and the reset is lost.
      Send(platform::WM_RBUTTONUP);
    } else {
      // Items end at x = 10 and sliders at x = 342, so this point hits neither, but the click
      // still passes the copy on: 2 becomes 6.
      ClickAt(900, 700);  // on nothing
      EXPECT_EQ(host.settings.TextSpeed(), 6);
      ClickItem(CConfig::kItemClose);
    }
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(host.written.size(), 1u);
    EXPECT_EQ(host.written[0].textSpeed, rightClose ? 2 : 6);
    EXPECT_EQ(host.written[0].lastSavedPage, 3);
    EXPECT_EQ(host.written[0].lastSavedSlot, 4);
  }
}

TEST_F(ConfigTest, FullScreenSetsTheSizeAndFilterAndTheDisplaySwitchesOnlyOnChange) {
  host.settings.EditRecord().windowSize = 2;
  host.settings.EditRecord().filter = 0;
  Open();
  ClickItem(16);
  // A reference to the live record, so the later checks see each change without fetching it again.
  const SettingsRecord& r = host.settings.Record();
  EXPECT_EQ(r.windowed, 0);
  EXPECT_EQ(r.windowSize, 0);
  EXPECT_EQ(r.filter, 1);
  ASSERT_EQ(host.switches.size(), 1u);
  EXPECT_EQ(host.switches[0].windowed, 0);
  // The click is taken, but neither the size nor the display changes; item 21 then alters a field
  // the display does not depend on. The count of switches therefore stays at one.
  ClickItem(13);  // a window size while in full screen stays 1024 x 768
  ClickItem(21);
  EXPECT_EQ(r.windowSize, 0);
  EXPECT_EQ(host.switches.size(), 1u) << "no display field changed";
  ClickItem(18);
  ClickItem(12);
  // One switch for entering full screen, one for leaving it by item 18 and one for the size chosen
  // by item 12, which is the last entry.
  ASSERT_EQ(host.switches.size(), 3u);
  EXPECT_EQ(host.switches[2].windowed, 1);
  EXPECT_EQ(host.switches[2].windowSizeMode, 2);
  EXPECT_EQ(r.windowSize, 2);
  // A window the display cannot give leaves full screen, and the record says so.
  host.windowWorks = false;
  // The host answers false to this request for a window, and the screen stores that answer rather
  // than what was asked.
  ClickItem(13);
  EXPECT_EQ(r.windowed, 0);
}

TEST_F(ConfigTest, RightClickWhileADialogIsOpenDoesNotClose) {
  Open();
  ClickItem(CConfig::kItemReset);
  // Confirmations are on in this test, so the question stays open; without this check the right
  // click could pass for the wrong reason.
  ASSERT_TRUE(host.dialog.IsActive());
  Send(platform::WM_RBUTTONUP);
  // As many frames as the other tests give a close to finish, so one wrongly started would show by
  // now.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(config.GetState(), CConfig::kRunning);
  EXPECT_TRUE(host.written.empty());
}

TEST_F(ConfigTest, WithoutItsDefinitionTheRightButtonStillCloses) {
  Open(0, false);
  // The place where the close item would be. With no definition there are no boxes to hit, so the
  // click changes nothing.
  ClickAt(5, 20 * CConfig::kItemClose + 5);
  EXPECT_EQ(config.GetState(), CConfig::kRunning);
  Send(platform::WM_RBUTTONUP);
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_FALSE(config.IsRunning());
  // The options are written on this way out too, although no item could be used.
  EXPECT_EQ(host.written.size(), 1u);
}

}  // namespace

// The story lets the configuration screen (and the other screens) open only at a plain moment.
TEST(StoryAcceptsScreenTest, RefusedWithoutTheStoryInATimedChoiceOrInAReplay) {
  scripttest::World world({{"main.txt", "<TW 100000>\r\n"}});
  EXPECT_FALSE(CShellScreen::StoryAcceptsScreen(world.game)) << "no story";
  world.Start();
  world.Frame();
  EXPECT_TRUE(CShellScreen::StoryAcceptsScreen(world.game));
  // The state is set by hand instead of running a choice. It is cleared again before the scene
  // type changes, so that each refusal has a single cause.
  world.game.Get<CChoiceFamily>().EditState().countdown.active = 1;
  EXPECT_FALSE(CShellScreen::StoryAcceptsScreen(world.game)) << "a timed choice counts down";
  world.game.Get<CChoiceFamily>().EditState().countdown.active = 0;
  world.game.SetSceneType(2);
  EXPECT_FALSE(CShellScreen::StoryAcceptsScreen(world.game)) << "a scene replay";
}
