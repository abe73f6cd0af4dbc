// The key table read from "system2.lib", the slots of keys and buttons, the shortcut filter and the
// dropping of stale input on a click.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/InputActionTable.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"

using namespace platform;

namespace {

// Loads key tables written as Shift-JIS text, feeds slots or window messages to the table and
// compares what arrives at the dispatcher. Recorder is that dispatcher: it keeps the actions with
// their pressed flags, and the wheel deltas, in order of arrival, and its shortcutsOff flag
// switches the filter. A dispatch test loads a table and sets the dispatcher before sending input,
// and clears the recorded calls where a new sequence begins. Message tests also pass a queue, from
// which the table removes stale input.
class Recorder : public IActionDispatcher {
 public:
  int DoAction(int action, int pressed) override {
    calls.push_back({action, pressed});
    return 1;
  }
  bool ShortcutsSwitchedOff() const override { return shortcutsOff; }
  int OnMouseWheel(int delta) override {
    wheel.push_back(delta);
    return 1;
  }
  std::vector<std::pair<int, int>> calls;
  std::vector<int> wheel;
  bool shortcutsOff = false;
};

// The text may be a temporary that is gone after this call, so the table has to take what it needs
// while loading.
void Load(CInputActionTable& table, const std::string& sjisText) {
  table.LoadKeyTable(reinterpret_cast<const uint8_t*>(sjisText.data()), sjisText.size());
}

}  // namespace

TEST(KeyTableTest, EachLineAfterTheHeaderGivesTheNextSlotItsAction) {
  std::string text = sjis(u8"キー,動作\r\n");  // header, not read
  const char8_t* lines[] = {
      u8"ホイール上,決定",      // 0
      u8"未使用,決定2",         // 1: ASCII digit
      u8"左,決定２",            // 2: full-width digit is no action name
      u8"右,スキップ２",        // 3
      u8"Return,スキップ2",     // 4: ASCII digit is no action name
      u8"Space,ログ",           // 5: the second name of 17
      u8"Ctrl,履歴スクロール",  // 6
      u8"Shift,リプレイ ",      // 7: a trailing blank makes another name
      u8"コンマなし",           // 8
      u8"",                     // 9: blank lines count
      u8"Ins,画面変更",         // 10
      u8"Home,ラベル,付き",     // 11: everything after the first comma is the name
  };
  for (const char8_t* line : lines) text += sjis(line) + "\r\n";
  // Gives slots 12 to 35 action 29, which makes the line after the loop the 37th behind the
  // header.
  for (int k = 12; k < 36; ++k) text += sjis(u8"x,最小化") + "\r\n";
  text += sjis(u8"x,ゲーム終了") + "\r\n";  // a 37th line is ignored

  CInputActionTable table;
  Load(table, text);
  // An unknown name gives 0 and still uses up its slot. The digit's width matters: 決定 takes the
  // ASCII 2 (action 2, slot 1) and スキップ the full-width one (action 9, slot 3), so slots 2 and 4
  // stay at 0.
  const int expected[] = {1, 2, 0, 9, 0, 17, 17, 0, 0, 0, 28, 0};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(table.GetAction(k), expected[k]) << "slot " << k;
  EXPECT_EQ(table.GetAction(35), 29);
  // Slots run from 0 to 35; an index outside them reads as no action.
  EXPECT_EQ(table.GetAction(36), 0);
  EXPECT_EQ(table.GetAction(-1), 0);

  // Without a final line end the last line still counts; no data clears the table.
  Load(table, "h\r\na," + sjis(u8"セーブ") + "\r\nb," + sjis(u8"ロード"));
  // A new load replaces the old table: slots 0 and 1 held 1 and 2 before.
  EXPECT_EQ(table.GetAction(0), 10);
  EXPECT_EQ(table.GetAction(1), 11);
  EXPECT_EQ(table.GetAction(2), 0);
  table.LoadKeyTable(nullptr, 0);
  EXPECT_EQ(table.GetAction(0), 0);
}

TEST(KeyTableTest, EveryActionNameHasItsCode) {
  // A name's place in this list, counted from 1, is its expected code, so 決定 is 1 and リプレイ is 31.
  // A name inserted in the middle would shift the codes of those behind it.
  const char8_t* names[] = {u8"決定",
                            u8"決定2",
                            u8"取消",
                            u8"ウィンドウ消去",
                            u8"フロー",
                            u8"マップ",
                            u8"オート",
                            u8"スキップ",
                            u8"スキップ２",
                            u8"セーブ",
                            u8"ロード",
                            u8"クイックセーブ",
                            u8"クイックロード",
                            u8"メニュー",
                            u8"メニューを閉じる",
                            u8"コンフィグ",
                            u8"履歴スクロール",
                            u8"履歴上へ",
                            u8"履歴下へ",
                            u8"タイトルへ戻る",
                            u8"ゲーム終了",
                            u8"パニックボタン",
                            u8"サーフェイスビュア",
                            u8"サウンドビュア",
                            u8"スクリプトビュア",
                            u8"タスクビュア",
                            u8"直前選択肢へ",
                            u8"画面変更",
                            u8"最小化",
                            u8"ボイス再生",
                            u8"リプレイ"};
  for (int code = 1; code <= 31; ++code) EXPECT_EQ(CInputActionTable::ActionCodeOf(sjis(names[code - 1])), code);
  EXPECT_EQ(CInputActionTable::ActionCodeOf(""), 0);
}

