// .lib scrambling: only the key's first byte takes part, since the key position restarts after every byte.
#include "resource/Descramble.h"

void DescrambleBuffer(uint8_t* bytes, size_t length, std::string_view key) {
  if (key.empty()) return;
  uint8_t k = static_cast<uint8_t>(key[0]);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] - k);
}

void ScrambleBuffer(uint8_t* bytes, size_t length, std::string_view key) {
  if (key.empty()) return;
  uint8_t k = static_cast<uint8_t>(key[0]);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(bytes[i] + k);
}
