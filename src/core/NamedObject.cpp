// The hook list: entries flagged for removal leave only at a purge, never during a walk.
#include "core/NamedObject.h"

#include <algorithm>

int CHookList::AddHook(CNamedObject* object) {
  std::lock_guard guard(m_lock);
  // An object already registered is re-enabled even when the list is full.
  if (std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end()) {
    object->m_hookRemoval = 0;
    return 1;
  }
  if (m_count >= kMaxObjects) return 0;
  m_objects.push_back(object);
  ++m_count;
  return 1;
}

intptr_t CHookList::Dispatch(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard guard(m_lock);
  // A nested dispatch (a hook that causes another message) walks safely because entries are
  // erased only by the outermost walk's purge; std::list iterators survive appends.
  ++m_depth;
  intptr_t result = 0;
  for (auto it = m_objects.begin(); it != m_objects.end() && result == 0; ++it) {
    CNamedObject* object = *it;
    if (!object->m_hookRemoval) result = object->OnWindowMessage(window, message, wParam, lParam);
  }
  if (--m_depth == 0) Purge();
  return result;
}

bool CHookList::Contains(const CNamedObject* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CHookList::Clear() {
  std::lock_guard guard(m_lock);
  m_objects.clear();
  m_count = 0;
}

void CHookList::Purge() {
  for (auto it = m_objects.begin(); it != m_objects.end();) {
    if ((*it)->m_hookRemoval) {
      (*it)->m_hookRemoval = 0;
      it = m_objects.erase(it);
      --m_count;
    } else {
      ++it;
    }
  }
}
