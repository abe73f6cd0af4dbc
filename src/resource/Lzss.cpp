// LZSS decoding straight into the output buffer.
//
// Every byte the decoder writes also lands in the ring at (kRingStart + output index) mod 4096, so a ring
// position names an earlier output byte at a distance of 1 to 4096. Matches are therefore copied from the
// output itself; positions that were never written still hold the ring's initial zeros.
#include "resource/Lzss.h"

#include <bit>
#include <cstring>

namespace {

inline size_t MatchDistance(size_t outputIndex, unsigned ringPos) {
  return ((lzss::kRingStart + outputIndex - ringPos - 1) & (lzss::kRingSize - 1)) + 1;
}

// Copies a match that reaches back before the first output byte: the missing bytes are zeros.
inline void CopyFromStart(uint8_t* out, size_t o, size_t distance, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    size_t at = o + k;
    out[at] = at >= distance ? out[at - distance] : 0;
  }
}

// The `period` low bytes of `base` repeated over all 8 bytes (period 2 to 7).
inline uint64_t Replicate(uint64_t base, size_t period) {
  base |= base << (8 * period);
  if (period < 4) base |= base << (16 * period);
  return base;
}

// The period's bytes starting at `phase` instead of 0.
inline uint64_t Rotate(uint64_t base, size_t period, size_t phase) {
  if (phase == 0) return base;
  return ((base >> (8 * phase)) | (base << (8 * (period - phase)))) & ((uint64_t{1} << (8 * period)) - 1);
}

// Copies a match with room to spare behind it: up to 24 bytes may be written past `length`.
inline void CopyMatchFast(uint8_t* out, size_t o, size_t distance, size_t length) {
  uint8_t* d = out + o;
  const uint8_t* s = d - distance;
  if (distance >= 16) {
    std::memcpy(d, s, 16);
    if (length > 16) std::memcpy(d + 16, s + 16, 2);
  } else if (distance >= 8) {
    std::memcpy(d, s, 8);
    std::memcpy(d + 8, s + 8, 8);
    if (length > 16) std::memcpy(d + 16, s + 16, 8);
  } else if (distance == 1) {
    std::memset(d, *s, length);
  } else if constexpr (std::endian::native != std::endian::little) {
    for (size_t k = 0; k < length; ++k) d[k] = s[k];
  } else {
    // A short period (a run of 24-bit pixels repeats every 3 bytes): the pattern is built in a register and
    // stored 8 bytes at a time, never read back from bytes just written.
    uint64_t base;
    std::memcpy(&base, s, 8);
    base &= (uint64_t{1} << (8 * distance)) - 1;
    uint64_t chunk = Replicate(base, distance);
    std::memcpy(d, &chunk, 8);
    if (length > 8) {
      chunk = Replicate(Rotate(base, distance, 8 % distance), distance);
      std::memcpy(d + 8, &chunk, 8);
      if (length > 16) {
        chunk = Replicate(Rotate(base, distance, 16 % distance), distance);
        std::memcpy(d + 16, &chunk, 8);
      }
    }
  }
}

}  // namespace

size_t DecodeLzss(const uint8_t* source, size_t sourceLength, uint8_t* destination, size_t outputSize,
                  size_t* consumed) {
  // A whole flag group takes at most 17 source bytes and writes at most 8 * 18 = 144 bytes; the fast loop
  // also wants the spill-over room of CopyMatchFast.
  constexpr size_t kGroupSource = 17;
  constexpr size_t kGroupOutput = 8 * lzss::kMaxMatch + 8;
  size_t s = 0;
  size_t o = 0;
  while (o < outputSize) {
    if (sourceLength - s >= kGroupSource && outputSize - o >= kGroupOutput) {
      unsigned flags = source[s++];
      if (flags == 0xFF) {
        std::memcpy(destination + o, source + s, 8);
        s += 8;
        o += 8;
        continue;
      }
      for (int t = 0; t < 8; ++t, flags >>= 1) {
        if (flags & 1) {
          destination[o++] = source[s++];
        } else {
          unsigned b0 = source[s];
          unsigned b1 = source[s + 1];
          s += 2;
          size_t length = (b1 & 0x0F) + lzss::kMinMatch;
          size_t distance = MatchDistance(o, b0 | ((b1 & 0xF0) << 4));
          if (distance > o)
            CopyFromStart(destination, o, distance, length);
          else
            CopyMatchFast(destination, o, distance, length);
          o += length;
        }
      }
      continue;
    }
    // Near either end: one group token by token, every step checked.
    if (s >= sourceLength) break;
    unsigned flags = source[s++];
    for (int t = 0; t < 8 && o < outputSize; ++t, flags >>= 1) {
      if (flags & 1) {
        if (s >= sourceLength) goto done;
        destination[o++] = source[s++];
      } else {
        if (sourceLength - s < 2) goto done;
        unsigned b0 = source[s];
        unsigned b1 = source[s + 1];
        s += 2;
        size_t length = (b1 & 0x0F) + lzss::kMinMatch;
        if (length > outputSize - o) length = outputSize - o;
        CopyFromStart(destination, o, MatchDistance(o, b0 | ((b1 & 0xF0) << 4)), length);
        o += length;
      }
    }
  }
done:
  if (consumed) *consumed = s;
  return o;
}
