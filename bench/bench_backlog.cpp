// The backlog screen: one scroll step, the text layer of four full pages (1600 cells) drawn again with the
// glyph cache warm, and one frame of the open screen, against a memcpy of the 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "BenchUtil.h"
#include "core/GameErrorLog.h"
#include "game/screens/history/History.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/message/WindowFamily.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct BacklogBench {
  BacklogBench() {
    log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&log);
    CWindowFamily& windows = game.Get<CWindowFamily>();
    ok = std::filesystem::exists(kFont) && windows.LoadFont(kFont);
    frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
    // Full pages of 400 cells, five lines of thirty characters and more: what the four rows can show.
    const std::string text = sjis(u8"夏の終わりの夕暮れ、丘の上から見下ろす町は静かに灯りをともし始めていた。");
    for (int n = 0; n < 99; ++n) {
      MessageWindowRecord page;
      while (page.cellCount < MessageWindowRecord::kMaxCells && page.cellCount < 390)
        windows.Renderer().AppendText(page, text);
      windows.AddBacklogPage(page);
    }
    game.Start();
    history.SetTarget(&frame, nullptr);
    ok = ok && history.Open(game);
  }
  ~BacklogBench() {
    CTask::Manager().RemoveAll();
    CGameErrorLog::SetCurrent(nullptr);
  }
  CGameErrorLog log;
  bool ok = false;
  CGameMain game;
  CDirectDrawSurface frame;
  CHistory history;
};

void BM_BacklogScrollStep(benchmark::State& state) {
  BacklogBench b;
  if (!b.ok) return state.SkipWithError("needs the IPAGothic font file");
  b.history.ScrollTo(10);
  b.history.ScrollTo(11);  // the glyph cache warm
  int position = 10;
  for (auto _ : state) {
    b.history.ScrollTo(position);
    position = position == 10 ? 11 : 10;
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = 4 * b.game.Get<CWindowFamily>().Backlog().Entry(0).cellCount;
}

void BM_BacklogFrameMemcpy(benchmark::State& state) {
  benchutil::FrameMemcpy(state);
}

}  // namespace

BENCHMARK(BM_BacklogFrameMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BacklogScrollStep)->Unit(benchmark::kMillisecond);
