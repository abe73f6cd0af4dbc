// One frame of an open countdown choice as the choice drawing makes it: the whole frame lightened halfway
// toward white, five rows of a button and a 1024 x 56 text strip (both alpha-blended), and the countdown
// frame of 512 x 96, in the 8888 format; against a memcpy of the 1024 x 768 frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/AlphaPlane.h"
#include "graphics/DirectDrawSurface.h"

namespace {

// A surface of the size with a pattern of colours and of alpha (a third clear, the rest at every level).
void Pattern(CDirectDrawSurface& surface, int width, int height) {
  surface.Create(width, height, DDSCAPS_SYSTEMMEMORY, 8888);
  uint8_t* p = surface.Lock();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* q = p + size_t(y) * size_t(surface.GetPitch()) + size_t(x) * 4;
      q[0] = uint8_t(x);
      q[1] = uint8_t(y);
      q[2] = uint8_t(x + y);
    }
  surface.Unlock();
  CAlphaPlane& alpha = surface.GetAlphaPlane();
  for (int y = 0; y < height; ++y) {
    uint8_t* row = alpha.Row(y);
    for (int x = 0; x < width; ++x) row[x] = uint8_t((x / 8 + y / 8) % 3 == 0 ? 0 : (x * 3 + y) % 256);
  }
}

void BM_ChoiceFrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> from(1024 * 768 * 4, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

void BM_CountdownChoiceFrame(benchmark::State& state) {
  CDirectDrawSurface frame, button, text, sheet;
  Pattern(frame, 1024, 768);
  Pattern(button, 944, 144);
  Pattern(text, 1024, 768);
  Pattern(sheet, 2560, 576);
  constexpr int kRows[] = {176, 232, 288, 344, 448};
  for (auto _ : state) {
    frame.ColorFade(128, 255, 255, 255);
    for (int y : kRows) {
      frame.BitBlt(40, y, 944, 48, &button, 0, y == 232 ? 48 : 0, 2);
      frame.BitBlt(0, y, 1024, 56, &text, 0, y, 2);
    }
    frame.BitBlt(256, 416, 512, 96, &sheet, 512 * 3, 96 * 2, 2);
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_ChoiceFrameMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountdownChoiceFrame)->Unit(benchmark::kMillisecond);

namespace {
// The two parts on their own: the fade of the whole frame, and the five rows.
void BM_ChoicePartFade(benchmark::State& state) {
  CDirectDrawSurface frame;
  Pattern(frame, 1024, 768);
  for (auto _ : state) {
    frame.ColorFade(128, 255, 255, 255);
    benchmark::ClobberMemory();
  }
}
void BM_ChoicePartRows(benchmark::State& state) {
  CDirectDrawSurface frame, button, text;
  Pattern(frame, 1024, 768);
  Pattern(button, 944, 144);
  Pattern(text, 1024, 768);
  for (auto _ : state) {
    for (int y : {176, 232, 288, 344, 448}) {
      frame.BitBlt(40, y, 944, 48, &button, 0, 0, 2);
      frame.BitBlt(0, y, 1024, 56, &text, 0, y, 2);
    }
    benchmark::ClobberMemory();
  }
}
}  // namespace
BENCHMARK(BM_ChoicePartFade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChoicePartRows)->Unit(benchmark::kMillisecond);
