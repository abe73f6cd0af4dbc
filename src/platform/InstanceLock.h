// Named locks between processes (the single-instance check): a lock file held with flock.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
 public:
  enum class Result {
    kTaken,          // this object holds the lock now
    kHeldElsewhere,  // another process (or another object of this one) holds it
    kCannotCreate,   // the lock file or its folder cannot be made or is not safe to use; see *error
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when another process (or this one, through another object) holds the lock `name`.
  static bool Exists(const std::string& name);
  // Takes the lock. On kCannotCreate, *error names the path and the reason.
  [[nodiscard]] Result Create(const std::string& name, std::string* error = nullptr);
  void Release();
  bool Held() const { return m_fd >= 0; }

  // The lock file's path: "nvx-<name>.lock" in $XDG_RUNTIME_DIR, or else in a folder of this user's own
  // in the temporary folder ("nvx-<uid>", mode 0700), so that no other user can hold it to block us.
  static std::string PathOf(const std::string& name);

 private:
  int m_fd = -1;
};

}  // namespace platform
