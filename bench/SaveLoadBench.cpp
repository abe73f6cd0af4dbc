// The save and load screen: RenderPage of a page of ten full slots (thumbnails, titles, dates from the
// headers) against reading the same ten headers with plain file reads, and one frame of the save screen
// with the overwrite question open against a memcpy of the 1024 x 768 frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "BenchUtil.h"
#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/save/SaveFile.h"
#include "game/save/SaveFiles.h"
#include "game/screens/ScreenTestUtil.h"
#include "game/screens/dialog/YesNoManager.h"
#include "game/screens/saveload/SaveLoad.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"
#include "script/message/WindowFamily.h"

namespace {

using benchutil::Bmp32;
using benchutil::Bytes;

std::string Item(int x, int y, int w, int h, int sx, int sy, int stepX, int stepY) {
  std::string line =
      "i,0," + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  for (int s = 0; s < 4; ++s)
    line += "," + std::to_string(sx + stepX * (s % 3)) + "," + std::to_string(sy + stepY * (s % 3));
  return line + "\r\n";
}

// The sample's layout: the buttons at the top, the slots in two columns of five, their delete buttons,
// the page tabs at the bottom; the sheet's pictures where the screen takes them.
std::string Items() {
  std::string text = "saveload,1\r\ncolumns\r\n";
  for (int n = 1; n <= 6; ++n) text += Item(40 + 130 * (n - 1), 30, 120, 40, 464, 40 * (n - 1), 124, 0);
  for (int k = 0; k < 10; ++k) text += Item(42 + 488 * (k % 2), 100 + 116 * (k / 2), 456, 104, 0, 104, 0, 104);
  for (int k = 0; k < 10; ++k) text += Item(432 + 488 * (k % 2), 108 + 116 * (k / 2), 56, 26, 464, 240, 64, 0);
  for (int p = 0; p < 10; ++p) text += Item(224 + 58 * p, 704, 56, 36, 464 + 56 * p, 280, 0, 36);
  return text;
}

struct SaveLoadBench {
  SaveLoadBench() : saves(game) {
    std::filesystem::create_directories(folder.dir / "save");
    std::vector<uint8_t> lib = Bytes(Items());
    ScrambleBuffer(lib.data(), lib.size(), LibKeySetting());
    auto soft = [](uint32_t rgb, int alpha) {
      return [rgb, alpha](int x, int y) { return uint32_t((alpha + (x + y) % 40) & 255) << 24 | rgb; };
    };
    const std::vector<ArchiveSource> pictures = {{"save.BMP", Bmp32(1024, 768, soft(0x203060, 120))},
                                                 {"save_parts.BMP", Bmp32(1024, 768, soft(0xE0E0F0, 200))},
                                                 {"bg_a.BMP", Bmp32(1024, 768, soft(0x101020, 255))},
                                                 {"bg_b.BMP", Bmp32(1024, 768, soft(0x405060, 60))},
                                                 {"dlg_update.BMP", Bmp32(1024, 768, soft(0xF8F4E8, 180))},
                                                 {"dlg_parts.BMP", Bmp32(256, 120, soft(0x6070B0, 230))}};
    const std::string variables = "type,name,value,min,max\r\nINT,a,0,0,1\r\n";
    ok = folder.Pack("dat.arc", {{"variable.csv", Bytes(variables)}}, keys::kDefaultArchiveKey);
    ok = folder.Pack("msg.arc", {}, keys::kDefaultArchiveKey) && ok;
    ok = folder.Pack("sys.arc", {{CSaveLoad::kDefinitionFile, lib}}, keys::kDefaultSystemKey) && ok;
    ok = folder.Pack("system.arc", pictures, keys::kDefaultArchiveKey) && ok;
    ok = ok && folder.Open();
    vars.LoadDefinitions("variable.csv");
    game.SetVariables(&vars);
    ok = ok && game.Get<CWindowFamily>().Renderer().LoadFont("");
    // Ten full saves on page 0: a thumbnail, a date and a title longer than the slot, then a body.
    auto c = std::make_unique<SaveFileContents>();
    for (size_t i = 0; i < c->header.thumbnail.size(); ++i) c->header.thumbnail[i] = uint8_t(i * 7);
    c->header.date = SaveDate{0, 5, 9, 7, 2, 112};
    std::strcpy(c->header.sceneTitle, sjis(u8"第一話　丘の上で / 1: On the hill").c_str());
    std::strcpy(c->header.script, "main.txt");
    c->ints.resize(200);
    for (size_t i = 0; i < c->ints.size(); ++i) std::snprintf(c->ints[i].name, sizeof c->ints[i].name, "v%zu", i);
    const std::string bytes = SerializeSaveFile(*c);
    for (int k = 0; k < CSaveLoad::kSlots; ++k)
      std::ofstream(folder.dir / "save" / CSaveLoad::SlotFileName(0, k), std::ios::binary)
          .write(bytes.data(), std::streamsize(bytes.size()));
    saves.SetWriteDirectory(folder.dir);
    host.transitions = nullptr;  // the screen changes at once
    host.frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
    host.dialog.SetTarget(&host.frame);
    screen.SetHost(&host);
    screen.SetSaveFiles(&saves);
    game.Start();
    ok = ok && screen.Open(CSaveLoad::kSave, game);
    Frame();
    ok = ok && screen.State() == CSaveLoad::kRunning;
  }
  ~SaveLoadBench() {
    screen.SetEndCallback({});
    screen.SetOwner(nullptr);
    screen.End();
    host.dialog.End();
    CTask::Manager().RemoveAll();
  }
  static void Frame() {
    CTask::Manager().BeginFrame();
    CTask::Manager().RunPass(0);
    CTask::Manager().RunPass(1);
    CTask::Manager().EndFrame();
  }

