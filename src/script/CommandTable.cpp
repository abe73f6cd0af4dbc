// The command index and its case-insensitive lookup (a sorted table searched by binary search).
#include "script/CommandTable.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// CommandInfoOf indexes this array by the value of Command, so the rows must stand in the order of
// the enumeration. The assertion below compares only the counts and would not notice two rows
// swapped.
constexpr CommandInfo kCommands[] = {
#define NVX_COMMAND_INFO(id, name, family, code) {Command::k##id, name, CommandFamily::family, code},
    NVX_SCRIPT_COMMANDS(NVX_COMMAND_INFO)
#undef NVX_COMMAND_INFO
};
constexpr int kCount = static_cast<int>(std::size(kCommands));
static_assert(kCount == static_cast<int>(Command::kCount));

// Sizes the keys of the sorted table and the one FindCommand folds, so it must grow before a
// longer command name is added.
constexpr size_t kLongestName = 31;

// Folds ASCII letters only and does not depend on the locale, so names sort and match alike
// everywhere.
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct SortedEntry {
  char key[kLongestName + 1];
  size_t length;
  const CommandInfo* info;
};

// A name that begins another sorts before it: "win" and "winon" agree in 3 bytes, and the shorter
// comes first. Sorting and searching must both use this order.
int CompareKey(const char* a, size_t la, const char* b, size_t lb) {
  int c = std::memcmp(a, b, std::min(la, lb));
  if (c != 0) return c;
  return la < lb ? -1 : (la > lb ? 1 : 0);
}

const std::array<SortedEntry, kCount>& Sorted() {
  static const std::array<SortedEntry, kCount> table = [] {
    std::array<SortedEntry, kCount> t{};
    for (int i = 0; i < kCount; ++i) {
      t[i].length = kCommands[i].name.size();
      for (size_t k = 0; k < t[i].length; ++k) t[i].key[k] = Lower(kCommands[i].name[k]);
      t[i].info = &kCommands[i];
    }
    std::sort(t.begin(), t.end(), [](const SortedEntry& a, const SortedEntry& b) {
      return CompareKey(a.key, a.length, b.key, b.length) < 0;
    });
    return t;
  }();
  return table;
}

}  // namespace

// Halves the range [lo, hi) until the key is found or the range is empty. The folded key has no
// terminator, so its length goes along with it.
const CommandInfo* FindCommand(std::string_view name) {
  if (name.empty() || name.size() > kLongestName) return nullptr;
  char key[kLongestName];
  for (size_t i = 0; i < name.size(); ++i) {
    // Command names are ASCII: a name holding a two-byte character matches nothing, so folding its
    // trail byte cannot make a false match.
    if (static_cast<unsigned char>(name[i]) >= 0x80) return nullptr;
    key[i] = Lower(name[i]);
  }
  const auto& table = Sorted();
  size_t lo = 0, hi = table.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    int c = CompareKey(table[mid].key, table[mid].length, key, name.size());
    if (c == 0) return table[mid].info;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return nullptr;
}

// Does no range check: the command must be a real one, below Command::kCount.
const CommandInfo& CommandInfoOf(Command command) {
  return kCommands[static_cast<size_t>(command)];
}

int CommandCount() {
  return kCount;
}
