// Input slots and the key table: every key and mouse button is a slot, and the table read from
// "system2.lib" gives each slot the action the game's dispatcher performs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Messages.h"

// The action codes; the names in "system2.lib" that select them are in ActionCodeOf.
enum ActionCode : int {
  kActionNone = 0,
  kActionDecide = 1,
  kActionDecide2 = 2,
  kActionCancel = 3,
  kActionHideWindow = 4,
  kActionFlowChart = 5,
  kActionMap = 6,
  kActionAuto = 7,
  kActionSkip = 8,
  kActionHoldSkip = 9,
  kActionSave = 10,
  kActionLoad = 11,
  kActionQuickSave = 12,
  kActionQuickLoad = 13,
  kActionMenu = 14,
  kActionCloseMenu = 15,
  kActionConfig = 16,
  kActionBacklog = 17,
  kActionBacklogUp = 18,
  kActionBacklogDown = 19,
  kActionReturnToTitle = 20,
  kActionQuit = 21,
  kActionPanic = 22,
  kActionSurfaceViewer = 23,
  kActionSoundViewer = 24,
  kActionScriptViewer = 25,
  kActionTaskViewer = 26,
  kActionPreviousChoice = 27,
  kActionScreenChange = 28,
  kActionMinimize = 29,
  kActionVoiceReplay = 30,
  kActionReplay = 31,
};

// Slots that are not keys.
inline constexpr int kSlotWheelUp = 0;
inline constexpr int kSlotLeftButton = 2;
inline constexpr int kSlotRightButton = 3;
inline constexpr int kSlotReturn = 4;  // also the wheel turned towards the user
inline constexpr int kSlotMiddleButton = 9;

// The slot of a virtual key, or -1 for a key without one.
int InputSlotOfKey(uint32_t virtualKey);

// Where the slots' actions go: the game's action dispatcher.
class IActionDispatcher {
 public:
  virtual ~IActionDispatcher() = default;
  // 1 when the action was taken as handled.
  virtual int DoAction(int action, int pressed) = 0;
  // True while the script has switched shortcuts off.
  virtual bool ShortcutsSwitchedOff() const = 0;
  // A wheel turn (delta > 0 away from the user); 1 when handled.
  virtual int OnMouseWheel(int delta) = 0;
};

class CInputActionTable {
 public:
  static constexpr int kSlotCount = 36;

  // Fills the table from the (descrambled) contents of "system2.lib"; no data leaves every slot at 0.
  void LoadKeyTable(const uint8_t* data, size_t size);
  // Loads the named file from the system archive, descrambles it with the .lib key and fills the table.
  // False when the file is missing (the table is then empty).
  bool LoadKeyTableFile(std::string_view name);
  void Clear() { m_actions.fill(0); }
  // 0 for a slot outside the table.
  int GetAction(int slot) const;
  // The code of an action name (Shift_JIS, exact match); 0 for any other name.
  static int ActionCodeOf(std::string_view sjisName);

  // The slot's action, filtered while shortcuts are off, handed to the dispatcher.
  int DispatchInput(int slot, int pressed);
  void SetDispatcher(IActionDispatcher* dispatcher) { m_dispatcher = dispatcher; }
  IActionDispatcher* Dispatcher() const { return m_dispatcher; }

  // The application's handling of key, button and wheel messages: keys and buttons become slots (a
  // left or right click first drops the key presses and releases still queued), the wheel goes to the
  // dispatcher. Returns the message's result; 0 for messages it does not handle.
  intptr_t OnInputMessage(platform::MessageQueue& queue, uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  std::array<int32_t, kSlotCount> m_actions{};
  IActionDispatcher* m_dispatcher = nullptr;
};
