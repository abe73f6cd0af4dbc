// Scripted input for headless runs: one event a line, posted as window messages at its frame.
//   FRAME click X Y | rclick X Y | move X Y | key NAME | keydown NAME | keyup NAME | wheel N | close | quit
// "close" is the window's close button (the game asks whether to quit); "quit" ends the run at once.
// Frames count from 0 to kMaxFrameNumber; coordinates are client coordinates (-32768 to 32767); the wheel
// turns at most 273 notches an event. '#' starts a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Messages.h"

namespace platform {

// The largest frame number a run counts to (frames are numbered as int by the presenting window).
inline constexpr int kMaxFrameNumber = 2147483647;

class InputScript {
 public:
  // False with *error ("LINE: why") on the first bad line.
  [[nodiscard]] bool Parse(const std::string& text, std::string* error);
  // False with *error ("FILE:LINE: why") on a bad line or a file that cannot be read.
  [[nodiscard]] bool Load(const std::string& path, std::string* error);
  // Posts every message due at or before `frame` that has not been posted yet.
  void PostDue(uint64_t frame, MessageQueue& queue);
  bool Done() const { return m_next >= m_events.size(); }
  size_t Size() const { return m_events.size(); }

  // The virtual-key code of a key name ("return", "f1", "a", ...); 0 when unknown.
  static uint32_t KeyCode(const std::string& name);

 private:
  struct Event {
    uint64_t frame;
    Message message;
  };
  std::vector<Event> m_events;
  size_t m_next = 0;
};

}  // namespace platform
