// The system buttons: "system1.lib" read (pictures, blocks, groups, bad indexes, a cut file), the hit
// tests, groups and relative places, the states drawn (the named buttons included), clicks running
// input actions, and dragging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/InputActionTable.h"
#include "game/screens/sysbutton/SystemButtonManager.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Messages.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/image/ImageTestUtil.h"

using namespace platform;
using imgtest::PixelAt;
using imgtest::Rgb;

namespace {

// The sheet: state s of every button is a 20 x 20 square at source y 20 s, each state its own colour.
const imgtest::Rgba kStateColours[5] = {
    {200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}, {100, 100, 100, 255}, {250, 250, 0, 255}};
// The colour Frame() fills the target with before the tasks run, so a pixel that still has it was
// not drawn over. The two must change together.
const uint32_t kBackground = 0x102030;

// One button block: the first line's fields after the label, and the five states (picture, x, y, sx,
// sy, w, h) given as text.
struct Block {
  // Five fields, so a shown button's head ends in a comma with nothing after it; only 非表示 in that
  // last field hides it.
  std::u8string head;  // clickable, name, draggable, position, visibility
  std::u8string states[5];
};

// A block whose states are the sheet's squares at (x, y), the overlay 20 below.
Block Square(std::u8string head, int x, int y, int picture = 0) {
  Block b{head, {}};
  for (int s = 0; s < 5; ++s) {
    int dy = s == 4 ? 20 : 0;
    // Square(head, 10, 0) gives state 2 as "0,10,0,0,40,20,20" and state 4 as
    // "0,10,20,0,80,20,20": the source y picks the colour, the place differs only for the overlay.
    std::string line = std::to_string(picture) + "," + std::to_string(x) + "," + std::to_string(y + dy) + ",0," +
                       std::to_string(20 * s) + ",20,20";
    b.states[s] = std::u8string(line.begin(), line.end());
  }
  return b;
}

// Builds the whole table as Shift-JIS text in the order the loader reads it: two heading lines,
// the pictures and their end line, nine note lines, then one button line and five state lines a
// block. With closed false the final end line is missing, which must make the load fail.
std::string TableText(const std::vector<std::u8string>& pictures, const std::vector<Block>& blocks,
                      bool closed = true) {
  std::u8string t = u8"システムボタン,1\r\n番号,画像\r\n";
  // The slot is written as a single digit, so the helper is good for at most ten pictures.
  for (size_t i = 0; i < pictures.size(); ++i)
    t += u8"画像" + std::u8string(1, char8_t('0' + i)) + u8"," + pictures[i] + u8"\r\n";
  t += u8"□画像定義終了\r\n";
  for (int i = 0; i < 9; ++i) t += u8"// note\r\n";
  for (size_t k = 0; k < blocks.size(); ++k) {
    t += u8"ボタン," + blocks[k].head + u8"\r\n";
    for (const auto& state : blocks[k].states) t += u8"状態," + state + u8"\r\n";
  }
  if (closed) t += u8"□定義終了\r\n";
  return sjis(t);
}

// Answers the buttons' questions from plain fields a test can set between frames, and records the
// actions instead of running them. The defaults mean a normal scene with nothing in the way, so
// assigning a fresh Host resets everything, the recorded actions included.
class Host : public ISystemButtonHost {
 public:
  bool DialogOpen() override { return dialog; }
  bool ChoiceWaiting() override { return choice; }
  bool TextUnread() override { return unread; }
  bool SkipUnreadAllowed() override { return skipUnread; }
  bool BacklogEmpty() override { return backlogEmpty; }
  int SceneType() override { return sceneType; }
  void RunAction(int action) override { actions.push_back(action); }