TEST(InputSlotTest, KeysAndTheirSlots) {
  // F1 and F12 stand for the whole row: 16 + 11 = 27 when the keys follow one another. Letters use
  // their upper-case character as key code, and -1 means that the key has no slot.
  const std::pair<uint32_t, int> cases[] = {
      {VK_RETURN, 4}, {VK_SPACE, 5}, {VK_CONTROL, 6}, {VK_SHIFT, 7}, {VK_BACK, 8},    {VK_DELETE, 9},   {VK_INSERT, 10},
      {VK_HOME, 11},  {VK_END, 12},  {VK_PRIOR, 13},  {VK_NEXT, 14}, {VK_ESCAPE, 15}, {VK_F1, 16},      {VK_F12, 27},
      {'S', 28},      {'L', 29},     {'O', 30},       {'A', -1},     {VK_LEFT, -1},   {VK_SNAPSHOT, -1}};
  for (auto [key, slot] : cases) EXPECT_EQ(InputSlotOfKey(key), slot) << key;
}

TEST(DispatchInputTest, ShortcutsOffLetOnlyTheirActionsThrough) {
  std::string text = "h\r\n";
  // Slots 0..10 get the actions 0, 1, 2, 7, 20, 21, 23, 28, 29, 16, 22.
  for (const char8_t* name : {u8"", u8"決定", u8"決定2", u8"オート", u8"タイトルへ戻る", u8"ゲーム終了",
                              u8"サーフェイスビュア", u8"画面変更", u8"最小化", u8"コンフィグ", u8"パニックボタン"})
    text += "k," + sjis(name) + "\r\n";
  CInputActionTable table;
  Load(table, text);
  Recorder recorder;
  table.SetDispatcher(&recorder);

  table.DispatchInput(0, 0);
  // This check must end the test on failure, because the next one reads calls[0].
  ASSERT_EQ(recorder.calls.size(), 1u) << "action 0 still reaches the dispatcher (a demo ends on it)";
  EXPECT_EQ(recorder.calls[0], std::make_pair(0, 0));

  recorder.shortcutsOff = true;
  recorder.calls.clear();
  for (int slot = 0; slot < 11; ++slot) table.DispatchInput(slot, 0);
  // In slot order, with actions 0, 7 and 16 (slots 0, 3 and 9) held back. Action 22 comes last
  // because it sits in slot 10.
  std::vector<std::pair<int, int>> passed = {{1, 0}, {2, 0}, {20, 0}, {21, 0}, {23, 0}, {28, 0}, {29, 0}, {22, 0}};
  EXPECT_EQ(recorder.calls, passed);
}

TEST(DispatchInputTest, MessagesBecomeSlotsAndAClickDropsStaleInput) {
  std::string text = "h\r\n";
  // With action 1 in all 36 slots, the recorded pairs depend on whether a message has a slot and
  // on its pressed flag, not on which slot it is.
  for (int k = 0; k < 36; ++k) text += "k," + sjis(u8"決定") + "\r\n";
  CInputActionTable table;
  Load(table, text);
  Recorder recorder;
  table.SetDispatcher(&recorder);
  MessageQueue queue;

  table.OnInputMessage(queue, WM_KEYDOWN, VK_ESCAPE, 0);
  // Bit 30 of lParam says the key was already down; the repeat is still passed on as another
  // press.
  table.OnInputMessage(queue, WM_KEYDOWN, VK_ESCAPE, 0x40000000);  // auto-repeat
  table.OnInputMessage(queue, WM_KEYUP, VK_ESCAPE, 0);
  table.OnInputMessage(queue, WM_KEYUP, 'A', 0);  // no slot
  std::vector<std::pair<int, int>> keys = {{1, 1}, {1, 1}, {1, 0}};
  EXPECT_EQ(recorder.calls, keys);

  // A click with its release already queued (a quick tap) keeps that release; everything else stale goes.
  queue.Post(WM_LBUTTONUP);
  queue.Post(WM_KEYDOWN, VK_RETURN);
  queue.Post(WM_MOUSEMOVE);
  queue.Post(WM_LBUTTONDOWN);
  queue.Post(WM_LBUTTONUP);
  queue.Post(WM_RBUTTONUP);
  queue.Post(WM_KEYUP, VK_RETURN);
  table.OnInputMessage(queue, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // Taking the messages also empties the queue, which the Empty check further down relies on.
  std::vector<uint32_t> left;
  while (auto m = queue.Take()) left.push_back(m->message);
  // Of the two left releases the first stays and the second goes, together with the key press and
  // the right release. Mouse moves, button presses and key releases do not count as stale.
  std::vector<uint32_t> expected = {WM_LBUTTONUP, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_KEYUP};
  EXPECT_EQ(left, expected);

  // A release drops every queued release and key press; the middle button drops nothing.
  queue.Post(WM_LBUTTONUP);
  queue.Post(WM_KEYDOWN, VK_SPACE);
  // The right button's release clears the left button's queued release too, not just its own kind.
  table.OnInputMessage(queue, WM_RBUTTONUP, 0, 0);
  EXPECT_TRUE(queue.Empty());
  queue.Post(WM_LBUTTONUP);
  recorder.calls.clear();
  table.OnInputMessage(queue, WM_MBUTTONDOWN, MK_MBUTTON, 0);
  table.OnInputMessage(queue, WM_MBUTTONUP, 0, 0);
  EXPECT_EQ(queue.Size(), 1u);
  // The middle button has a slot of its own, so its press and release each arrive as action 1.
  std::vector<std::pair<int, int>> middle = {{1, 1}, {1, 0}};
  EXPECT_EQ(recorder.calls, middle);

  // One wheel notch towards the user is -120; the delta must arrive with its sign intact.
  EXPECT_EQ(table.OnInputMessage(queue, WM_MOUSEWHEEL, MakeWheelParam(-120), 0), 1);
  EXPECT_EQ(recorder.wheel, std::vector<int>{-120});
}
