// The action dispatcher as a table: each action in and out of a story, the release rule, hold-to-skip,
// the demo rule, the yes/no guard and the wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ActionDispatcher.h"

namespace {

// Records every call as a word, with the state the dispatcher reads set by the test.
class Targets : public IActionTargets {
 public:
  // The defaults describe a story in normal play with no question open, no cover and nothing
  // hidden, so a test sets only the field its case is about.
  bool yesNo = false, running = true, inGame = true, demoReturn = false, shortcutsOff = false, buttonUnder = false,
       windowHidden = false, choice = false, skip = false, autoMode = false, fullScreen = false, panic = false;
  // Scene type 0 is the normal play that the conditional cases depart from. Hold-to-skip and the
  // wheel start switched on, so a test of their off state has to clear them first.
  int sceneType = 0, sceneMode = 0, holdToSkip = 1, wheel = 1;
  std::vector<std::string> calls;

  bool YesNoDialogActive() override { return yesNo; }
  bool GameMainRunning() override { return running; }
  bool InGame() override { return inGame; }
  int SceneType() override { return sceneType; }
  bool DemoReturnActive() override { return demoReturn; }
  bool ShortcutsSwitchedOff() override { return shortcutsOff; }
  bool SystemButtonUnderPointer() override { return buttonUnder; }
  bool MessageWindowHidden() override { return windowHidden; }
  bool ChoiceShown() override { return choice; }
  int SceneModeVariable() override { return sceneMode; }
  int HoldToSkipSetting() override { return holdToSkip; }
  int WheelSetting() override { return wheel; }
  bool SkipMode() override { return skip; }
  bool AutoMode() override { return autoMode; }
  bool IsFullScreen() override { return fullScreen; }
  bool PanicActive() override { return panic; }

  // The call is logged and then stored, so the next SkipMode() returns the new value and toggles
  // can be tested over several releases. It is logged even when the value does not change, which
  // is why action 4 lists "skip off, auto off" with both already off.
  void SetSkipMode(bool on) override { Add(on ? "skip on" : "skip off"), skip = on; }
  void SetAutoMode(bool on) override { Add(on ? "auto on" : "auto off"), autoMode = on; }
  void InterpreterClick() override { Add("click"); }
  void InterpreterCancel() override { Add("cancel"); }
  void ShowMessageWindow() override { Add("show window"); }
  void HideMessageWindow() override { Add("hide window"); }
  void EndDemo() override { Add("demo end"); }
  void ReturnToTitle() override { Add("title"); }
  // Only logs: sceneType keeps the value the test gave it. A demo scene therefore stays a demo
  // scene after "scene 0", and a further release meets the same rule again.
  void SetSceneType(int type) override { Add("scene " + std::to_string(type)); }
  void ReplayVoices() override { Add("voices"); }
  void OpenFlowChart() override { Add("flow"); }
  void EnterJumpMap(std::string_view script) override { Add("map " + std::string(script)); }
  void OpenSaveScreen() override { Add("save"); }
  void OpenLoadScreen() override { Add("load"); }
  void OpenConfig() override { Add("config"); }
  void OpenBacklog() override { Add("backlog"); }
  void QuickSave(std::string_view name) override { Add("quicksave " + std::string(name)); }
  void QuickLoad(std::string_view name, bool load) override {
    // The flag becomes a word, so a full load and a mere redraw of the same file give different
    // logs.
    Add("quickload " + std::string(name) + (load ? " load" : " redraw"));
  }
  void LoadSelectionSave() override { Add("selection"); }
  void AskYesNo(int question) override { Add("ask " + std::to_string(question)); }
  void RequestQuit() override { Add("quit"); }
  void SetDisplayMode(int f, int w, int s, int filter, int force) override {
    // The five arguments are joined without separators, so "mode 10010" reads as f 1, w 0, s 0,
    // filter 1, force 0. This is unambiguous only while each value has one digit.
    Add("mode " + std::to_string(f) + std::to_string(w) + std::to_string(s) + std::to_string(filter) +
        std::to_string(force));
  }
  void MinimizeWindow() override { Add("minimise"); }
  void SetWindowedOption(int windowed) override { Add("windowed " + std::to_string(windowed)); }
  // The word is chosen from the state before the flip: with the cover off it logs "cover" and then
  // sets panic. Swapping the two halves would reverse the words.
  void TogglePanic() override { Add(panic ? "uncover" : "cover"), panic = !panic; }

