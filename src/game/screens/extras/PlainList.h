// The plain list files of the drama mode and the sound room: one file name per entry, in field 1 of each
// line after two header lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct PlainListEntry {
  std::string name;  // Shift_JIS, at most kMaxNameBytes bytes; may be empty
};

class CPlainList {
 public:
  // An entry's name is kept in 260 bytes with its terminator.
  static constexpr size_t kMaxNameBytes = 259;

  // Reads the list from the data archive; a missing file leaves it empty with a line in the game error
  // log naming the file (the loader's). False then.
  [[nodiscard]] bool Load(std::string_view fileName, int maxEntries);
  // The same on the file's text: line 1 is read (its field 1, a number, is not used), line 2 skipped,
  // and each further line is the next entry (at most maxEntries), named by its field 1.
  void LoadFromText(std::string_view text, int maxEntries);

  int Count() const { return static_cast<int>(m_entries.size()); }
  // An entry is in use when its line was read.
  bool InUse(int index) const { return index >= 0 && index < Count(); }
  // The entry's file name; empty for an entry not in use.
  const std::string& Name(int index) const;

 private:
  std::vector<PlainListEntry> m_entries;
};
