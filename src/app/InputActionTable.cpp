// The key table and the mapping of window messages to input slots.
#include "app/InputActionTable.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"

using namespace platform;

// Turns key and button messages into slot numbers, looks up each slot's action code and hands it
// to the dispatcher. LoadKeyTable fills the table from text, one line per slot, with ActionCodeOf
// matching the names. Slots hold 0 until a table is loaded, and nothing is dispatched before
// SetDispatcher. Delete and the middle button share slot 9, so one line of the table sets both; F1
// to F12 take 16 to 27, so F5 is 20.
int InputSlotOfKey(uint32_t virtualKey) {
  switch (virtualKey) {
    case VK_RETURN:
      return 4;
    case VK_SPACE:
      return 5;
    case VK_CONTROL:
      return 6;
    case VK_SHIFT:
      return 7;
    case VK_BACK:
      return 8;
    case VK_DELETE:
      return 9;
    case VK_INSERT:
      return 10;
    case VK_HOME:
      return 11;
    case VK_END:
      return 12;
    case VK_PRIOR:
      return 13;
    case VK_NEXT:
      return 14;
    case VK_ESCAPE:
      return 15;
    case 'S':
      return 28;
    case 'L':
      return 29;
    case 'O':
      return 30;
    default:
      if (virtualKey >= VK_F1 && virtualKey <= VK_F12) return 16 + static_cast<int>(virtualKey - VK_F1);
      return -1;
  }
}

// The list is built at the first call and kept, with its names converted to Shift_JIS to compare
// byte for byte with the file's. Two names may share a code, as the two for 17 do; an unknown name
// gives 0, which is kActionNone.
int CInputActionTable::ActionCodeOf(std::string_view sjisName) {
  static const std::vector<std::pair<std::string, int>> kNames = {
      {sjis(u8"決定"), 1},
      {sjis(u8"決定2"), 2},
      {sjis(u8"取消"), 3},
      {sjis(u8"ウィンドウ消去"), 4},
      {sjis(u8"フロー"), 5},
      {sjis(u8"マップ"), 6},
      {sjis(u8"オート"), 7},
      {sjis(u8"スキップ"), 8},
      {sjis(u8"スキップ２"), 9},
      {sjis(u8"セーブ"), 10},
      {sjis(u8"ロード"), 11},
      {sjis(u8"クイックセーブ"), 12},
      {sjis(u8"クイックロード"), 13},
      {sjis(u8"メニュー"), 14},
      {sjis(u8"メニューを閉じる"), 15},
      {sjis(u8"コンフィグ"), 16},
      {sjis(u8"履歴スクロール"), 17},
      {sjis(u8"ログ"), 17},
      {sjis(u8"履歴上へ"), 18},
      {sjis(u8"履歴下へ"), 19},
      {sjis(u8"タイトルへ戻る"), 20},
      {sjis(u8"ゲーム終了"), 21},
      {sjis(u8"パニックボタン"), 22},
      {sjis(u8"サーフェイスビュア"), 23},
      {sjis(u8"サウンドビュア"), 24},
      {sjis(u8"スクリプトビュア"), 25},
      {sjis(u8"タスクビュア"), 26},
      {sjis(u8"直前選択肢へ"), 27},
      {sjis(u8"画面変更"), 28},
      {sjis(u8"最小化"), 29},
      {sjis(u8"ボイス再生"), 30},
      {sjis(u8"リプレイ"), 31},
  };
  for (const auto& [name, code] : kNames)
    if (name == sjisName) return code;
  return 0;
}

// Clears the table first, so a file with fewer than kSlotCount lines leaves the remaining slots at
// 0. Lines beyond that count are ignored.
void CInputActionTable::LoadKeyTable(const uint8_t* data, size_t size) {
  m_actions.fill(0);
  if (!data || size == 0) return;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first line sets no slot; the second one belongs to slot 0. An empty line still uses up its
  // slot.
  size_t position = SkipLine(text, 0);
  std::string line, label;
  for (int k = 0; k < kSlotCount && position < text.size(); ++k) {
    position += ReadLine(text, position, line);
    // The label before the first comma is for the author; the rest of the line names the action.
    size_t afterComma = ScanUntil(line, 0, label, kTokenBufferSize, ",", nullptr);
    // Tests for the comma itself, since a position alone does not prove one was found. For "F1,X"
    // a position of 3 has the comma at index 2 and leaves "X" as the name. Nothing is trimmed
    // here, so a space after the comma prevents a match.
    bool hasComma = afterComma > 0 && afterComma <= line.size() && line[afterComma - 1] == ',';
    m_actions[k] = hasComma ? ActionCodeOf(std::string_view(line).substr(afterComma)) : 0;
  }
}

