// Fuzz target: PNG files through CDIB::LoadFromMemory.
#include <cstddef>
#include <cstdint>

#include "DibTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzDibLoad(data, size, 0);
}