  // Joins the log in call order with ", ", so one string comparison checks which calls were made,
  // their order and that there were no others. No calls at all give an empty string.
  std::string Calls() const {
    std::string s;
    for (const auto& c : calls) s += (s.empty() ? "" : ", ") + c;
    return s;
  }

 private:
  void Add(const std::string& call) { calls.push_back(call); }
};

// One expected result serves both runs of an action, in a story and out of it. Only the calls
// differ.
struct Row {
  int action;
  int result;
  const char* inGameCalls;  // released in a story, sceneType 0
  const char* outOfGame;    // released with the in-game flag off
};

}  // namespace

TEST(ActionDispatcherTest, EveryActionOnRelease) {
  // The result tells whether the action number was handled, not whether anything happened: action
  // 14 returns 1 without a call, and action 10 returns 1 out of a story although no save screen
  // opens. Numbers 0 and 32, on either side of the list, return 0.
  const Row rows[] = {
      {1, 1, "click", "click"},
      {2, 1, "click", "click"},
      {3, 1, "cancel", "cancel"},
      {4, 1, "skip off, auto off, hide window", ""},
      {5, 1, "flow", ""},
      {6, 1, "map map.txt", ""},
      {7, 1, "auto on", ""},
      {8, 1, "skip on", ""},
      {9, 0, "", ""},  // released with hold-to-skip on: skip off (below); out of a story nothing
      {10, 1, "save", ""},
      {11, 1, "load", ""},
      {12, 1, "quicksave save99.sav", ""},
      {13, 1, "quickload save99.sav load", ""},
      {14, 1, "", ""},
      {15, 1, "", ""},
      {16, 1, "config", ""},
      {17, 1, "backlog", ""},
      {18, 1, "backlog", ""},
      {19, 1, "", ""},
      {20, 1, "ask 2", "ask 2"},
      {21, 1, "quit", "quit"},
      {22, 1, "cover", "cover"},
      {23, 1, "", ""},
      {24, 1, "", ""},
      {25, 1, "", ""},
      {26, 1, "", ""},
      {27, 1, "selection", "selection"},
      {28, 1, "mode 10010", "mode 10010"},
      {29, 1, "windowed 1, auto off, skip off, minimise", "windowed 1, auto off, skip off, minimise"},
      {30, 1, "voices", "voices"},
      {31, 1, "ask 2", "ask 2"},
      {0, 0, "", ""},
      {32, 0, "", ""},
  };
  for (const Row& row : rows) {
    for (bool inGame : {true, false}) {
      // New targets for every run, because skip, auto and the panic cover are remembered. After
      // action 22 a shared object would stay covered and swallow the rows that follow.
      Targets t;
      t.inGame = inGame;
      CInputActionTable table;
      CActionDispatcher dispatcher(t, table);
      // The second argument is 0 for a release and 1 for a press.
      int result = dispatcher.DoAction(row.action, 0);
      EXPECT_EQ(result, row.result) << "action " << row.action;
      std::string expected = inGame ? row.inGameCalls : row.outOfGame;
      // Action 9 does not fit the table's pattern: it returns 0 and still makes a call. With
      // holdToSkip at 1 its release in a story switches skip off, even though skip was never on.
      if (row.action == 9 && inGame) expected = "skip off";
      EXPECT_EQ(t.Calls(), expected) << "action " << row.action << (inGame ? " in game" : " out of game");
    }
  }
}

TEST(ActionDispatcherTest, ConditionsOfSingleActions) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing. Each
    // one changes the fresh defaults before the dispatcher is used.
    void (*set)(Targets&);
    int action;
    const char* calls;
  };
  const Case cases[] = {
      {"pointer on a system button", [](Targets& t) { t.buttonUnder = true; }, 1, ""},
      {"hidden window shown by a click", [](Targets& t) { t.windowHidden = true; }, 2, "show window"},
      {"hidden window shown again", [](Targets& t) { t.windowHidden = true; }, 4, "skip off, auto off, show window"},
      {"no flow chart in a scene replay", [](Targets& t) { t.sceneMode = 1; }, 5, ""},
      {"no jump map outside normal play", [](Targets& t) { t.sceneType = 7; }, 6, ""},
      {"auto toggles off", [](Targets& t) { t.autoMode = true; }, 7, "auto off"},
      {"skip toggles off", [](Targets& t) { t.skip = true; }, 8, "skip off"},
      {"no quick save in a replay", [](Targets& t) { t.sceneType = 1; }, 12, ""},
      {"quick load in a replay only redraws", [](Targets& t) { t.sceneType = 1; }, 13, "quickload save99.sav redraw"},
      {"title question of a scene replay", [](Targets& t) { t.sceneType = 2; }, 20, "ask 3"},
      {"replay question of a scene replay", [](Targets& t) { t.sceneType = 2; }, 31, "ask 3"},
      {"no selection save outside normal play", [](Targets& t) { t.sceneType = 3; }, 27, ""},
      {"screen change leaves full screen", [](Targets& t) { t.fullScreen = true; }, 28, "mode 00010"},
  };
  for (const Case& c : cases) {
    Targets t;
    c.set(t);
    CInputActionTable table;
    CActionDispatcher dispatcher(t, table);
    dispatcher.DoAction(c.action, 0);
    EXPECT_EQ(t.Calls(), c.calls) << c.what;
  }
}

