// Movie fixtures shared by the movie and script tests: small generated MPEG-1 movies (made once per run),
// a key picture, and the disguised form of a movie, written into a movie folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MovieEncoder.h"

namespace movietest {

// One second of 160 x 120 at 30 frames per second with a tone.
inline const std::vector<uint8_t>& SmallMovie() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(moviegen::EncodeMovie({}, out, &error)) << error;
    return out;
  }();
  return bytes;
}

// The key picture the test movies are disguised with: the start of a small BMP.
inline std::vector<uint8_t> KeyPicture() {
  std::vector<uint8_t> key = {'B', 'M'};
  for (int i = 0; i < 118; ++i) key.push_back(uint8_t(i * 37 + 11));
  return key;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The files of a folder with their bytes, to show that nothing was written, renamed or created.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Snapshot(const std::filesystem::path& dir) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.is_regular_file())
      files.emplace_back(std::filesystem::relative(entry.path(), dir).string(), ReadBytes(entry.path()));
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace movietest