  bool dialog = false, choice = false, unread = false, skipUnread = false, backlogEmpty = false;
  int sceneType = 0;
  std::vector<int> actions;
};

class SystemButtonTest : public testing::Test {
 protected:
  // The backend, the task context and the surface registry must be current before Start, because
  // from then on the buttons run through these tasks and get their messages through these hooks.
  void SetUp() override {
    backend.printBoxes = false;
    SetCurrentBackend(&backend);
    CTask::SetContext(&tasks, &hooks);
    CSurfaceRegistry::SetCurrent(&registry);
    // The row divided by 20 picks the state's colour: row 45 gives index 2, the pressed blue.
    data.WriteFile("sheet.bmp", imgtest::MakeBmp32(20, 100, [](int, int y) { return kStateColours[y / 20]; }));
    ASSERT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    buttons.SetHost(&host);
    // The position is read from the fixture at each call, so a test moves the mouse just by
    // assigning pointer; no move message is sent.
    buttons.SetPointer([this] { return pointer; });
    buttons.Start(&frame);
  }
  void TearDown() override {
    // The tasks and hooks go first, while the registry, the context and the backend they may use
    // are still set.
    tasks.RemoveAll();
    hooks.Clear();
    CSurfaceRegistry::SetCurrent(nullptr);
    CTask::SetContext(nullptr, nullptr);
    SetCurrentBackend(nullptr);
  }
  // The bar of the sample: a dummy button 0 (group 0), a shown bar (group 1) at (500, 10) with two
  // clickable children, a hidden bar (group 2) with one, and a button of the dummy.
  void LoadBars() {
    // A number in the position field is the index of the parent button, not of a group: スキップ names
    // button 1 and lands at 500 + 10 = 510, while セーブ names button 4, which heads group 2.
    ASSERT_TRUE(buttons.LoadTable(TableText(
        {u8"sheet.bmp", u8"×"},
        {Square(u8"×,ダミー,×,絶対,", 0, 0), Square(u8"×,バー,×,絶対,", 500, 10), Square(u8"○,スキップ,×,1,", 10, 0),
         Square(u8"○,オート,○,1,", 40, 0), Square(u8"×,バー2,×,絶対,非表示", 0, 600), Square(u8"○,セーブ,×,4,", 5, 5),
         Square(u8"○,ロード,×,0,", 300, 300)})));
  }
  void Frame() {
    frame.Fill(0x10, 0x20, 0x30);
    tasks.BeginFrame();
    tasks.RunPass(0);
    tasks.RunPass(1);
    tasks.EndFrame();
  }
  // The result tells whether a hook took the message: 1 when it stops at a button, 0 when it goes
  // on.
  intptr_t Send(uint32_t message, uintptr_t wParam = 0) { return hooks.Dispatch(nullptr, message, wParam, 0); }
  // Press and release each get a frame of their own, so the buttons see the button held before it
  // is let go.
  void Click(int x, int y) {
    pointer = {x, y};
    Send(WM_LBUTTONDOWN);
    Frame();
    Send(WM_LBUTTONUP);
    Frame();
  }

