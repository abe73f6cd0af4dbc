// The event CG list: the event pictures whose first showing the game records, and the CG-seen flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CEventCgList {
 public:
  static constexpr int kMaxEntries = 2000;
  static constexpr size_t kSeenBytes = 251;
  static constexpr size_t kMaxNameBytes = 31;

  // "イベントＣＧリスト.csv" in Shift_JIS.
  static std::string DefaultFileName();

  // Reads the list from the data archive (descrambled when the name ends in "lib"): three header lines,
  // then one picture name per line in field 0, up to the first empty line or 2000 names. 0 when the file
  // cannot be loaded (the list is then empty). The seen flags are left as they are.
  int Load(std::string_view fileName);
  int LoadFromText(std::string_view text);
  void ClearList() { m_names.clear(); }

  // The index of a picture name (whole names, ASCII case ignored; entries are cut to 31 bytes), or -1.
  int LookupEventCg(std::string_view name) const;
  // Sets the seen flag of the picture when it is in the list.
  void MarkShown(std::string_view name);

  bool IsSeen(int index) const;
  void SetSeen(int index);
  void ClearSeen() { m_seen.fill(0); }
  // Bit i is bit i mod 8 of byte i div 8; the option file stores these bytes.
  std::array<uint8_t, kSeenBytes>& SeenBytes() { return m_seen; }
  const std::array<uint8_t, kSeenBytes>& SeenBytes() const { return m_seen; }

  int Count() const { return static_cast<int>(m_names.size()); }
  const std::string& Name(int index) const { return m_names[size_t(index)]; }

 private:
  std::vector<std::string> m_names;
  std::array<uint8_t, kSeenBytes> m_seen{};
};
