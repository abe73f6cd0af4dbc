// LZSS with a 4096-byte dictionary: the decoder of compressed archive entries and the encoder that makes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzss {
inline constexpr size_t kRingSize = 4096;
inline constexpr size_t kRingStart = kRingSize - 18;  // first write position of the ring
inline constexpr size_t kMinMatch = 3;
inline constexpr size_t kMaxMatch = 18;
// The most output one stored byte can produce: 17 bytes (a flag byte and eight matches) give 144.
inline constexpr uint64_t MaxExpansion(uint64_t stored) {
  return stored * 144 / 17 + kMaxMatch;
}
}  // namespace lzss

// Decodes `source` into exactly `outputSize` bytes of `destination`, stopping as soon as the output is full.
// Returns the number of bytes written, which is less than `outputSize` only when the source ran out first.
// Never reads past `sourceLength` nor writes past `outputSize`. `consumed` (when given) receives the number
// of source bytes used.
size_t DecodeLzss(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t outputSize,
                  size_t* consumed = nullptr);

// Compresses `data` so that DecodeLzss gives it back. Greedy parsing with one step of lazy matching over
// hash chains; the same input always gives the same bytes.
std::vector<uint8_t> EncodeLzss(const uint8_t* data, size_t size);
