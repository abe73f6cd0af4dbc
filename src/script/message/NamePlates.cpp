// Reading "name.csv" and "name.bmp".
#include "script/message/NamePlates.h"

#include <algorithm>

#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"
#include "script/message/MessagePictures.h"

// Reads the table of name plates and their picture, and finds the part of the picture that belongs
// to a speaker. The two are loaded independently, but Find answers false until the picture has
// pixels, however many rows there are. Rows keep their rectangles as read; clipping waits until
// Find, where the picture's size is known.
void CNamePlates::Load() {
  Release();
  FileBuffer buffer;
  if (Files().LoadFile(kTableName, kKindData, buffer)) {
    LoadFromText(AsText(buffer));
    Files().FreeFile(buffer);
  }
  (void)LoadMessagePicture(kPictureName, m_picture);
}

void CNamePlates::LoadFromText(std::string_view text) {
  m_rows.clear();
  size_t position = SkipLine(text, 0);
  std::string line;
  // The limit counts stored rows, so blank lines do not use it up.
  while (position < text.size() && m_rows.size() < size_t(kMaxRows)) {
    position += ReadLine(text, position, line);
    if (line.empty()) continue;
    Row row;
    GetField(line, row.name, ",", 0);
    row.name = CutSjis(row.name, kMaxNameBytes);
    GetIntField(line, row.plate.x, ",", 4);
    GetIntField(line, row.plate.y, ",", 5);
    GetIntField(line, row.plate.width, ",", 6);
    GetIntField(line, row.plate.height, ",", 7);
    m_rows.push_back(std::move(row));
  }
}

void CNamePlates::Release() {
  m_rows.clear();
  m_picture.Release();
}

// The first row with the name decides, even if its rectangle turns out to be outside the picture.
// The plate is written only on success.
bool CNamePlates::Find(std::string_view speaker, Plate& plate) const {
  if (speaker.empty() || !m_picture.HasPixelMemory()) return false;
  for (const Row& row : m_rows) {
    if (!platform::SjisEqualNoCase(row.name, speaker)) continue;
    // The rectangle comes from data: only the part inside the picture is used.
    int64_t left = std::max<int64_t>(row.plate.x, 0), top = std::max<int64_t>(row.plate.y, 0);
    // Added in 64 bits, because x plus width from the table may not fit an int.
    int64_t right = std::min<int64_t>(int64_t(row.plate.x) + row.plate.width, m_picture.GetWidth());
    int64_t bottom = std::min<int64_t>(int64_t(row.plate.y) + row.plate.height, m_picture.GetHeight());
    if (right <= left || bottom <= top) return false;
    // With x -10 and width 100 on a wide enough picture, left is 0 and right 90: the plate is 90
    // wide and drawn 10 further right.
    plate = {
        int(left), int(top), int(right - left), int(bottom - top), int(left - row.plate.x), int(top - row.plate.y)};
    return true;
  }
  return false;
}
