// The flow chart: one frame of its busiest page (page 3, every node of the 81 shown, tabs and close
// blended from their sheets) against a memcpy of the 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchUtil.h"
#include "game/screens/ScreenTestUtil.h"
#include "game/screens/flow/Flow.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"

namespace {

using benchutil::Bmp32;
using benchutil::Bytes;

// A node of 100 x 40 with rounded-off corners (see-through), so the sheets are blended.
uint32_t NodePixel(int x, int y, uint32_t colour) {
  const int cx = x % 100, cy = y % 40;
  const bool corner = (cx < 4 || cx >= 96) && (cy < 4 || cy >= 36);
  return corner ? 0 : colour;
}

struct FlowBench {
  FlowBench() {
    // Every variable of the rules, all 1: every node that can be shown is.
    std::set<std::string> names = {"flow_page", "flow_no"};
    for (int item = flow::kFirstItem; item <= flow::kLastItem; ++item)
      for (const std::string& name : flow::RuleVariables(item)) names.insert(name);
    std::string csv = "type,name,value,min,max\r\n";
    for (const std::string& name : names) csv += "INT," + name + ",1,0,100\r\n";
    // Tabs and close from the button sheet; page 3's 81 nodes on a 9 x 9 grid, every third from the line
    // sheet, the others from the icon sheet.
    std::string items = "flow,1\r\nname,value,x,y,w,h,sx0,sy0,sx1,sy1,sx2,sy2,sx3,sy3\r\n";
    for (int n = 1; n <= flow::kLastItem; ++n) {
      int value = 0, x = 0, y = 0, w = 0, h = 0;
      if (n <= flow::kCloseItem) {
        value = CFlow::kValueButtonSheet, x = 24 + 152 * (n - 1), y = 16, w = 100, h = 40;
      } else if (n >= 95 && n <= 175) {
        value = n % 3 == 0 ? CFlow::kValueLineSheet : 0;
        x = 16 + 112 * ((n - 95) % 9), y = 80 + 72 * ((n - 95) / 9), w = 100, h = 40;
      }
      items += "i," + std::to_string(value) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
               std::to_string(w) + "," + std::to_string(h) + ",0,0,100,0,200,0,0,0\r\n";
    }
    std::vector<ArchiveSource> pictures = {
        {CFlow::kIconSheet, Bmp32(300, 40, [](int x, int y) { return NodePixel(x, y, 0xFFF0F0E0u); })},
        {CFlow::kButtonSheet, Bmp32(300, 40, [](int x, int y) { return NodePixel(x, y, 0xFF3040A0u); })}};
    for (int page = 0; page < flow::kPages; ++page) {
      pictures.push_back({CFlow::kBackgrounds[page], Bmp32(1024, 768, [](int x, int y) {
                            return 0xFF000000u | uint32_t(y / 3) << 8 | uint32_t(x / 4);
                          })});
      pictures.push_back(
          {CFlow::kLineSheets[page], Bmp32(300, 40, [](int x, int y) { return NodePixel(x, y, 0xFFFFE0A0u); })});
    }
    const std::vector<ArchiveSource> data = {{"variable.csv", Bytes(csv)}}, scripts,
                                     system = {{CFlow::kDefinitionFile, screentest::Scrambled(items)}};
    ok = folder.Pack("dat.arc", data, keys::kDefaultArchiveKey);
    ok = folder.Pack("msg.arc", scripts, keys::kDefaultArchiveKey) && ok;
    ok = folder.Pack("sys.arc", system, keys::kDefaultSystemKey) && ok;
    ok = folder.Pack("system.arc", pictures, keys::kDefaultArchiveKey) && ok;
    ok = ok && folder.Open();
    vars.LoadDefinitions("variable.csv");
    vars.SetInt("flow_page", 4);
    vars.SetInt("flow_no", 3);
    game.SetVariables(&vars);
    host.frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
    host.transitions = nullptr;  // the screen shows at once
    flow.SetHost(&host);
    game.Start();
    ok = ok && flow.Open(game, {}, false) && flow.Page() == 3 && flow.Shown(175);
  }
  ~FlowBench() { CTask::Manager().RemoveAll(); }

  benchutil::GameFolder folder{"flow"};
  VariableStore vars;
  CGameMain game;
  screentest::FakeScreenHost host{game};
  CFlow flow;
  bool ok = false;
};

void BM_FlowFrame(benchmark::State& state) {
  FlowBench b;
  if (!b.ok) return state.SkipWithError("the flow chart's fixture could not be made");
  int nodes = 0;
  for (int item = 95; item <= 175; ++item) nodes += b.flow.Shown(item) ? 1 : 0;
  for (auto _ : state) {
    b.flow.Compose(b.host.frame);
    benchmark::ClobberMemory();
  }
  state.counters["nodes"] = nodes;
}

void BM_FlowFrameMemcpy(benchmark::State& state) {
  benchutil::FrameMemcpy(state);
}

}  // namespace

BENCHMARK(BM_FlowFrameMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowFrame)->Unit(benchmark::kMillisecond);