// The old actions go before the file is looked for, so a failed load never leaves an earlier table
// in force.
bool CInputActionTable::LoadKeyTableFile(std::string_view name) {
  m_actions.fill(0);
  FileBuffer data;
  if (!Files().FileExists(name, kKindSystem) || !Files().LoadFile(name, kKindSystem, data)) return false;
  DescrambleBuffer(data.data(), data.size(), LibKeySetting());
  LoadKeyTable(data.data(), data.size());
  return true;
}

int CInputActionTable::GetAction(int slot) const {
  if (slot < 0 || slot >= kSlotCount) return 0;
  return m_actions[slot];
}

// The actions a script that has switched shortcuts off still lets through (hiding the game with the panic
// switch is never refused).
static bool PassesWhileShortcutsOff(int action) {
  // Action 0 is not listed, so a slot without an action is held back too while shortcuts are off.
  switch (action) {
    case kActionDecide:
    case kActionDecide2:
    case kActionReturnToTitle:
    case kActionQuit:
    case kActionPanic:
    case kActionSurfaceViewer:
    case kActionSoundViewer:
    case kActionScriptViewer:
    case kActionTaskViewer:
    case kActionScreenChange:
    case kActionMinimize:
      return true;
    default:
      return false;
  }
}

// Presses (1) and releases (0) take the same path and the same filter. With shortcuts on, an empty
// slot still reaches DoAction, with code 0.
int CInputActionTable::DispatchInput(int slot, int pressed) {
  if (!m_dispatcher) return 0;
  int action = GetAction(slot);
  if (m_dispatcher->ShortcutsSwitchedOff() && !PassesWhileShortcutsOff(action)) return 0;
  return m_dispatcher->DoAction(action, pressed);
}

// A click makes the key presses and button releases still waiting in the queue stale, and they are
// dropped, except the release of the very button that was just pressed: a quick click (a touchpad tap)
// arrives with its release already queued, and dropping that would lose the click.
static void DropStaleInput(MessageQueue& queue, uint32_t keepFirst) {
  std::vector<Message> kept;
  bool keptRelease = false;
  while (auto m = queue.Take()) {
    // WM_KEYUP is not stale, so a held key still reports its release. With keepFirst WM_LBUTTONUP,
    // a queue of left up, key down, move, left up becomes left up, move.
    bool stale = m->message == WM_KEYDOWN || m->message == WM_LBUTTONUP || m->message == WM_RBUTTONUP;
    if (stale && m->message == keepFirst && !keptRelease) {
      keptRelease = true;
      stale = false;
    }
    if (!stale) kept.push_back(*m);
  }
  // Posted back only once the queue is empty; doing it inside the loop would make the loop take
  // the same messages again.
  for (const Message& m : kept) queue.Post(m);
}

intptr_t CInputActionTable::OnInputMessage(MessageQueue& queue, uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: {
      int slot = InputSlotOfKey(static_cast<uint32_t>(wParam));
      if (slot >= 0) DispatchInput(slot, message == WM_KEYDOWN);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The queue is thinned before the dispatch, so messages the action itself posts are not
      // dropped.
      DropStaleInput(queue, WM_LBUTTONUP);
      DispatchInput(kSlotLeftButton, 1);
      return 0;
    case WM_LBUTTONUP:
      // WM_NULL matches none of the stale kinds, so here no queued release is kept.
      DropStaleInput(queue, WM_NULL);
      DispatchInput(kSlotLeftButton, 0);
      return 0;
    case WM_RBUTTONDOWN:
      DropStaleInput(queue, WM_RBUTTONUP);
      DispatchInput(kSlotRightButton, 1);
      return 0;
    case WM_RBUTTONUP:
      DropStaleInput(queue, WM_NULL);
      DispatchInput(kSlotRightButton, 0);
      return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      DispatchInput(kSlotMiddleButton, message == WM_MBUTTONDOWN);
      return 0;
    case WM_MOUSEWHEEL:
      // The wheel bypasses both the table and the shortcut filter of DispatchInput.
      return m_dispatcher ? m_dispatcher->OnMouseWheel(WheelDelta(wParam)) : 0;
    default:
      return 0;
  }
}