  HeadlessBackend backend;
  imgtest::DataFolder data;
  CTaskManager tasks;
  CHookList hooks;
  CSurfaceRegistry registry;
  CDirectDrawSurface frame;
  Host host;
  CSystemButtonManager buttons;
  MousePoint pointer{0, 0};
};

TEST_F(SystemButtonTest, ReadsPicturesBlocksAndGroups) {
  EXPECT_EQ(buttons.m_description, "CSystemButtonManager::" + sjis(u8"【システムボタンを管理】"));
  EXPECT_EQ(buttons.m_priority, 0xA0000000u);
  LoadBars();
  const SystemButtonTable& t = buttons.Table();
  ASSERT_EQ(t.pictures.size(), 2u);
  EXPECT_EQ(t.pictures[0], "sheet.bmp");
  EXPECT_EQ(t.pictures[1], "") << "× leaves the slot empty";
  ASSERT_EQ(t.buttons.size(), 7u);
  // Each entry is the index of the button that heads the group, so group 2 is button 4.
  // SetGroupVisible and IsGroupVisible take the group number, not this index.
  EXPECT_EQ(t.groups, (std::vector<int>{0, 1, 4})) << "the absolute buttons in file order";
  const SystemButton& skip = t.buttons[2];
  EXPECT_TRUE(skip.clickable);
  EXPECT_FALSE(skip.draggable);
  EXPECT_EQ(skip.name, sjis(u8"スキップ"));
  EXPECT_EQ(skip.parent, 1);
  EXPECT_TRUE(t.buttons[3].draggable);
  EXPECT_EQ(skip.states[2].sourceY, 40);
  EXPECT_EQ(skip.states[4].y, 20);
  EXPECT_FALSE(t.buttons[4].visible) << "非表示";
  EXPECT_EQ(buttons.IsGroupVisible(0), 1);
  EXPECT_EQ(buttons.IsGroupVisible(2), 0);
  EXPECT_EQ(buttons.IsGroupVisible(3), 0) << "no such group";
  EXPECT_EQ(buttons.IsGroupVisible(-1), 0);
  buttons.SetGroupVisible(7, 1);  // ignored
  buttons.SetGroupVisible(2, 1);
  EXPECT_EQ(buttons.IsGroupVisible(2), 1);

  // At most ten groups; a file cut before its last line is refused whole.
  std::vector<Block> many;
  // The same name twelve times over is accepted; only the number of groups is limited, and the two
  // buttons beyond it stay in the table.
  for (int k = 0; k < 12; ++k) many.push_back(Square(u8"○,セーブ,×,絶対,", 30 * k, 0));
  ASSERT_TRUE(buttons.LoadTable(TableText({u8"sheet.bmp"}, many)));
  EXPECT_EQ(buttons.Table().groups.size(), 10u);
  EXPECT_EQ(buttons.Table().buttons.size(), 12u);
  const std::string whole = TableText({u8"sheet.bmp"}, many);
  // The cuts leave nothing, part of the first line, half the text, and all but the last line:
  // □定義終了 is five two-byte characters plus the line end, 12 bytes.
  for (size_t cut : {size_t(0), size_t(10), whole.size() / 2, whole.size() - 12}) {
    EXPECT_FALSE(buttons.LoadTable(whole.substr(0, cut))) << cut;
    // A failed load also drops the table that was loaded before it, so no old buttons stay behind.
    EXPECT_TRUE(buttons.Table().buttons.empty()) << cut;
  }
  EXPECT_FALSE(buttons.LoadTable(TableText({u8"sheet.bmp"}, many, false)));
}

TEST_F(SystemButtonTest, HitTestsGroupsAndRelativePlaces) {
  LoadBars();
  EXPECT_EQ(buttons.Position(2, 0).x, 510) << "the bar's place added";
  EXPECT_EQ(buttons.Position(2, 0).y, 10);
  // State 4 adds the parent's state 4, not its idle place: (10 + 20) + (0 + 20) = 50. With the
  // bar's idle y it would be 30.
  EXPECT_EQ(buttons.Position(2, 4).y, 50) << "the overlay from the bar's own overlay place";
  // A 20 x 20 button at 510 is hit from 510 to 530 with both ends counted, 21 positions, so
  // neighbours need a gap to stay apart. The last two rows show that group 0 is never hit although
  // it counts as visible.
  struct Case {
    int x, y;
    int button;
    const char* why;
  } cases[] = {
      {510, 10, 2, "skip's top left corner"},
      {530, 30, 2, "its bottom right corner (edges count)"},
      {531, 30, -1, "one beyond"},
      {540, 15, 3, "auto"},
      {505, 15, -1, "the bar itself: not clickable"},
      {5, 605, -1, "a hidden group's button"},
      {300, 300, -1, "a button of button 0"},
      {0, 0, -1, "button 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(buttons.ButtonAt({c.x, c.y}), c.button) << c.why;
  buttons.SetGroupVisible(2, 1);
  EXPECT_EQ(buttons.ButtonAt({5, 605}), 5) << "shown with its group";
  buttons.SetGroupVisible(1, 0);
  EXPECT_EQ(buttons.ButtonAt({510, 10}), -1) << "hidden with its group";
  buttons.SetGroupVisible(1, 1);
  host.dialog = true;
  EXPECT_EQ(buttons.ButtonAt({510, 10}), -1) << "nothing while the dialog is open";
  host.dialog = false;

  // Overlapping buttons: the last one wins. Bad parents and pictures are left out, never read.
  ASSERT_TRUE(buttons.LoadTable(
      TableText({u8"sheet.bmp"}, {Square(u8"×,ダミー,×,絶対,", 0, 0), Square(u8"○,セーブ,×,絶対,", 100, 100),
                                  Square(u8"○,ロード,×,絶対,", 110, 110), Square(u8"○,オート,×,99,", 100, 100),
                                  Square(u8"○,オート,×,-5,", 100, 100), Square(u8"○,オート,×,5,", 100, 100),
                                  Square(u8"○,オート,×,絶対,", 200, 200, 7), Square(u8"○,メモ,×,絶対,", 300, 300),
                                  Square(u8"○,リプレイ,×,絶対,", 400, 400)})));
  // The point lies in button 1 (100 to 120) and in button 2 (110 to 130); the higher index is
  // drawn later and takes the hit.
  EXPECT_EQ(buttons.ButtonAt({115, 115}), 2);
  // Buttons 3 to 5 stand at this place too and come later in the table, so the answer 1 proves
  // that a bad parent takes them out of the hit test.
  EXPECT_EQ(buttons.ButtonAt({105, 105}), 1);
  // The hit test needs only the rectangle of the state, not its picture.
  EXPECT_EQ(buttons.ButtonAt({200, 200}), 6) << "a bad picture index still hits";
  Frame();  // draws nothing of the bad ones and reads nothing beyond the table
  EXPECT_EQ(buttons.DrawnState(3), -1) << "parent 99";
  EXPECT_EQ(buttons.DrawnState(4), -1) << "parent -5";
  EXPECT_EQ(buttons.DrawnState(5), -1) << "its own parent";
  EXPECT_EQ(PixelAt(frame, 205, 205), kBackground);
  // メモ is not clickable in a scene replay; リプレイ is only there.
  EXPECT_EQ(buttons.ButtonAt({300, 300}), 7);
  EXPECT_EQ(buttons.ButtonAt({400, 400}), -1);
  host.sceneType = CSystemButtonManager::kSceneReplay;
  EXPECT_EQ(buttons.ButtonAt({300, 300}), -1);
  EXPECT_EQ(buttons.ButtonAt({400, 400}), 8);
}

TEST_F(SystemButtonTest, DrawsEachStateAndTheNamedButtonsModes) {
  LoadBars();
  // Runs a new frame before reading. The PixelAt calls that follow it look at that same frame, so
  // they check other places without moving the state on.
  auto drawnAt = [&](int x, int y) {
    Frame();
    return PixelAt(frame, x, y);
  };
  const uint32_t idle = Rgb(200, 0, 0), hovered = Rgb(0, 200, 0), pressed = Rgb(0, 0, 200),
                 unavailable = Rgb(100, 100, 100), overlay = Rgb(250, 250, 0);
  EXPECT_EQ(drawnAt(515, 15), idle);
  EXPECT_EQ(drawnAt(505, 15), unavailable) << "the bar is not clickable";
  EXPECT_EQ(PixelAt(frame, 5, 605), kBackground) << "a hidden group is not drawn";
  pointer = {515, 15};
  EXPECT_EQ(drawnAt(515, 15), hovered);
  EXPECT_EQ(PixelAt(frame, 515, 55), overlay) << "the hover overlay at its own place";
  EXPECT_EQ(PixelAt(frame, 545, 55), kBackground) << "only under the pointer";
  Send(WM_LBUTTONDOWN);
  EXPECT_EQ(drawnAt(515, 15), pressed);
  EXPECT_EQ(drawnAt(515, 15), pressed) << "held";
  Send(WM_LBUTTONUP);
  EXPECT_EQ(drawnAt(515, 15), hovered);
  // Moves the pointer off the buttons, so that hovering does not hide the states checked next.
  pointer = {0, 700};

  // The rows show which rule wins: a waiting choice greys both buttons even with their indicators
  // on, and unread text touches only skip, and only while skipping unread text is not allowed.
  struct Case {
    const char* what;
    bool autoOn, skipOn, choice, unread, skipUnread, backlogEmpty;
    uint32_t autoState, skipState;
  } cases[] = {
      {"idle", false, false, false, false, false, false, idle, idle},
      {"auto on", true, false, false, false, false, false, pressed, idle},
      {"skip on", false, true, false, false, false, false, idle, pressed},
      {"a choice waits", true, true, true, false, false, false, unavailable, unavailable},
      {"unread text, skip limited to read text", false, false, false, true, false, false, idle, unavailable},
      {"unread text, skip of all text allowed", false, false, false, true, true, false, idle, idle},
  };
  for (const Case& c : cases) {
    buttons.SetAutoIndicator(c.autoOn);
    buttons.SetSkipIndicator(c.skipOn);
    host.choice = c.choice;
    host.unread = c.unread;
    host.skipUnread = c.skipUnread;
    EXPECT_EQ(drawnAt(545, 15), c.autoState) << c.what;
    EXPECT_EQ(PixelAt(frame, 515, 15), c.skipState) << c.what;
  }
  host = Host{};

  ASSERT_TRUE(buttons.LoadTable(
      TableText({u8"sheet.bmp"}, {Square(u8"×,ダミー,×,絶対,", 0, 0), Square(u8"○,バックログ,×,絶対,", 100, 100),
                                  Square(u8"○,リプレイ,×,絶対,", 200, 100)})));
  EXPECT_EQ(drawnAt(105, 105), idle);
  host.backlogEmpty = true;
  EXPECT_EQ(drawnAt(105, 105), unavailable) << "an empty backlog";
  EXPECT_EQ(PixelAt(frame, 205, 105), kBackground) << "リプレイ only in a scene replay";
  host.sceneType = CSystemButtonManager::kSceneReplay;
  EXPECT_EQ(drawnAt(205, 105), idle);
}

TEST_F(SystemButtonTest, ClicksRunTheActionOfTheButtonsName) {
  LoadBars();
  buttons.SetGroupVisible(2, 1);
  Click(515, 15);
  EXPECT_EQ(host.actions, (std::vector<int>{kActionSkip}));
  // Both messages are taken by the buttons, yet a click needs press and release on the same
  // button.
  pointer = {545, 15};
  EXPECT_EQ(Send(WM_LBUTTONDOWN), 1) << "a press on a button stops there";
  Frame();
  pointer = {515, 15};
  EXPECT_EQ(Send(WM_LBUTTONUP), 1);
  Frame();
  EXPECT_EQ(host.actions.size(), 1u) << "pressed on auto, released on skip: no click";
  host.actions.clear();
  // Outside every button there is no click, whatever was (not) pressed.
  pointer = {700, 700};
  EXPECT_EQ(Send(WM_LBUTTONDOWN), 0) << "a press beside the buttons goes on to the story";
  Frame();
  EXPECT_EQ(Send(WM_LBUTTONUP), 0);
  Frame();
  EXPECT_TRUE(host.actions.empty());
  // Return acts as the left button over a button.
  pointer = {5, 605};
  Send(WM_KEYDOWN, VK_RETURN);
  Frame();
  Send(WM_KEYUP, VK_RETURN);
  Frame();
  EXPECT_EQ(host.actions, (std::vector<int>{kActionSave}));
  host.actions.clear();
  host.dialog = true;
  Click(515, 15);
  EXPECT_TRUE(host.actions.empty()) << "no click while the dialog is open";
  host.dialog = false;

  EXPECT_EQ(CSystemButtonManager::ActionOfName(sjis(u8"バックログ")), kActionBacklog);
  EXPECT_EQ(CSystemButtonManager::ActionOfName(sjis(u8"ログ")), kActionBacklog);
  EXPECT_EQ(CSystemButtonManager::ActionOfName(sjis(u8"メモ")), kActionNone);
  EXPECT_EQ(CSystemButtonManager::ActionOfName(sjis(u8"クイックセーブ")), kActionQuickSave);
  ASSERT_TRUE(buttons.LoadTable(TableText(
      {u8"sheet.bmp"}, {Square(u8"×,ダミー,×,絶対,", 0, 0), Square(u8"○,メモ,×,絶対,", 100, 100),
                        Square(u8"○,バックログ,×,絶対,", 200, 100), Square(u8"○,なにか,×,絶対,", 300, 100)})));
  // The backlog button comes last to show that clicks do work with this table, so the two before
  // it were really ignored.
  Click(105, 105);
  Click(305, 105);
  Click(205, 105);
  EXPECT_EQ(host.actions, (std::vector<int>{kActionBacklog})) << "メモ and an unknown name run nothing";
}

TEST_F(SystemButtonTest, DraggingMovesTheStatesButNotTheHoverOverlay) {
  LoadBars();
  pointer = {545, 15};  // auto is draggable
  Send(WM_LBUTTONDOWN);
  Frame();
  // The moves add up: (20, 40) and then (10, 10) from the press at (545, 15) shift the button from
  // (540, 10) to (570, 60).
  pointer = {565, 55};
  Frame();
  pointer = {575, 65};
  Frame();
  Send(WM_LBUTTONUP);
  Frame();
  for (int s = 0; s < 4; ++s) {
    EXPECT_EQ(buttons.Position(3, s).x, 570) << s;
    EXPECT_EQ(buttons.Position(3, s).y, 60) << s;
  }
  EXPECT_EQ(buttons.Position(3, 4).x, 540) << "the overlay stays";
  EXPECT_EQ(buttons.Position(3, 4).y, 50);
  // The button follows the pointer, so (575, 65) is still inside it at the release, and a drag
  // ends by running the button's action.
  EXPECT_EQ(host.actions, (std::vector<int>{kActionAuto})) << "released over the moved button: a click";
  EXPECT_EQ(PixelAt(frame, 575, 65), Rgb(0, 200, 0)) << "drawn at its new place";
  // A button that is not draggable stays put.
  pointer = {515, 15};
  Send(WM_LBUTTONDOWN);
  Frame();
  pointer = {600, 200};
  Frame();
  Send(WM_LBUTTONUP);
  Frame();
  EXPECT_EQ(buttons.Position(2, 0).x, 510);
}

}  // namespace
