// Window messages as the engine reads them, and the queue they wait in until the frame loop takes one.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string_view>

namespace platform {

// Message kinds. The numbers are this layer's own; only the names and meanings matter to the engine.
enum MessageKind : uint32_t {
  WM_NULL = 0,
  WM_CREATE,
  WM_DESTROY,
  WM_QUIT,
  WM_PAINT,
  WM_ERASEBKGND,
  WM_ACTIVATEAPP,  // wParam: 1 activated, 0 deactivated
  WM_SETCURSOR,    // lParam low word: hit-test code (1 = client area)
  WM_GETMINMAXINFO,
  WM_DISPLAYCHANGE,
  WM_SYSCOMMAND,  // wParam: SC_CLOSE, SC_SCREENSAVE, ...
  WM_KEYDOWN,     // wParam: virtual-key code
  WM_KEYUP,
  WM_MOUSEMOVE,  // lParam: MakePointParam(x, y) in client coordinates; wParam: button state
  WM_LBUTTONDOWN,
  WM_LBUTTONUP,
  WM_RBUTTONDOWN,
  WM_RBUTTONUP,
  WM_MBUTTONDOWN,
  WM_MBUTTONUP,
  WM_MOUSEWHEEL,  // wParam high 16 bits: signed delta, 120 per notch, positive = away from the user
};

enum SysCommand : uint32_t { SC_CLOSE = 0xF060, SC_SCREENSAVE = 0xF140, SC_MINIMIZE = 0xF020 };

// Virtual-key codes the engine uses.
enum VirtualKey : uint32_t {
  VK_BACK = 8,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_PAUSE = 19,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,  // Page Up
  VK_NEXT = 34,   // Page Down
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_SNAPSHOT = 44,  // Print Screen
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_F1 = 112,
  VK_F12 = 123,
};

// The virtual-key code of a key name, ASCII case ignored: "return" (or "enter"), "space", "ctrl",
// "shift", "backspace", "delete", "insert", "home", "end", "pageup", "pagedown", "esc", "up", "down",
// "left", "right", "printscreen", "pause", "f1" to "f12", or one letter or digit. 0 when unknown.
uint32_t VirtualKeyOfName(std::string_view name);

// Button state bits carried by mouse messages.
enum MouseState : uint32_t { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 16 };

struct Message {
  uint32_t message = WM_NULL;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

constexpr intptr_t MakePointParam(int x, int y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
constexpr int PointX(intptr_t lParam) {
  return static_cast<int16_t>(lParam & 0xFFFF);
}
constexpr int PointY(intptr_t lParam) {
  return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}
constexpr uintptr_t MakeWheelParam(int delta) {
  return static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16;
}
constexpr int WheelDelta(uintptr_t wParam) {
  return static_cast<int16_t>((wParam >> 16) & 0xFFFF);
}

// FIFO of window messages. Backends post; the frame loop takes at most one per frame.
class MessageQueue {
 public:
  void Post(const Message& message);
  void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) { Post(Message{message, wParam, lParam}); }
  std::optional<Message> Take();
  bool Empty() const;
  size_t Size() const;
  // Removes every queued message of the given kinds (used to drop stale input after a click).
  void RemoveKinds(std::initializer_list<uint32_t> kinds);
  void Clear();

 private:
  mutable std::mutex m_lock;
  std::deque<Message> m_messages;
};

}  // namespace platform
