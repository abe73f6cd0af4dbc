// The author's trace: every executed tag, text chunk and jump as one UTF-8 line "SCRIPT:LINE: ...".
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CScriptTrace {
 public:
  ~CScriptTrace() { Flush(); }

  // Starts a new, empty trace file; false when it cannot be written (the trace stays off).
  bool Open(const std::filesystem::path& path);
  void Close();
  bool IsOn() const { return m_on; }

  // The 1-based line of a byte offset in script. Lines are indexed once per script (by its bytes'
  // address and size), so the lookups of a trace cost a binary search.
  int LineOf(std::string_view script, int32_t offset);
  // Forgets the index (the resident script has been replaced).
  void Invalidate() { m_indexedData = nullptr; }

  void Tag(std::string_view scriptName, int line, std::string_view tag);
  void Text(std::string_view scriptName, int line, std::string_view text);
  void Jump(std::string_view fromScript, int fromLine, std::string_view toScript, int toLine);
  // Appends the lines gathered so far to the file (once a frame, and when the trace ends).
  void Flush();

  // Shift_JIS to UTF-8 on one line: backslash, line breaks, tabs and other control bytes become
  // C-style escapes; with quote, '"' too.
  static std::string Escape(std::string_view sjis, bool quote);
  // The line of offset by counting line feeds (no index).
  static int CountLine(std::string_view script, int32_t offset);

 private:
  void Line(std::string_view scriptName, int line, std::string_view body);

  bool m_on = false;
  std::filesystem::path m_path;
  std::string m_pending;
  const char* m_indexedData = nullptr;
  size_t m_indexedSize = 0;
  std::vector<int32_t> m_lineFeeds;
};
