// flock-based named locks. The file stays; only the lock on it matters.
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string InstanceLock::PathOf(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::filesystem::path dir =
      (runtime && *runtime) ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
  return (dir / ("nvx-" + name + ".lock")).string();
}

bool InstanceLock::Exists(const std::string& name) {
  int fd = ::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A lock held through another descriptor (even of this process) makes this fail.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // closing releases the probe's own lock, if it got one
  return held;
}

bool InstanceLock::Create(const std::string& name) {
  Release();
  int fd = ::open(PathOf(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
  }
}

}  // namespace platform
