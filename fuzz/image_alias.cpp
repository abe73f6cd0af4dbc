// Fuzz target: the image alias table 省略.csv, read and looked up by every key it holds.
#include <cstdint>
#include <string_view>

#include "resource/ImageAliasTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CImageAliasTable table;
  table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (table.Rows().size() > CImageAliasTable::kMaxRows) __builtin_trap();
  for (const ImageAlias& row : table.Rows()) {
    for (const std::string* text : {&row.alias, &row.picture, &row.part})
      if (text->size() >= CImageAliasTable::kTextSize) __builtin_trap();
    // The first row of a key answers for it.
    const ImageAlias* found = table.FindAlias(row.alias);
    if (!found || found->alias != row.alias || found > &row) __builtin_trap();
  }
  (void)table.FindAlias("");
  return 0;
}
