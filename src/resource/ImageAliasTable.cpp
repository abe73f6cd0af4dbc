// Reading 省略.csv: a header line, then one alias a line until an empty line, the end, or 300 rows.
#include "resource/ImageAliasTable.h"

#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/Tokenizer.h"

// Turns the alias file into rows in file order and searches them from the top, so the first of
// several equal aliases wins. Loading replaces the whole table, which invalidates pointers
// FindAlias gave out before.
std::string CImageAliasTable::DefaultFileName() {
  return sjis(u8"省略.csv");
}

int CImageAliasTable::Load(std::string_view fileName) {
  return Load(Files(), fileName);
}

int CImageAliasTable::Load(CFileSystem& files, std::string_view fileName) {
  Clear();
  // Asked first because LoadFile would log an error, and this table may be absent.
  if (!files.FileExists(fileName, kKindData)) return 0;
  FileBuffer buffer;
  if (!files.LoadFile(fileName, kKindData, buffer)) return 0;
  LoadFromText(AsText(buffer));
  files.FreeFile(buffer);
  return 1;
}

void CImageAliasTable::LoadFromText(std::string_view text) {
  Clear();
  size_t position = SkipLine(text);
  std::string line;
  while (position < text.size() && m_rows.size() < kMaxRows) {
    position += ReadLine(text, position, line);
    if (line.empty()) break;
    ImageAlias row;
    GetField(line, row.alias, ",", 0, kTextSize);
    // Column 1 is not read: "a,note,b.png,c.png,10,20" gives alias a, picture b.png, part c.png
    // and offsets 10 and 20.
    GetField(line, row.picture, ",", 2, kTextSize);
    GetField(line, row.part, ",", 3, kTextSize);
    GetIntField(line, row.x, ",", 4);
    GetIntField(line, row.y, ",", 5);
    m_rows.push_back(std::move(row));
  }
}

const ImageAlias* CImageAliasTable::FindAlias(std::string_view alias) const {
  for (const ImageAlias& row : m_rows)
    if (row.alias == alias) return &row;
  return nullptr;
}