  benchutil::GameFolder folder{"saveload"};
  VariableStore vars;
  CGameMain game;
  CSaveFiles saves;
  screentest::FakeScreenHost host{game};
  CSaveLoad screen;
  bool ok = false;
};

void BM_SaveLoadRenderPage(benchmark::State& state) {
  SaveLoadBench b;
  if (!b.ok) return state.SkipWithError("the save screen's fixture could not be made");
  for (auto _ : state) {
    b.screen.RenderPage(0);
    benchmark::ClobberMemory();
  }
  if (b.screen.SlotPicture(9).GetAlphaPlane().Row(10)[10] != 255) state.SkipWithError("slot 9 shows no save");
}

// The reference: the ten headers read with plain file reads, nothing drawn.
void BM_SaveLoadRenderPageReferenceReadHeaders(benchmark::State& state) {
  SaveLoadBench b;
  if (!b.ok) return state.SkipWithError("the save screen's fixture could not be made");
  std::vector<char> header(kSaveHeaderBytes);
  for (auto _ : state) {
    for (int k = 0; k < CSaveLoad::kSlots; ++k) {
      std::ifstream in(b.folder.dir / "save" / CSaveLoad::SlotFileName(0, k), std::ios::binary);
      in.read(header.data(), std::streamsize(header.size()));
      benchmark::DoNotOptimize(header.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSaveHeaderBytes) * CSaveLoad::kSlots);
}

// A whole frame of the tasks: the screen drawn, the question darkening it and drawn over it.
void BM_SaveLoadFrameWithDialog(benchmark::State& state) {
  SaveLoadBench b;
  if (!b.ok) return state.SkipWithError("the save screen's fixture could not be made");
  if (b.host.dialog.Open(CYesNoManager::kOverwrite) == 0) return state.SkipWithError("no question");
  for (int i = 0; i < 10; ++i) SaveLoadBench::Frame();
  if (b.host.dialog.DrawnOpacity() != 255) return state.SkipWithError("the question has not faded in");
  for (auto _ : state) {
    SaveLoadBench::Frame();
    benchmark::ClobberMemory();
  }
}

void BM_SaveLoadFrameReferenceMemcpy(benchmark::State& state) {
  benchutil::FrameMemcpy(state);
}

}  // namespace

BENCHMARK(BM_SaveLoadRenderPageReferenceReadHeaders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLoadRenderPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveLoadFrameReferenceMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLoadFrameWithDialog)->Unit(benchmark::kMillisecond);
