// The message queue.
#include "platform/Messages.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace platform {

// Translates key names into virtual-key codes and implements the queue that holds window messages
// between posting and handling. Messages join at the back in Post and leave from the front in
// Take, so they come out in arrival order. Each queue method holds the same mutex for its whole
// body, so posting and taking may happen on different threads.
uint32_t VirtualKeyOfName(std::string_view raw) {
  std::string name(raw);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  static const struct {
    const char* name;
    uint32_t code;
  } kNames[] = {{"return", VK_RETURN},   {"enter", VK_RETURN}, {"space", VK_SPACE},    {"ctrl", VK_CONTROL},
                {"control", VK_CONTROL}, {"shift", VK_SHIFT},  {"backspace", VK_BACK}, {"delete", VK_DELETE},
                {"insert", VK_INSERT},   {"home", VK_HOME},    {"end", VK_END},        {"pageup", VK_PRIOR},
                {"pagedown", VK_NEXT},   {"esc", VK_ESCAPE},   {"escape", VK_ESCAPE},  {"up", VK_UP},
                {"down", VK_DOWN},       {"left", VK_LEFT},    {"right", VK_RIGHT},    {"printscreen", VK_SNAPSHOT},
                {"pause", VK_PAUSE}};
  for (const auto& n : kNames)
    if (name == n.name) return n.code;
  // F1 to F12: "f" and the number in decimal digits.
  if (name.size() >= 2 && name.size() <= 4 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
    // At most three digits reach this point, so the conversion cannot overflow. Leading zeros
    // pass: "f05" gives 5 and VK_F1 + 4 = 116, while "f0" and "f13" give 0.
    int n = std::stoi(name.substr(1));
    if (n >= 1 && n <= 12) return VK_F1 + static_cast<uint32_t>(n - 1);
    return 0;
  }
  // Letters and digits have their uppercase ASCII value as code, so "a" gives 65. A lone "f" also
  // lands here, as the function-key test needs two characters.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
    return static_cast<uint32_t>(std::toupper(static_cast<unsigned char>(name[0])));
  return 0;
}

void MessageQueue::Post(const Message& message) {
  std::lock_guard guard(m_lock);
  m_messages.push_back(message);
}

std::optional<Message> MessageQueue::Take() {
  std::lock_guard guard(m_lock);
  // The empty test and the removal share one lock, so no other thread can take the last message in
  // between.
  if (m_messages.empty()) return std::nullopt;
  Message m = m_messages.front();
  m_messages.pop_front();
  return m;
}

bool MessageQueue::Empty() const {
  std::lock_guard guard(m_lock);
  return m_messages.empty();
}

size_t MessageQueue::Size() const {
  std::lock_guard guard(m_lock);
  return m_messages.size();
}

void MessageQueue::RemoveKinds(std::initializer_list<uint32_t> kinds) {
  std::lock_guard guard(m_lock);
  std::erase_if(m_messages,
                [&](const Message& m) { return std::find(kinds.begin(), kinds.end(), m.message) != kinds.end(); });
}

void MessageQueue::Clear() {
  std::lock_guard guard(m_lock);
  m_messages.clear();
}

}  // namespace platform
