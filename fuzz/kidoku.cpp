// Fuzz target: kidoku.dat, the read-flag file, merged into a table built from two scripts; then the
// table followed as the step loop follows it and written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/save/ReadFlagTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReadFlagTable table;
  table.SetKeyByte(size > 0 ? data[0] : 0);
  table.AddScript("main.txt", "A<KW>B<KW><SltAdd a><SltAdd b>C<TW 5>");
  table.AddScript("side.txt", "<KW>");
  std::vector<ReadFlagEntry> stored;
  if (!table.Parse(bytes, stored)) return 0;
  // A sound file is bounded by its own size: it cannot announce more flags than it has bytes.
  size_t flags = 0;
  for (const ReadFlagEntry& entry : stored) flags += entry.pageFlags.size() + entry.choiceFlags.size();
  if (flags > size) __builtin_trap();
  table.Merge(std::move(stored));
  for (const char* script : {"main.txt", "SIDE.TXT", "gone.txt"}) {
    for (int32_t position : {0, 5, 11, 1000}) {
      table.SetPosition(script, position);
      table.IsPageRead();
      table.MarkPageRead();
      table.NextPage();
      table.IsChoiceChosen();
      table.MarkChoiceChosen(table.ChoiceCounter());
      table.NextChoice();
    }
  }
  std::vector<ReadFlagEntry> back;
  if (!table.Parse(table.Serialize(), back) || back.size() != table.Entries().size()) __builtin_trap();
  return 0;
}