TEST(ActionDispatcherTest, PressesDoNothingExceptHoldToSkip) {
  Targets t;
  CInputActionTable table;
  CActionDispatcher dispatcher(t, table);
  // One dispatcher takes all the presses in turn, so the single check of the log after the loop
  // covers every action but 9.
  for (int action = 0; action <= 31; ++action) {
    if (action == 9) continue;
    EXPECT_EQ(dispatcher.DoAction(action, 1), 0);
  }
  EXPECT_EQ(t.Calls(), "");

  // Hold-to-skip on: skip exactly while held, auto-repeated presses included.
  EXPECT_EQ(dispatcher.DoAction(9, 1), 0);
  // The second press without a release stands for keyboard auto-repeat. If a press toggled instead
  // of setting skip, this one would switch it off again and the next check would fail.
  EXPECT_EQ(dispatcher.DoAction(9, 1), 0);
  EXPECT_TRUE(t.skip);
  EXPECT_EQ(dispatcher.DoAction(9, 0), 0);
  EXPECT_FALSE(t.skip);
  // Off: the press does nothing and each release toggles.
  t.holdToSkip = 0;
  // Only the log is cleared. Skip is already off from the last release, so with holdToSkip at 0
  // the first release below turns it on and the second turns it off.
  t.calls.clear();
  dispatcher.DoAction(9, 1);
  dispatcher.DoAction(9, 0);
  EXPECT_TRUE(t.skip);
  dispatcher.DoAction(9, 1);
  dispatcher.DoAction(9, 0);
  EXPECT_EQ(t.Calls(), "skip on, skip off");
  // Without a running story the skip key is an ordinary action without effect.
  t.running = false;
  t.calls.clear();
  EXPECT_EQ(dispatcher.DoAction(9, 1), 0);
  EXPECT_EQ(dispatcher.DoAction(9, 0), 0);
  EXPECT_EQ(t.Calls(), "");
}

TEST(ActionDispatcherTest, YesNoQuestionBlocksEverythingButThePanicSwitch) {
  Targets t;
  t.yesNo = true;
  CInputActionTable table;
  CActionDispatcher dispatcher(t, table);
  for (int action = 0; action <= 31; ++action) {
    // The panic switch is left out because it does work while a question is open; the last test
    // covers that.
    if (action == kActionPanic) continue;
    EXPECT_EQ(dispatcher.DoAction(action, 0), 0);
    EXPECT_EQ(dispatcher.DoAction(action, 1), 0);
  }
  EXPECT_EQ(t.Calls(), "");
}

TEST(ActionDispatcherTest, AnyReleaseEndsADemo) {
  for (bool demoReturn : {true, false}) {
    Targets t;
    // Scene type 6 is the demo. demoReturn then chooses how it ends: through EndDemo alone, or by
    // going to the title and setting scene type 0.
    t.sceneType = 6;
    t.demoReturn = demoReturn;
    CInputActionTable table;
    CActionDispatcher dispatcher(t, table);
    // Action 0 has no effect of its own, as its row in the first test shows, so any call logged
    // here comes from the demo rule.
    EXPECT_EQ(dispatcher.DoAction(0, 1), 0);
    EXPECT_EQ(t.Calls(), "") << "pressing does not end it";
    EXPECT_EQ(dispatcher.DoAction(0, 0), 0);
    EXPECT_EQ(t.Calls(), demoReturn ? "demo end" : "title, scene 0");
  }
  // Through the slots: code 0 ends it, but not while shortcuts are off (the filter drops code 0).
  Targets t;
  t.sceneType = 6;
  CInputActionTable table;
  CActionDispatcher dispatcher(t, table);
  // The link runs both ways: the dispatcher holds the table for the wheel, and the table needs the
  // dispatcher to pass on its slots.
  table.SetDispatcher(&dispatcher);
  table.DispatchInput(15, 0);
  EXPECT_EQ(t.Calls(), "title, scene 0");
  t.calls.clear();
  t.shortcutsOff = true;
  // sceneType is still 6, since the fake only logs the change to 0. The empty log is therefore due
  // to shortcutsOff and not to the demo being over.
  table.DispatchInput(15, 0);
  EXPECT_EQ(t.Calls(), "");
}

