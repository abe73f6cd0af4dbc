// What several benchmarks share: the reference they are measured against in the same run, and the
// fixtures' files.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace benchutil {

// A memcpy of a whole 1024 x 768 frame of 32-bit pixels, with the bytes it moves.
inline void FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> from(1024 * 768 * 4, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}

// A 32-bit BMP from a pixel function returning 0xAARRGGBB.
template <class Pixel>
std::vector<uint8_t> Bmp32(int width, int height, Pixel pixel) {
  std::vector<uint8_t> out(54 + size_t(width) * size_t(height) * 4, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, uint32_t(width));
  put32(22, uint32_t(height));
  out[26] = 1;
  out[28] = 32;
  size_t at = 54;
  for (int y = height - 1; y >= 0; --y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      for (int shift : {0, 8, 16, 24}) out[at++] = uint8_t(p >> shift);
    }
  return out;
}

inline std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace benchutil
