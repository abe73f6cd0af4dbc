// LZSS decoding straight into the output buffer.
//
// Every byte the decoder writes also lands in the ring at (kRingStart + output index) mod 4096, so a ring
// position names an earlier output byte at a distance of 1 to 4096. Matches are therefore copied from the
// output itself; positions that were never written still hold the ring's initial zeros.
#include "resource/Lzss.h"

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
  } else {
    // A short period (a run of 24-bit pixels has 3): the first 8 bytes one by one, then 8-byte copies from a
    // whole number of periods back, at least 8 bytes away.
    for (size_t k = 0; k < 8; ++k) d[k] = s[k];
    if (length > 8) {
      size_t wide = distance * ((8 + distance - 1) / distance);
      std::memcpy(d + 8, d + 8 - wide, 8);
      if (length > 16) std::memcpy(d + 16, d + 16 - wide, 8);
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
