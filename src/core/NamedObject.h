// Named objects and the window-message hook list through which every window message reaches them.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <string>

namespace platform {
class Window;
}

class CNamedObject {
 public:
  CNamedObject() = default;
  virtual ~CNamedObject() = default;
  // 0: not handled, the message goes on to the next object; anything else stops the delivery.
  virtual intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

  std::string m_name = "Default Name";
  // 1: the object leaves the hook list at the next purge.
  uint32_t m_hookRemoval = 0;
};

class CHookList {
 public:
  static constexpr int kMaxObjects = 256;

  // 0 when full; 1 when added or when already present (its removal flag is cleared).
  int AddHook(CNamedObject* object);
  // Offers the message to every registered object in order until one returns non-zero.
  intptr_t Dispatch(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  int Count() const { return m_count; }
  bool Contains(const CNamedObject* object) const;
  void Clear();

 private:
  void Purge();

  std::recursive_mutex m_lock;
  int m_count = 0;
  int m_depth = 0;
  std::list<CNamedObject*> m_objects;
};
