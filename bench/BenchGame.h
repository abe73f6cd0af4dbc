// A game's data folder made for a benchmark: archives packed into a temporary folder and opened as the
// current file system, with a game error log of its own; both let go of and the folder removed at the end.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameErrorLog.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

namespace benchutil {

class GameFolder {
 public:
  // The folder is nvx-NAME-bench-PID in the temporary folder.
  explicit GameFolder(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / ("nvx-" + name + "-bench-" + std::to_string(getpid()))) {
    log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&log);
    std::filesystem::create_directories(dir);
  }
  ~GameFolder() {
    CFileSystem::SetCurrent(nullptr);
    CGameErrorLog::SetCurrent(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  bool Pack(const char* file, const std::vector<ArchiveSource>& entries, std::string_view key) {
    std::string bytes, error;
    if (!BuildArchive(entries, 0, key, bytes, &error)) return false;
    std::ofstream(dir / file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return true;
  }
  // The packed archives, with the default keys, as the current file system.
  bool Open() {
    files.SetBaseDirectory(dir);
    files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    if (!files.OpenArchives()) return false;
    CFileSystem::SetCurrent(&files);
    return true;
  }

  std::filesystem::path dir;
  CGameErrorLog log;
  CFileSystem files;
};

}  // namespace benchutil
