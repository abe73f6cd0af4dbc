// The image alias table (省略.csv): short names the Image command shows as a picture with an optional part.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CFileSystem;

struct ImageAlias {
  std::string alias;    // up to 259 bytes
  std::string picture;  // picture file name
  std::string part;     // part picture file name, empty when none
  int x = 0;            // part offsets
  int y = 0;
};

class CImageAliasTable {
 public:
  static constexpr size_t kMaxRows = 300;
  static constexpr size_t kTextSize = 260;

  // "省略.csv" in Shift_JIS.
  static std::string DefaultFileName();

  // Reads the table from the data archive; 0 (with the table empty) when the file is not there.
  int Load(CFileSystem& files, std::string_view fileName);
  int Load(std::string_view fileName);
  // Reads the table from the file's text.
  void LoadFromText(std::string_view text);
  // Exact, case-sensitive match; null when absent.
  const ImageAlias* FindAlias(std::string_view alias) const;
  void Clear() { m_rows.clear(); }
  const std::vector<ImageAlias>& Rows() const { return m_rows; }

 private:
  std::vector<ImageAlias> m_rows;
};
