// The scrambling of .lib definition files: every byte shifted by the first byte of the key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Subtracts the key's first byte from every byte, in place. An empty key leaves the bytes as they are.
void DescrambleBuffer(uint8_t* bytes, size_t length, std::string_view key);
// The inverse: adds the key's first byte to every byte.
void ScrambleBuffer(uint8_t* bytes, size_t length, std::string_view key);
