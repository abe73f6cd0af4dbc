// flock-based named locks. The file stays; only the lock on it matters.
#include "platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

namespace fs = std::filesystem;

std::string FileName(const std::string& name) {
  return "nvx-" + name + ".lock";
}

// $XDG_RUNTIME_DIR when set (it is this user's by definition), else the private folder in the temporary
// folder; `isPrivate` says the latter, whose owner and mode are checked.
fs::path LockFolder(bool& isPrivate) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  isPrivate = !(runtime && *runtime == '/');
  if (!isPrivate) return runtime;
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return temp / ("nvx-" + std::to_string(::geteuid()));
}

bool Fail(std::string* error, const fs::path& path, const std::string& why) {
  if (error) *error = path.string() + ": " + why;
  return false;
}

// Opens the lock folder, making the private one when `create`. A private folder must be a real folder
// (not a link) owned by this user; its mode is narrowed to 0700. -1 (with *error) otherwise.
int OpenFolder(bool create, std::string* error) {
  bool isPrivate = false;
  fs::path dir = LockFolder(isPrivate);
  if (isPrivate && create && ::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    Fail(error, dir, std::string("cannot create the folder (") + std::strerror(errno) + ")");
    return -1;
  }
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isPrivate ? O_NOFOLLOW : 0);
  int fd = ::open(dir.c_str(), flags);
  if (fd < 0) {
    Fail(error, dir,
         errno == ELOOP || errno == ENOTDIR ? "is not a folder (a link or a file is in its place)"
                                            : std::string("cannot open the folder (") + std::strerror(errno) + ")");
    return -1;
  }
  if (isPrivate) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid()) {
      ::close(fd);
      Fail(error, dir, "the folder belongs to another user");
      return -1;
    }
    if ((info.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
      ::close(fd);
      Fail(error, dir, std::string("the folder is open to other users (") + std::strerror(errno) + ")");
      return -1;
    }
  }
  return fd;
}

}  // namespace

std::string InstanceLock::PathOf(const std::string& name) {
  bool isPrivate = false;
  return (LockFolder(isPrivate) / FileName(name)).string();
}

bool InstanceLock::Exists(const std::string& name) {
  int dir = OpenFolder(false, nullptr);
  if (dir < 0) return false;
  int fd = ::openat(dir, FileName(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return false;
  // A lock held through another descriptor (even of this process) makes this fail.
  bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // closing releases the probe's own lock, if it got one
  return held;
}

InstanceLock::Result InstanceLock::Create(const std::string& name, std::string* error) {
  Release();
  int dir = OpenFolder(true, error);
  if (dir < 0) return Result::kCannotCreate;
  // No links: a link planted at the lock's name must not make us create or lock a file elsewhere.
  int fd = ::openat(dir, FileName(name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  int openError = errno;
  ::close(dir);
  if (fd < 0) {
    Fail(error, PathOf(name),
         openError == ELOOP ? "is a link" : std::string("cannot be created (") + std::strerror(openError) + ")");
    return Result::kCannotCreate;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int lockError = errno;
    ::close(fd);
    if (lockError == EWOULDBLOCK) return Result::kHeldElsewhere;
    Fail(error, PathOf(name), std::string("cannot be locked (") + std::strerror(lockError) + ")");
    return Result::kCannotCreate;
  }
  m_fd = fd;
  return Result::kTaken;
}

void InstanceLock::Release() {
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
  }
}

}  // namespace platform
