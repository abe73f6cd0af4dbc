// Fixtures for the tool tests: a game folder built from archives of Shift_JIS files, and running the
// programs of the build.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"

namespace tooltest {

namespace fs = std::filesystem;

// UTF-8 text as the Shift_JIS the engine reads.
inline std::string S(std::u8string_view utf8) {
  return platform::Utf8ToSjis(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}
inline std::string S(std::string_view utf8) {
  return platform::Utf8ToSjis(utf8);
}

// UTF-8 literals as plain strings, for comparing with messages.
inline std::string U8(std::u8string_view s) {
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

// Lines joined with CR LF, a line end after the last one too.
inline std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// One archive of the game: file names and contents in Shift_JIS.
inline void WriteArchive(const fs::path& path, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<ArchiveSource> entries;
  for (const auto& [name, bytes] : files) entries.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  std::string key(path.filename() == "sys.arc" ? keys::kDefaultSystemKey : keys::kDefaultArchiveKey);
  std::string out, error;
  ASSERT_TRUE(BuildArchive(entries, 0, key, out, &error)) << error;
  ASSERT_TRUE(platform::WriteFileAtomic(path, out));
}

inline fs::path BuildDir() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) : fs::path();
}

inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

struct ToolRun {
  int status = -1;
  std::string out;
};

// Runs a program of the build (bin/NAME) with the arguments; standard error is dropped.
inline ToolRun RunTool(const std::string& name, const std::vector<std::string>& args) {
  std::string command = ShellQuote((BuildDir() / "bin" / name).string());
  for (const auto& a : args) command.append(" ").append(ShellQuote(a));
  command.append(" 2>/dev/null");
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline bool HaveTool(const std::string& name) {
  return !BuildDir().empty() && fs::exists(BuildDir() / "bin" / name);
}

}  // namespace tooltest
