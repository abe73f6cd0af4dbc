// The animation pre-load list: pictures decoded once at start-up and shared by every animation that
// names them by key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDirectDrawSurface;

class CAnimePreloadList {
 public:
  static constexpr int kMaxRows = 1000;
  static constexpr size_t kMaxNameBytes = 31;

  CAnimePreloadList();
  ~CAnimePreloadList();
  CAnimePreloadList(const CAnimePreloadList&) = delete;
  CAnimePreloadList& operator=(const CAnimePreloadList&) = delete;

  // Reads the list from the data archive (descrambled first when its extension is "lib"), skipping
  // three header lines; each row is a picture file name and a lookup key. Every row's picture is
  // loaded into a surface of its own. 0 when the file cannot be loaded, else 1.
  int Load(const char* fileName);
  // The same from the file's bytes, already loaded (descrambled here when `fileName` ends in "lib").
  void LoadFromBytes(std::string_view fileName, std::vector<uint8_t>& bytes);
  // The row of `key` (ASCII case ignored), or -1.
  int FindKey(std::string_view key) const;
  // The surface of a row, or null when the index is out of range.
  CDirectDrawSurface* GetSurface(int index) const;
  int Count() const { return static_cast<int>(m_rows.size()); }
  // The picture file name of a row (empty out of range).
  std::string FileName(int index) const;
  // Releases every surface and empties the list.
  void Clear();

 private:
  struct Row {
    std::string fileName;
    std::string key;
    std::unique_ptr<CDirectDrawSurface> surface;
  };
  std::vector<Row> m_rows;
};
