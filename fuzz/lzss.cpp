// Fuzz target: DecodeLzss against a plain ring decoder, and the encoder's round trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resource/Lzss.h"

namespace {

// The textbook decoder: a zeroed ring written from 0xFEE, one byte at a time.
size_t RingDecode(const uint8_t* src, size_t length, uint8_t* out, size_t outputSize) {
  uint8_t ring[4096] = {};
  size_t r = 0xFEE, s = 0, o = 0;
  unsigned flags = 0;
  while (o < outputSize) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (s >= length) break;
      flags = src[s++] | 0xFF00;
    }
    if (flags & 1) {
      if (s >= length) break;
      ring[r] = out[o++] = src[s++];
      r = (r + 1) & 0xFFF;
    } else {
      if (length - s < 2) break;
      size_t p = src[s] | ((src[s + 1] & 0xF0) << 4);
      size_t n = (src[s + 1] & 0x0F) + 3;
      s += 2;
      for (size_t k = 0; k < n && o < outputSize; ++k) {
        ring[r] = out[o++] = ring[(p + k) & 0xFFF];
        r = (r + 1) & 0xFFF;
      }
    }
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The first two bytes choose the output size; the rest is the stream.
  size_t outputSize = (data[0] | (data[1] << 8)) * 4u;
  const uint8_t* stream = data + 2;
  size_t length = size - 2;

  // Exactly sized heap buffers, so that any write past the end is caught.
  std::vector<uint8_t> fast(outputSize), slow(outputSize);
  size_t a = DecodeLzss(stream, length, fast.data(), outputSize);
  size_t b = RingDecode(stream, length, slow.data(), outputSize);
  if (a != b || (a && std::memcmp(fast.data(), slow.data(), a) != 0)) std::abort();

  std::vector<uint8_t> packed = EncodeLzss(stream, length);
  std::vector<uint8_t> back(length);
  if (DecodeLzss(packed.data(), packed.size(), back.data(), length) != length) std::abort();
  if (length && std::memcmp(back.data(), stream, length) != 0) std::abort();
  return 0;
}
