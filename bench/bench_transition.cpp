// One frame of every transition kind on 1024 x 768 pictures in 8888, SIMD and plain, against a memcpy
// of the frame and against the primitive the kind is built on (CrossFadeBlt, MaskBlend), in the same
// run; and the start-up cost of the effect tables. A frame is the average over whole transitions of
// 1000 ms (Water: 3000) played on a virtual clock at 33 ms a frame, the start and the last frame included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/EngineClock.h"
#include "core/Random.h"
#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/transition/Transitions.h"
#include "platform/Clock.h"

namespace {

constexpr int kW = 1024, kH = 768;

uint32_t g_state = 77;
uint8_t NextByte() {
  g_state = g_state * 1103515245u + 12345u;
  return uint8_t(g_state >> 16);
}

std::unique_ptr<CDirectDrawSurface> Picture(int w = kW, int h = kH) {
  auto s = std::make_unique<CDirectDrawSurface>();
  s->Create(w, h, DDSCAPS_SYSTEMMEMORY, 8888);
  uint8_t* p = s->Lock();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w * 4; ++x) p[size_t(y) * size_t(s->GetPitch()) + size_t(x)] = NextByte();
  s->Unlock();
  return s;
}

struct Env {
  CTaskManager tasks;
  CHookList hooks;
  platform::VirtualClock clock{1000};
  CRandom random{1};
  std::unique_ptr<CDirectDrawSurface> dst = Picture(), old = Picture(), neu = Picture();
  // A pattern of 16 frames of 32 x 32 whose opaque part grows frame by frame, with a soft edge.
  std::unique_ptr<CDirectDrawSurface> pattern = Picture(32 * 16, 32);
  CAlphaPlane mask;
  std::vector<uint8_t> maskBytes;
  CTransitions runner{&random};

  Env() {
    // A soft diagonal wipe, as the masks of a game look: every value from one corner to the other.
    mask.Create(kW, kH);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) mask.Row(y)[x] = uint8_t((x + y) * 255 / (kW + kH - 2));
    maskBytes.assign(mask.Data(), mask.Data() + size_t(kW) * kH);
    for (int f = 0; f < 16; ++f)
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
          const int d = std::max(std::abs(x - 16), std::abs(y - 16)), edge = 16 - f;
          pattern->GetAlphaPlane().Row(y)[f * 32 + x] = uint8_t(d < edge - 2 ? 0 : d > edge ? 255 : 128);
        }
    // Start-up work, measured on its own below.
    runner.Tables().BuildEffectTables(kW, kH);
    runner.Tables().BuildWaterTables(kW, kH);
  }
};

Env& E() {
  static Env env;
  return env;
}

// The process-wide switches of one benchmark, put back afterwards.
class Scope {
 public:
  explicit Scope(bool simd) : m_simd(pixel::SimdEnabled()) {
    pixel::SetSimdEnabled(simd);
    SetEngineClock(&E().clock);
    CTask::SetContext(&E().tasks, &E().hooks);
  }
  ~Scope() {
    CTask::SetContext(nullptr, nullptr);
    SetEngineClock(nullptr);
    pixel::SetSimdEnabled(m_simd);
  }

 private:
  bool m_simd;
};

TransitionRequest RequestFor(TransitionKind kind, int direction) {
  Env& e = E();
  TransitionRequest r;
  r.kind = kind;
  r.duration = 1000;
  r.target = {e.dst.get(), e.old.get(), e.neu.get()};
  r.mask = &e.mask;
  r.direction = direction;
  r.pattern = e.pattern.get();
  r.patternCount = 15;
  r.tileWidth = r.tileHeight = 32;
  return r;
}

// One iteration is one whole transition; the counter `frame` is the time of one of its frames.
void Frame(benchmark::State& state, TransitionKind kind, int direction, bool simd) {
  Scope scope(simd);
  Env& e = E();
  e.runner.Stop();
  const TransitionRequest request = RequestFor(kind, direction);
  int64_t frames = 0;
  for (auto _ : state) {
    if (e.runner.Start(request) != TransitionStart::kStarted) {
      state.SkipWithError("not started");
      break;
    }
    while (e.runner.IsRunning()) {
      e.clock.Advance(33);
      e.tasks.RunPass(0);
      ++frames;
    }
    benchmark::ClobberMemory();
  }
  e.tasks.RunPass(0);
  state.counters["frame"] =
      benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}

