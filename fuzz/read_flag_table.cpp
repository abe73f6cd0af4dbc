// Fuzz target: BuildTable's count of pages and choices over arbitrary script bytes (the one-pass scan
// against the tokenizer), and SetPosition's binary search over them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/save/ReadFlagTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view script(reinterpret_cast<const char*>(data), size);
  ReadFlagTable table;
  table.AddScript("fuzz.txt", script);
  if (table.Entries().empty()) {
    std::vector<int32_t> pages, choices;
    ReadFlagTable::IndexScriptByTokens(script, pages, choices);
    if (!pages.empty() || !choices.empty()) __builtin_trap();
    return 0;
  }
  const ReadFlagEntry& entry = table.Entries()[0];
  // Ends ascend and lie inside the script (a tag ends at most one byte past it).
  for (const auto* ends : {&entry.pageEnds, &entry.choiceEnds}) {
    for (size_t i = 0; i < ends->size(); ++i) {
      if ((*ends)[i] < 1 || size_t((*ends)[i]) > size + 1) __builtin_trap();
      if (i > 0 && (*ends)[i] <= (*ends)[i - 1]) __builtin_trap();
    }
  }
  if (entry.pageFlags.size() != entry.pageEnds.size() || entry.choiceFlags.size() != entry.choiceEnds.size())
    __builtin_trap();
  // The one-pass scan finds the tags the tokenizer finds.
  std::vector<int32_t> pages, choices;
  ReadFlagTable::IndexScriptByTokens(script, pages, choices);
  if (pages != entry.pageEnds || choices != entry.choiceEnds) __builtin_trap();
  for (size_t step = 0; step <= size + 1; step += 1 + size / 64) {
    table.SetPosition("FUZZ.TXT", static_cast<int32_t>(step));
    if (table.PageCounter() < 0 || size_t(table.PageCounter()) > entry.pageEnds.size()) __builtin_trap();
    if (table.ChoiceCounter() < 0 || size_t(table.ChoiceCounter()) > entry.choiceEnds.size()) __builtin_trap();
    table.MarkPageRead();
    if (table.IsPageRead() != (size_t(table.PageCounter()) < entry.pageFlags.size() ? 1 : 0)) __builtin_trap();
  }
  return 0;
}
