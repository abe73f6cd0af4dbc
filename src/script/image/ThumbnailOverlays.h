// The thumbnail overlays of "highlight.csv": pictures drawn over a save thumbnail while certain image
// objects are shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CDirectDrawSurface;
class CImageObjects;

class CThumbnailOverlays {
 public:
  static constexpr size_t kMaxRows = 1024;
  static constexpr size_t kMaxNameBytes = 31;
  static constexpr const char* kFileName = "highlight.csv";

  // Reads the table from the data archive: header line skipped, then picture name and overlay name. 0 when
  // the file cannot be loaded (the table is then empty).
  int Load(std::string_view fileName = kFileName);
  int LoadFromText(std::string_view text);
  void Clear() { m_rows.clear(); }
  int Count() const { return static_cast<int>(m_rows.size()); }
  // The overlay named for a picture or animation-table file (ASCII case ignored), or null.
  const std::string* OverlayFor(std::string_view pictureFile) const;

  // For every object in table order whose file has an overlay: the overlay picture filled white, its alpha
  // taken from the grey levels of the same file, blended over the whole 1024 x 768 target.
  void DrawThumbnailOverlays(CDirectDrawSurface& target, CImageObjects& objects) const;

 private:
  struct Row {
    std::string picture;
    std::string overlay;
  };
  std::vector<Row> m_rows;
};
