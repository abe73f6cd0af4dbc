// One frame of each weather effect (rain, snow, falling leaves) at the game's default count and at the
// maximum, drawn into a 1024 x 768 8888 frame, against a memcpy of that frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/Random.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/particles/ParticleEffects.h"

namespace {

constexpr int kW = 1024, kH = 768;
constexpr size_t kFrameBytes = size_t(kW) * kH * 4;
// Frames run before timing, so that the particles are spread as in a scene that has been raining a while.
constexpr int kWarmUpFrames = 120;

CDirectDrawSurface& Frame() {
  static CDirectDrawSurface frame;
  if (!frame.HasPixelMemory()) frame.Create(kW, kH, DDSCAPS_SYSTEMMEMORY, 8888);
  return frame;
}

// A picture with a soft pattern and, for the leaf sheets, colour-key pixels around each leaf.
void Paint(CDirectDrawSurface& s, int w, int h, bool keyed) {
  s.Create(w, h, DDSCAPS_SYSTEMMEMORY, 8888);
  uint8_t* p = s.Lock();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int fx = x % 80 - 40, fy = y - h / 2;
      const bool key = keyed && fx * fx + fy * fy * 2 > 900;
      const uint32_t v = key ? 0x00FF00u : 0x102030u + uint32_t((x * 3 + y * 5) & 0x3F) * 0x010101u;
      std::memcpy(p + size_t(y) * size_t(s.GetPitch()) + size_t(x) * 4, &v, 4);
    }
  }
  s.Unlock();
}

// The three effects set up as their commands set them up, with pictures made here.
CParticleEffects& Effects() {
  static std::unique_ptr<CParticleEffects> effects;
  if (!effects) {
    effects = std::make_unique<CParticleEffects>(&Frame());
    for (int i = 0; i < CEasySnow::kImageCount; ++i) Paint(effects->Snow().Image(i), 16, 16, false);
    for (int i = 0; i < CEasyLeaf::kImageCount; ++i) {
      const LeafLayout& sheet = CParticleEffects::kLeafSheets[i];
      Paint(effects->Leaf().Image(i), sheet.frameWidth * sheet.frameCount, sheet.frameHeight, true);
    }
  }
  return *effects;
}

void RunEffect(benchmark::State& state, ParticleKind kind) {
  CParticleEffects& effects = Effects();
  EngineRandom().Seed(1);
  effects.SetStrength(kind, int(state.range(0)));
  effects.Switch(kind, true, true);
  CEasyEffect& effect = effects.Effect(kind);
  for (int i = 0; i < kWarmUpFrames; ++i) effect.Update();
  for (auto _ : state) {
    effect.Update();
    benchmark::ClobberMemory();
  }
  effects.Switch(kind, false, false);
  state.counters["particles"] = double(effect.Count());
}

void BM_Rain(benchmark::State& state) {
  RunEffect(state, ParticleKind::kRain);
}
void BM_Snow(benchmark::State& state) {
  RunEffect(state, ParticleKind::kSnow);
}
void BM_Leaf(benchmark::State& state) {
  RunEffect(state, ParticleKind::kLeaf);
}

BENCHMARK(BM_Rain)->Name("Particles/rain")->Arg(100)->Arg(CEasyEffect::kMaxCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snow)->Name("Particles/snow")->Arg(1000)->Arg(CEasyEffect::kMaxCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Leaf)->Name("Particles/leaf")->Arg(300)->Arg(CEasyEffect::kMaxCount)->Unit(benchmark::kMicrosecond);

void BM_FrameCopy(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_FrameCopy)->Name("Particles/Reference/memcpy")->Unit(benchmark::kMicrosecond);

}  // namespace
