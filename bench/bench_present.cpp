// Presenting a whole 1024 x 768 frame (the back buffer converted into the window's XRGB picture) in
// each pixel format, against a memcpy of the same frame in the same run.
#include <benchmark/benchmark.h>

#include "BenchUtil.h"
#include "app/NVXApp.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

class BenchApp : public CNVXApp {
 public:
  using CNVXApp::CNVXApp;
  bool MainLoop() override {
    body(*this);
    return true;
  }
  std::function<void(BenchApp&)> body;
};

void Present(benchmark::State& state, int formatCode, int sizeMode, int filter) {
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  backend.display.formatCode = formatCode;
  platform::VirtualClock clock;
  BenchApp app(backend, clock);
  app.body = [&](BenchApp& app) {
    CDraw& draw = app.Draw();
    draw.BackBuffer().FillRect(0, 0, 1024, 768, 200, 100, 50);
    app.SetDisplayMode(0, 0, sizeMode, filter, 0);
    for (auto _ : state) {
      draw.BackBuffer().AddDirtyRect(0, 0, 1024, 768);
      draw.Present();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024 * 768 * 4);
  };
  if (!app.Init(AppInitParams{})) state.SkipWithError("no window");
}

void BM_PresentMemcpyReference(benchmark::State& state) {
  benchutil::FrameMemcpy(state);
}

}  // namespace

BENCHMARK(BM_PresentMemcpyReference);
BENCHMARK_CAPTURE(Present, Window8888, 8888, 0, 0);
BENCHMARK_CAPTURE(Present, Window888, 888, 0, 0);
BENCHMARK_CAPTURE(Present, Window565, 565, 0, 0);
BENCHMARK_CAPTURE(Present, Window555, 555, 0, 0);
BENCHMARK_CAPTURE(Present, WindowDib, 0, 0, 0);
BENCHMARK_CAPTURE(Present, Filtered800x600_8888, 8888, 2, 1);
