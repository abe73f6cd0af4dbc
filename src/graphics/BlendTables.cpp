// Construction of the blend tables.
#include "graphics/BlendTables.h"

namespace pixel {

namespace {
// Fills both tables for every pair of bytes, rounding down: x = 200, y = 128 gives product 100 and
// remainder 100, together 200 again.
BlendTables MakeTables() {
  BlendTables t;
  for (uint32_t x = 0; x < 256; ++x) {
    for (uint32_t y = 0; y < 256; ++y) {
      t.product[x * 256 + y] = uint8_t(x * y / 255);
      t.remainder[x * 256 + y] = uint8_t(x - x * y / 255);
    }
  }
  return t;
}
}  // namespace

const BlendTables& Tables() {
  static const BlendTables tables = MakeTables();
  return tables;
}

}  // namespace pixel
