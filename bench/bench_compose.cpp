// Composition of a typical scene of image objects into the 1024 x 768 frame (an opaque background, three
// characters with alpha, one of them scaled and one fading), and the cached frame copy used while nothing
// moves, against a memcpy of the frame in the same run; the scene also in the plain variant and with the
// alpha scalers' per-pixel loop (what the scene cost before their row paths); and a background with 0 to 12
// characters, for the cost of each layer.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/ScalePaths.h"
#include "script/image/ImageObjects.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 4;

// Soft gradients: about what a painted background looks like to the blends.
void PaintBackground(CDirectDrawSurface& s) {
  s.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, 8888);
  uint8_t* p = s.Lock();
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* q = p + size_t(y) * size_t(s.GetPitch()) + size_t(x) * 4;
      q[0] = uint8_t(x / 4), q[1] = uint8_t(y / 3), q[2] = uint8_t((x + y) / 7), q[3] = 0;
    }
  s.Unlock();
  s.GetAlphaPlane().Fill(255);
}

// A standing figure: an opaque ellipse with a soft edge in a transparent 400 x 700 picture.
void PaintCharacter(CDirectDrawSurface& s, int tint) {
  const int w = 400, h = 700;
  s.Create(w, h, DDSCAPS_SYSTEMMEMORY, 8888);
  s.Fill(tint, 120, 255 - tint);
  CAlphaPlane& a = s.GetAlphaPlane();
  for (int y = 0; y < h; ++y) {
    uint8_t* row = a.Row(y);
    for (int x = 0; x < w; ++x) {
      double dx = (x - w / 2.0) / (w / 2.4), dy = (y - h / 2.0) / (h / 2.05);
      double d = dx * dx + dy * dy;
      row[x] = d < 0.9 ? 255 : d < 1.0 ? uint8_t((1.0 - d) * 2550) : 0;
    }
  }
}

// The typical scene; `plain` leaves out the scale and the fade, showing what the two scalers cost.
struct Scene {
  explicit Scene(bool plain = false) {
    images.Create(CImageObjects::kInitialCount);
    PaintBackground(images.Object(0)->surface->Picture());
    images.Object(0)->visible = 1;
    const int xs[3] = {56, 312, 568};
    for (int i = 1; i <= 3; ++i) {
      ImageObject& o = *images.Object(i);
      PaintCharacter(o.surface->Picture(), 60 * i);
      o.x = xs[i - 1];
      o.y = 68;
      o.visible = 1;
    }
    if (!plain) {
      images.Object(2)->surface->m_scale = 110;
      images.Object(2)->y = 0;
      images.Object(3)->fade.Start(0, 0, 255, 0, 1000000);
      images.Object(3)->alpha = 160;
    }
    frame.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, 8888);
    images.RecomposeCache();
  }
  CImageObjects images;
  CDirectDrawSurface frame;
};

Scene& TheScene(bool plain = false) {
  static Scene scene, plainScene(true);
  return plain ? plainScene : scene;
}

void BM_ComposeTypicalScene(benchmark::State& state) {
  Scene& scene = TheScene(state.range(0) != 0);
  // The variant the game would run (the setting and NVX_NO_SIMD), whatever benchmarks ran before.
  pixel::ConfigureSimd();
  for (auto _ : state) {
    scene.images.Compose(scene.frame);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_ComposeTypicalScene)->ArgName("unscaled_unfaded")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The typical scene with the variant flag off (plain) or with the scalers' per-pixel loop.
void ComposeOther(benchmark::State& state, bool perPixel) {
  Scene& scene = TheScene();
  const bool simd = pixel::SimdEnabled(), rows = pixel::ScaleRowPaths();
  pixel::SetSimdEnabled(perPixel);
  pixel::SetScaleRowPaths(!perPixel);
  for (auto _ : state) {
    scene.images.Compose(scene.frame);
    benchmark::ClobberMemory();
  }
  pixel::SetSimdEnabled(simd);
  pixel::SetScaleRowPaths(rows);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
void BM_ComposeTypicalScenePlain(benchmark::State& state) {
  ComposeOther(state, false);
}
void BM_ComposeTypicalScenePerPixelScalers(benchmark::State& state) {
  ComposeOther(state, true);
}
BENCHMARK(BM_ComposeTypicalScenePlain)->Name("BM_ComposeTypicalScene/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTypicalScenePerPixelScalers)
    ->Name("BM_ComposeTypicalScene/perpixel_scalers")
    ->Unit(benchmark::kMillisecond);

// The background and `count` characters drawn as they are (unscaled, unfaded: alpha blits), spread over
// the frame and overlapping, so that the cost of each further layer shows.
struct LayerScene {
  explicit LayerScene(int count) {
    images.Create(1 + count);
    PaintBackground(images.Object(0)->surface->Picture());
    images.Object(0)->visible = 1;
    for (int i = 1; i <= count; ++i) {
      ImageObject& o = *images.Object(i);
      PaintCharacter(o.surface->Picture(), 20 * i);
      o.x = -60 + ((i - 1) % 4) * 230 + ((i - 1) / 4) * 60;
      o.y = 68 - ((i - 1) / 4) * 30;
      o.visible = 1;
    }
    frame.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, 8888);
  }
  CImageObjects images;
  CDirectDrawSurface frame;
};

void BM_ComposeLayers(benchmark::State& state) {
  LayerScene scene(int(state.range(0)));
  pixel::ConfigureSimd();
  for (auto _ : state) {
    scene.images.Compose(scene.frame);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_ComposeLayers)
    ->ArgName("characters")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(12)
    ->Unit(benchmark::kMillisecond);

// Nothing moves: the frame is one copy of the cached composition (plus the frame's bookkeeping).
void BM_CachedFrameCopy(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.images.SetAnimating(false);
  for (auto _ : state) {
    scene.images.UpdateFrame(scene.frame);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_CachedFrameCopy)->Unit(benchmark::kMillisecond);

void BM_FrameMemcpy(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 1), to(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFrameBytes));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
