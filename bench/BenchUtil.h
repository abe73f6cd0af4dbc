// What several benchmarks share: the reference they are measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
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

}  // namespace benchutil