struct KindBench {
  const char* name;
  TransitionKind kind;
  int direction;
};
constexpr KindBench kKinds[] = {
    {"Cross", TransitionKind::kCross, -1},
    {"MaskCross", TransitionKind::kMaskCross, -1},
    {"MaskCrossR", TransitionKind::kMaskCrossReverse, -1},
    {"Waip", TransitionKind::kWaip, -1},
    {"Circle", TransitionKind::kCircle, -1},
    {"Blind", TransitionKind::kBlind, -1},
    {"Water", TransitionKind::kWater, -1},
    {"NoiseC", TransitionKind::kNoise, -1},
    {"ImageCross", TransitionKind::kImageCross, -1},
    {"ImageCross_left", TransitionKind::kImageCross, 0},
    {"ImageBlind", TransitionKind::kImageBlind, -1},
    {"Pattern", TransitionKind::kPattern, -1},
};

const bool g_registered = [] {
  for (const KindBench& k : kKinds) {
    for (bool simd : {true, false}) {
      const std::string name = std::string("Transition/") + k.name + (simd ? "/simd" : "/plain");
      benchmark::RegisterBenchmark(name.c_str(), [k, simd](benchmark::State& s) {
        Frame(s, k.kind, k.direction, simd);
      })->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

void BM_ReferenceMemcpy(benchmark::State& state) {
  Env& e = E();
  const size_t bytes = size_t(e.dst->GetPitch()) * kH;
  for (auto _ : state) {
    std::memcpy(e.dst->Lock(), e.neu->Lock(), bytes);
    benchmark::ClobberMemory();
  }
}

void CrossFade(benchmark::State& state, bool simd) {
  Scope scope(simd);
  Env& e = E();
  for (auto _ : state) {
    e.dst->CrossFadeBlt(e.old.get(), 0, 0, kW, kH, e.neu.get(), 0, 0, 100);
    benchmark::ClobberMemory();
  }
}
void BM_ReferenceCrossFadeSimd(benchmark::State& s) {
  CrossFade(s, true);
}
void BM_ReferenceCrossFadePlain(benchmark::State& s) {
  CrossFade(s, false);
}

void Mask(benchmark::State& state, bool simd) {
  Scope scope(simd);
  Env& e = E();
  for (auto _ : state) {
    e.dst->MaskBlend(e.old.get(), e.neu.get(), e.maskBytes.data());
    benchmark::ClobberMemory();
  }
}
void BM_ReferenceMaskBlendSimd(benchmark::State& s) {
  Mask(s, true);
}
void BM_ReferenceMaskBlendPlain(benchmark::State& s) {
  Mask(s, false);
}

void BM_BuildEffectTables(benchmark::State& state) {
  for (auto _ : state) {
    CEffectTables tables;
    tables.BuildEffectTables(kW, kH);
    benchmark::DoNotOptimize(tables.RadialTable());
  }
}

void BM_BuildWaterTables(benchmark::State& state) {
  for (auto _ : state) {
    CEffectTables tables;
    tables.BuildWaterTables(kW, kH);
    benchmark::DoNotOptimize(tables.RingTable());
  }
}

}  // namespace

BENCHMARK(BM_ReferenceMemcpy)->Name("Transition/reference/memcpy")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceCrossFadeSimd)->Name("Transition/reference/CrossFadeBlt/simd")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceCrossFadePlain)->Name("Transition/reference/CrossFadeBlt/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMaskBlendSimd)->Name("Transition/reference/MaskBlend/simd")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceMaskBlendPlain)->Name("Transition/reference/MaskBlend/plain")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildEffectTables)->Name("Transition/BuildEffectTables")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildWaterTables)->Name("Transition/BuildWaterTables")->Unit(benchmark::kMillisecond);
