// The text log: every page the player sees, as one line of UTF-8, for assistive and translation tools
// (text hookers do not work outside Windows).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class CTextLog {
 public:
  // "-" writes to standard output; any other name is a file, emptied first and then appended to.
  // False when the file cannot be written (nothing is logged then).
  [[nodiscard]] bool Open(const std::string& target);
  void Close() { m_mode = Mode::kOff; }
  bool IsOpen() const { return m_mode != Mode::kOff; }
  // One line; control characters are escaped, so a page can never write more than its line.
  void Write(std::string_view utf8Line);

 private:
  enum class Mode { kOff, kStandardOutput, kFile };
  Mode m_mode = Mode::kOff;
  std::filesystem::path m_path;
};
