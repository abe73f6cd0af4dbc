// The icon table of WinEmo: icon names and their pictures, from "iconlist.csv".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/DirectDrawSurface.h"

class CIconTable {
 public:
  static constexpr int kMaxIcons = 100;
  static constexpr const char* kFileName = "iconlist.csv";

  // Reads the table from the data archive; false (the load logged it) when the file is missing, and the
  // table is then empty.
  bool Load();
  // Header line skipped; field 1 the icon name, field 2 the picture file; at most 100 rows.
  void LoadFromText(std::string_view text);
  void Clear();

  // The icon's number, or -1 when the name is not in the table.
  int Find(std::string_view name) const;
  int Count() const { return int(m_entries.size()); }
  const std::string& Name(int icon) const;
  // The icon's picture, read on first use; null for a number out of range or a picture that cannot be
  // read (reported once).
  CDirectDrawSurface* Picture(int icon);

 private:
  struct Entry {
    std::string name;
    std::string file;
    std::unique_ptr<CDirectDrawSurface> picture;
    bool tried = false;
  };
  std::vector<Entry> m_entries;
};
