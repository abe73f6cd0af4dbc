// A private folder for the fuzz targets that read or write files: made once per process with mkdtemp
// (in /dev/shm when there is one), removed with its contents at exit. Targets write only in here and
// check that nothing else appears in it.
#pragma once

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace fuzzing {

class ScratchDir {
 public:
  ScratchDir() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / "nvx-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("nvx fuzz: mkdtemp");
      std::abort();
    }
    m_path = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& Path() const { return m_path; }
  std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  // Writes `bytes` to the file `name` of the folder; false when it cannot.
  bool Write(const std::string& name, const void* bytes, size_t size) const {
    std::FILE* f = std::fopen((m_path / name).c_str(), "wb");
    if (!f) return false;
    bool ok = size == 0 || std::fwrite(bytes, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
  }

  // Stops the run when the folder holds anything but `allowed` (a temporary file left behind, a file
  // written under a name from the input).
  void ExpectOnly(const std::set<std::string>& allowed) const {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_path, ec)) {
      if (allowed.count(entry.path().filename().string())) continue;
      std::fprintf(stderr, "nvx fuzz: unexpected file in the scratch folder: %s\n", entry.path().c_str());
      std::abort();
    }
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace fuzzing
