// Fuzz target: variable.csv read from arbitrary bytes, then every variable looked up, set and dumped.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/VariableStore.h"

// Loads the input as variable definitions, then takes each integer and string by name through a
// get and a set before dumping them all.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VariableStore store;
  store.LoadDefinitionsFromMemory(std::string_view(reinterpret_cast<const char*>(data), size));
  for (size_t i = 0; i < store.Ints().size(); ++i) {
    std::string name(VariableStore::NameOf(store.Ints()[i].name));
    // Added as unsigned, 2147483647 wraps to -2147483648 instead of overflowing.
    store.SetInt(name, static_cast<int32_t>(static_cast<uint32_t>(store.GetInt(name)) + 1u));
  }
  for (size_t i = 0; i < store.Strings().size(); ++i) {
    std::string name(VariableStore::NameOf(store.Strings()[i].name));
    store.SetString(name, store.GetString(name) + store.GetString(name));
  }
  // No string reaches SIZE_MAX bytes, so this returns 0.
  return store.DumpText().size() == SIZE_MAX;
}
