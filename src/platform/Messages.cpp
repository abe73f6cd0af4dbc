// The message queue.
#include "platform/Messages.h"

#include <algorithm>

namespace platform {

void MessageQueue::Post(const Message& message) {
  std::lock_guard guard(m_lock);
  m_messages.push_back(message);
}

std::optional<Message> MessageQueue::Take() {
  std::lock_guard guard(m_lock);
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
