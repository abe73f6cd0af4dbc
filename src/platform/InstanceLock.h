// Named locks between processes (the single-instance check): a lock file held with flock.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
 public:
  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process (or this one, through another object) holds the lock `name`.
  static bool Exists(const std::string& name);
  // Takes the lock; false when someone else holds it or the lock file cannot be made.
  bool Create(const std::string& name);
  void Release();
  bool Held() const { return m_fd >= 0; }

  // The lock file's path: $XDG_RUNTIME_DIR, or the temporary folder, + "nvx-<name>.lock".
  static std::string PathOf(const std::string& name);

 private:
  int m_fd = -1;
};

}  // namespace platform
