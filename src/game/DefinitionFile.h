// Screen definition files: the numbered items (buttons, sliders, slots, tabs) of a shell screen, each
// with its place on the screen and its four pictures on the screen's parts sheet.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "app/Mouse.h"

class CDirectDrawSurface;

// One item: 27 little words, kept as the screens keep them.
struct ItemRecord {
  struct State {
    int32_t sourceX, sourceY;     // on the parts sheet
    int32_t x, y, width, height;  // on the screen; the same in all four states
  };
  State states[4];  // 0 idle, 1 under the mouse or chosen, 2 pressed; 3 as a screen defines it
  int32_t value;    // the flow chart's number of the item
  int32_t work[2];  // the screen's own words while it runs
};
static_assert(sizeof(ItemRecord) == 108);

// Reads the named file from the system archive into `items` (index 0 never filled): every item is
// zeroed first, line 3 of the file is item 1, and items from `limit` on (or beyond the array) are
// ignored. A name ending in "lib" is descrambled first. storeValue keeps field 1 as the item's value
// (the flow chart). Returns 1, also when the file is missing (the items then stay zero).
int ReadDefinitionFile(std::string_view fileName, std::span<ItemRecord> items, int limit, bool storeValue = false);
// The same on a file's contents, already descrambled.
void ParseDefinitionText(std::string_view text, std::span<ItemRecord> items, int limit, bool storeValue = false);

// 1 when x <= point.x <= x + width and y <= point.y <= y + height (both edges included).
int HitTest(MousePoint point, int x, int y, int width, int height);
// The same on an item's rectangle.
int HitTest(MousePoint point, const ItemRecord& item);
// Alpha-blends the state's picture from the parts sheet to the item's place on the target.
int DrawItem(CDirectDrawSurface& target, CDirectDrawSurface& partsSheet, const ItemRecord& item, int state);