TEST(ActionDispatcherTest, WheelDispatchesSlotsZeroAndFourAsReleases) {
  // The first line is a header, so the 36 lines that follow fill slots 0 to 35.
  std::string text = "h\r\n";
  // The action's name is spelled as Shift-JIS bytes, so it does not depend on the encoding of this
  // source. With the same action in every slot, a click shows that some slot was dispatched but
  // not which one.
  for (int k = 0; k < 36; ++k) text += "k,\x8c\x88\x92\xe8\r\n";  // 決定 in every slot
  struct Case {
    const char* what;
    void (*set)(Targets&);
    int delta;
    int handled;
    const char* calls;
  };
  const Case cases[] = {
      {"up", [](Targets&) {}, 120, 1, "click"},
      {"down", [](Targets&) {}, -120, 1, "click"},
      {"zero counts as down", [](Targets&) {}, 0, 1, "click"},
      {"down over a choice", [](Targets& t) { t.choice = true; }, -120, 1, ""},
      {"up over a choice", [](Targets& t) { t.choice = true; }, 120, 1, "click"},
      {"wheel switched off", [](Targets& t) { t.wheel = 0; }, 120, 0, ""},
      {"shortcuts off", [](Targets& t) { t.shortcutsOff = true; }, 120, 0, ""},
      {"no story running", [](Targets& t) { t.running = false; }, 120, 0, ""},
  };
  for (const Case& c : cases) {
    Targets t;
    c.set(t);
    CInputActionTable table;
    table.LoadKeyTable(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    CActionDispatcher dispatcher(t, table);
    table.SetDispatcher(&dispatcher);
    // Handled and acting are separate: turning down over a choice returns 1 although nothing is
    // called, while a wheel that is switched off returns 0.
    EXPECT_EQ(dispatcher.OnMouseWheel(c.delta), c.handled) << c.what;
    EXPECT_EQ(t.Calls(), c.calls) << c.what;
  }
}

TEST(ActionDispatcherTest, UnderThePanicCoverOnlyThePanicSwitchAndQuitGetThrough) {
  Targets t;
  CInputActionTable table;
  CActionDispatcher dispatcher(t, table);
  EXPECT_EQ(dispatcher.DoAction(kActionPanic, 1), 0) << "the switch acts on release";
  EXPECT_EQ(dispatcher.DoAction(kActionPanic, 0), 1);
  // An assertion that stops the test, because everything below means something only with the cover
  // in place.
  ASSERT_TRUE(t.panic);
  t.calls.clear();
  for (int action = 0; action <= 31; ++action) {
    if (action == kActionPanic || action == kActionQuit) continue;
    // Press and release are both tried, since hold-to-skip acts on the press and the other actions
    // on the release.
    EXPECT_EQ(dispatcher.DoAction(action, 1), 0) << action;
    EXPECT_EQ(dispatcher.DoAction(action, 0), 0) << action;
  }
  EXPECT_EQ(t.Calls(), "") << "no quick save, no click, no skip under the cover";
  EXPECT_FALSE(t.skip);
  EXPECT_EQ(dispatcher.DoAction(kActionQuit, 0), 1);
  EXPECT_EQ(t.Calls(), "quit");

  // The switch works while a question is open and does not end a demo.
  t.calls.clear();
  t.yesNo = true;
  // The cover is still on from the start of the test, so the first release logs "uncover" and the
  // second "cover". If the switch also ended the demo, "title, scene 0" would show up in the log.
  t.sceneType = CActionDispatcher::kSceneDemo;
  EXPECT_EQ(dispatcher.DoAction(kActionPanic, 0), 1);
  EXPECT_EQ(dispatcher.DoAction(kActionPanic, 0), 1);
  EXPECT_EQ(t.Calls(), "uncover, cover");
}
