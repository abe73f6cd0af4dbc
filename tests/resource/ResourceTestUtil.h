// Fixtures for the resource tests: raw archive bytes, archive files and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "resource/ArchiveWriter.h"

namespace restest {

using testsupport::TempDir;

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::string out;
  platform::ReadWholeFile(path, out);
  return out;
}

// UTF-8 literals as plain strings, for comparing with converted text.
inline std::string U8(std::u8string_view s) {
  return std::string(s.begin(), s.end());
}

inline std::vector<uint8_t> Bytes(std::string_view s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

inline void PutLe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// One index entry as a plain (unscrambled) 44-byte record.
struct RawEntry {
  std::string name;
  uint32_t size, stored, offset;
};

// Header plus plain index; the caller appends contents and scrambles as it likes.
inline std::string RawArchive(const std::vector<RawEntry>& entries, uint32_t flag) {
  std::string s(8 + 44 * entries.size(), '\0');
  PutLe32(s, 0, static_cast<uint32_t>(entries.size()));
  PutLe32(s, 4, flag);
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = 8 + 44 * i;
    std::memcpy(&s[at], entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 32));
    PutLe32(s, at + 32, entries[i].size);
    PutLe32(s, at + 36, entries[i].stored);
    PutLe32(s, at + 40, entries[i].offset);
  }
  return s;
}

inline std::string MakeArchive(const std::vector<ArchiveSource>& entries, bool compressed, std::string_view key) {
  std::string out, error;
  EXPECT_TRUE(BuildArchive(entries, compressed ? 1 : 0, key, out, &error)) << error;
  return out;
}

}  // namespace restest
