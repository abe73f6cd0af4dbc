// Fuzz target: a whole script run headless by the game-main task for a bounded number of frames, with a
// decide every few frames so click waits move on. Jumps to other files find no archive and are logged.
#include <cstdint>
#include <string_view>

#include "ScratchDir.h"
#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/Task.h"
#include "platform/Clock.h"
#include "platform/OpenUrl.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/FileSystem.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"

namespace {

constexpr std::string_view kVariables =
    "type,name,value,min,max\r\n"
    "INT,a,0,-1000,1000\r\n"
    "INT,b,5,0,10\r\n"
    "INT,big,0,-2147483648,2147483647\r\n"
    "INT,g_scene_mode,0,0,10\r\n"
    "INT,g_scene_page,0,0,100\r\n"
    "INT,g_scene_no,0,0,100\r\n"
    // The sample game's, so that its scripts seed the fuzzer as they run.
    "INT,g_anime_skip,0,0,1\r\n"
    "INT,g_first,0,0,1\r\n"
    "INT,flow_page,1,1,5\r\n"
    "INT,flow_no,0,0,99\r\n"
    "INT,friendship,0,0,10\r\n"
    "INT,promise,0,0,1\r\n"
    "INT,visits,0,0,99\r\n"
    "INT,fade_frames,15,0,300\r\n"
    "STR,s,text\r\n"
    "STR,t,\r\n"
    "STR,place,place\r\n";

struct Quiet {
  Quiet() {
    log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&log);
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    // WebJump must never start a browser from the fuzzer.
    platform::SetUrlOpenerForTesting([](const std::string&) { return true; });
    // Pictures are looked up, and anything written goes, in a folder of the fuzzer's own.
    Files().SetBaseDirectory(scratch.Path());
    Files().SetWriteDirectory(scratch.Path());
  }
  fuzzing::ScratchDir scratch;
  CGameErrorLog log;
  platform::HeadlessBackend backend;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Quiet quiet;
  quiet.backend.shownBoxes.clear();
  CTaskManager tasks;
  CHookList hooks;
  CTask::SetContext(&tasks, &hooks);
  platform::VirtualClock clock(1000);
  SetEngineClock(&clock);
  CRandom random(7);
  VariableStore vars;
  vars.LoadDefinitionsFromMemory(kVariables);
  {
    CGameMain game;
    game.SetVariables(&vars);
    game.SetRandom(&random);
    game.SetTokenLimit(2000);
    game.Start(TaskPriority::kDefault);
    game.StartGameFromMemory("main.txt", std::string_view(reinterpret_cast<const char*>(data), size));
    for (int frame = 0; frame < 60; ++frame) {
      if (frame % 3 == 2) game.Decide(frame % 2);
      if (frame == 40) game.EditState().skipRequest = 1;
      tasks.BeginFrame();
      tasks.RunPass(0);
      tasks.RunPass(1);
      tasks.EndFrame();
      clock.Advance(400);
    }
    vars.DumpText();
    tasks.RemoveAll();
  }
  CTask::SetContext(nullptr, nullptr);
  SetEngineClock(nullptr);
  return 0;
}
