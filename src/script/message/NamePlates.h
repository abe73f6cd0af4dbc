// The speakers' name plates: rectangles of "name.bmp" listed by speaker in "name.csv".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/DirectDrawSurface.h"

class CNamePlates {
 public:
  static constexpr int kMaxRows = 100;
  static constexpr size_t kMaxNameBytes = 31;
  static constexpr const char* kTableName = "name.csv";
  static constexpr const char* kPictureName = "name.bmp";

  struct Plate {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // Where the clipped rectangle goes, from the plate's place on the screen.
    int offsetX = 0;
    int offsetY = 0;
  };

  // Reads the table (data archive) and the picture; each that is missing is reported and left out.
  void Load();
  // Header line skipped; field 0 the speaker (cut to 31 bytes), fields 4..7 the rectangle.
  void LoadFromText(std::string_view text);
  void Release();

  // The plate of a speaker, clipped to the picture; false when the speaker has none (not listed, no
  // picture, or a rectangle outside it).
  bool Find(std::string_view speaker, Plate& plate) const;
  CDirectDrawSurface& Picture() { return m_picture; }
  int Count() const { return int(m_rows.size()); }

 private:
  struct Row {
    std::string name;
    Plate plate;
  };
  std::vector<Row> m_rows;
  CDirectDrawSurface m_picture;
};
