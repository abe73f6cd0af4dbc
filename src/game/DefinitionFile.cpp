// Reading, hit-testing and drawing the items of screen definition files.
#include "game/DefinitionFile.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/DirectDrawSurface.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"

namespace {
// The highest column read is 13, the source y of state 3 (7 + 2 * 3); column 0 is split off but
// never used.
constexpr int kFieldCount = 14;
}

void ParseDefinitionText(std::string_view text, std::span<ItemRecord> items, int limit, bool storeValue) {
  // Clamping to the span keeps both the zeroing and the loop inside the caller's array; a zero or
  // negative limit then touches nothing.
  limit = std::min<int>(limit, static_cast<int>(items.size()));
  if (limit > 0) std::memset(items.data(), 0, sizeof(ItemRecord) * static_cast<size_t>(limit));
  std::string line;
  // The header's field 1 is a number nobody reads; line 2 holds the column titles.
  size_t position = ReadLine(text, 0, line);
  if (position < text.size()) position += SkipLine(text, position);
  // A field left empty keeps the value the previous line had there.
  std::string fields[kFieldCount];
  // An item's number is its line's position, not column 0, so a blank line still uses up a number.
  for (int k = 1; k < limit && position < text.size(); ++k) {
    position += ReadLine(text, position, line);
    for (int f = 0; f < kFieldCount; ++f) GetField(line, fields[f], ",", f);
    int v[kFieldCount];
    for (int f = 0; f < kFieldCount; ++f) v[f] = ParseLeadingInt(fields[f]);
    ItemRecord& item = items[static_cast<size_t>(k)];
    for (int s = 0; s < 4; ++s) {
      // Position and size repeat in all states; only the source differs, so state 2 takes columns
      // 10 and 11.
      item.states[s] = {v[6 + 2 * s], v[7 + 2 * s], v[2], v[3], v[4], v[5]};
    }
    if (storeValue) item.value = v[1];
  }
}

int ReadDefinitionFile(std::string_view fileName, std::span<ItemRecord> items, int limit, bool storeValue) {
  limit = std::min<int>(limit, static_cast<int>(items.size()));
  // Zeroed here too, because a failed load returns before the parser does it.
  if (limit > 0) std::memset(items.data(), 0, sizeof(ItemRecord) * static_cast<size_t>(limit));
  FileBuffer data;
  if (!Files().LoadFile(fileName, kKindSystem, data)) return 1;
  if (HasExtension(fileName, "lib")) DescrambleBuffer(data.data(), data.size(), LibKeySetting());
  ParseDefinitionText(AsText(data), items, limit, storeValue);
  // The items hold only numbers, so nothing points into the buffer any more.
  Files().FreeFile(data);
  return 1;
}

int HitTest(MousePoint point, int x, int y, int width, int height) {
  // The 64-bit sums cannot overflow; x 10 with width 100 accepts 10 to 110.
  return int64_t{x} <= point.x && point.x <= int64_t{x} + width && int64_t{y} <= point.y &&
         point.y <= int64_t{y} + height;
}

int HitTest(MousePoint point, const ItemRecord& item) {
  const ItemRecord::State& s = item.states[0];
  return HitTest(point, s.x, s.y, s.width, s.height);
}

int DrawItem(CDirectDrawSurface& target, CDirectDrawSurface& partsSheet, const ItemRecord& item, int state) {
  // Guards the four-element array; nothing is drawn.
  if (state < 0 || state > 3) return 1;
  const ItemRecord::State& s = item.states[state];
  return target.BitBlt(s.x, s.y, s.width, s.height, &partsSheet, s.sourceX, s.sourceY, 2);
}
