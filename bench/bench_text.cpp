// Message-window text: a full 400-cell page with ruby rendered into the window's text surface with the
// glyph cache cold and warm, and one frame of the windows drawn with the page fully shown, against a memcpy
// of the 1024 x 768 frame in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <span>

#include "BenchUtil.h"
#include "core/GameErrorLog.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"
#include "script/message/MessageDisplay.h"
#include "script/message/MessageRenderer.h"

namespace {

constexpr const char* kFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

// 400 cells: thirty characters a line, twenty of them with ruby.
void FullPage(const MessageRenderer& renderer, MessageWindowRecord& page) {
  const char8_t* kText =
      u8"夏の終わりの夕暮れ、丘の上から見下ろす町は静かに灯りをともし始めていた。遠くで鐘が鳴り、"
      u8"川沿いの道を自転車が走り抜けていく。彼女は手すりにもたれて、去年の約束を思い出していた。"
      u8"あの日も空はこんな色だった、と誰に聞かせるでもなく呟く。風が髪を揺らし、草の匂いを運ぶ。";
  std::string text = sjis(kText);
  const char8_t* kRuby[][2] = {{u8"黄昏", u8"たそがれ"},
                               {u8"灯火", u8"ともしび"},
                               {u8"約束", u8"やくそく"},
                               {u8"記憶", u8"きおく"},
                               {u8"茜色", u8"あかねいろ"}};
  size_t at = 0, ruby = 0;
  while (page.cellCount < MessageWindowRecord::kMaxCells) {
    if (page.cellCount >= page.rubyCount * 20 + 10 && page.rubyCount < MessageWindowRecord::kMaxRuby) {
      renderer.AppendRuby(page, sjis(kRuby[ruby % 5][0]), sjis(kRuby[ruby % 5][1]));
      ++ruby;
      continue;
    }
    renderer.AppendText(page, std::string_view(text).substr(at, 2));
    at = (at + 2) % text.size();
  }
}

struct TextBench {
  TextBench() {
    // The windows' pictures are not there: their lines in the game error log are not wanted here.
    log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&log);
    ok = std::filesystem::exists(kFont) && renderer.LoadFont(kFont);
    surface.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
    page.settings = InitialWindowSettings({255, 255, 255});
    page.settings.hidden = 0;
    page.settings.originX = 40;
    page.settings.originY = 20;
    renderer.ApplyWindowSettings(page.settings, 1024, 768);
    FullPage(renderer, page);
  }
  ~TextBench() { CGameErrorLog::SetCurrent(nullptr); }
  CGameErrorLog log;
  bool ok = false;
  MessageRenderer renderer;
  CDirectDrawSurface surface;
  MessageWindowRecord page;
};

void BM_TextPageCold(benchmark::State& state) {
  TextBench b;
  if (!b.ok) return state.SkipWithError("needs the IPAGothic font file");
  for (auto _ : state) {
    b.renderer.Glyphs().ClearCache();
    b.renderer.RenderPage(b.page, b.surface, false, true);
    benchmark::ClobberMemory();
  }
  state.counters["cells"] = b.page.cellCount;
  state.counters["ruby"] = b.page.rubyCount;
}

void BM_TextPageWarm(benchmark::State& state) {
  TextBench b;
  if (!b.ok) return state.SkipWithError("needs the IPAGothic font file");
  b.renderer.RenderPage(b.page, b.surface, false, true);
  for (auto _ : state) {
    b.renderer.RenderPage(b.page, b.surface, false, true);
    benchmark::ClobberMemory();
  }
}

void BM_DrawWindowsRevealed(benchmark::State& state) {
  TextBench b;
  if (!b.ok) return state.SkipWithError("needs the IPAGothic font file");
  CMessageDisplay display;
  display.StartGame(FrameLook{});
  // Window 0 at the bottom with a frame of the usual size, made as win.BMP would be.
  CDirectDrawSurface win;
  win.Create(1024, 240, DDSCAPS_SYSTEMMEMORY, 8888);
  win.Fill(255, 0, 255);
  win.GetAlphaPlane().Fill(93);
  MakeWindowFrame(win, display.Frame(0), FrameLook{});
  MessageWindowRecord windows[3];
  for (MessageWindowRecord& w : windows) w.settings = InitialWindowSettings({255, 255, 255});
  windows[0] = b.page;
  windows[0].windowY = 0;
  b.renderer.ApplyWindowSettings(windows[0].settings, 1024, 240);
  b.renderer.RenderPage(windows[0], display.TextSurface(0), false, true);
  MessageRenderer::RevealAll(windows[0]);
  CDirectDrawSurface frame;
  frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
  WindowsFrameState frameState;
  frameState.clickWait = true;
  for (auto _ : state) {
    display.DrawWindows(frame, std::span<MessageWindowRecord, 3>(windows), b.renderer, frameState);
    benchmark::ClobberMemory();
  }
}

void BM_TextFrameMemcpy(benchmark::State& state) {
  benchutil::FrameMemcpy(state);
}

}  // namespace

BENCHMARK(BM_TextFrameMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPageWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawWindowsRevealed)->Unit(benchmark::kMillisecond);
