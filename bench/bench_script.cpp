// Script engine speed on a long story (10,000 pages of text and tags): tokenizing, the interpreter's step
// loop and the label table, each against a memchr scan of the same bytes in the same run; label lookups
// in scripts of many labels against hashing the names.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "core/Task.h"
#include "platform/Clock.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/ScriptSource.h"
#include "script/VariableStore.h"

namespace {

constexpr int kPages = 10000;

// A story as authors write it: a label every 50 pages, speaker lines, a few commands per page (those of
// the interpreter itself, so that no picture or sound is looked up).
const std::string& LongScript() {
  static const std::string script = [] {
    std::string line = sjis(u8"【主人公】\r\n「今日はいい天気だね。散歩にでも行こうか」\r\n");
    std::string out;
    for (int page = 0; page < kPages; ++page) {
      if (page % 50 == 0) out += "[page" + std::to_string(page) + "]\r\n// a new scene\r\n";
      out += "<Mov a, " + std::to_string(page) + ">\r\n<If page0, (a>=" + std::to_string(kPages) + "), |, a==-1>\r\n";
      out += line;
      out += "<KW>\r\n<WinClear>\r\n";
    }
    out += "<Inc a>\r\n";
    return out;
  }();
  return script;
}

// The reference: find every '<' with memchr, the least any tokenizer must do.
void BM_ScriptMemchrScan(benchmark::State& state) {
  const std::string& script = LongScript();
  for (auto _ : state) {
    size_t tags = 0;
    for (const char* p = script.data();
         (p = static_cast<const char*>(std::memchr(p, '<', script.data() + script.size() - p))) != nullptr; ++p)
      ++tags;
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ScriptMemchrScan);

void BM_ScriptNextToken(benchmark::State& state) {
  const std::string& script = LongScript();
  ScriptToken token;
  size_t tokens = 0;
  for (auto _ : state) {
    bool hasText = false;
    for (int32_t position = 0;;) {
      ScriptSource::NextToken(script, position, hasText, token);
      if (token.Empty()) break;
      hasText = !token.isTag || (hasText && token.View() != "<WinClear>");
      position = token.next;
      ++tokens;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
  state.counters["tokens/s"] = benchmark::Counter(double(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScriptNextToken);

void BM_ScriptLabelTable(benchmark::State& state) {
  const std::string& script = LongScript();
  for (auto _ : state) benchmark::DoNotOptimize(ScriptSource::BuildLabels(script));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ScriptLabelTable);

// A script of `count` labels, one a line, as a long story with a label per scene might grow.
std::string ManyLabels(int count) {
  std::string out;
  out.reserve(size_t(count) * 20);
  for (int i = 0; i < count; ++i) out += "[Scene" + std::to_string(i) + "]\r\n<KW>\r\n";
  return out;
}

// A Jump to the last label of the script (written in another letter case), and to one that is absent:
// the costliest lookups.
void BM_ScriptFindLabel(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  ScriptSource source;
  if (!source.LoadFromMemory("labels.txt", ManyLabels(count))) state.SkipWithError("the script does not load");
  const std::string last = "SCENE" + std::to_string(count - 1);
  int64_t found = 0;
  for (auto _ : state) {
    found += source.FindLabel(last) >= 0;
    found += source.FindLabel("nowhere") >= 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ScriptFindLabel)->Arg(100)->Arg(10000)->Arg(200000);

// Loading such a script whole (copy, label table, label index), against building its label table alone:
// the difference is the copy and the index.
void BM_ScriptLoadManyLabels(benchmark::State& state) {
  const std::string script = ManyLabels(static_cast<int>(state.range(0)));
  ScriptSource source;
  for (auto _ : state) benchmark::DoNotOptimize(source.LoadFromMemory("labels.txt", script));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ScriptLoadManyLabels)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ScriptLabelTableManyLabels(benchmark::State& state) {
  const std::string script = ManyLabels(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ScriptSource::BuildLabels(script));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
}
BENCHMARK(BM_ScriptLabelTableManyLabels)->Arg(200000)->Unit(benchmark::kMillisecond);

// The reference: hashing the two names, the least any lookup by hash must do.
void BM_ScriptFindLabelReferenceHash(benchmark::State& state) {
  const std::string last = "SCENE199999";
  const std::string absent = "nowhere";
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::hash<std::string_view>()(last));
    benchmark::DoNotOptimize(std::hash<std::string_view>()(absent));
  }
  state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ScriptFindLabelReferenceHash);

// The whole interpreter: dispatch, variables, page text, click waits answered at once; the step loop
// only, the script is loaded outside the timing.
void BM_ScriptStepLoop(benchmark::State& state) {
  CGameErrorLog log;
  log.Setup(1, nullptr, "");
  CGameErrorLog::SetCurrent(&log);
  CTaskManager tasks;
  CHookList hooks;
  CTask::SetContext(&tasks, &hooks);
  platform::VirtualClock clock;
  VariableStore vars;
  vars.LoadDefinitionsFromMemory("h\r\nINT,a,0,0,100000\r\n");
  SetEngineClock(&clock);
  CGameMain game;
  game.SetVariables(&vars);
  const std::string& script = LongScript();
  int64_t pages = 0;
  for (auto _ : state) {
    // Loading the script (a copy and the label table) is measured by BM_ScriptLabelTable, not here.
    state.PauseTiming();
    game.StartGameFromMemory("bench.txt", script);
    state.ResumeTiming();
    while (game.State().position < game.Script().Size()) {
      game.StepLoop();
      if (game.State().clickWait) {
        game.Advance();
        ++pages;
      }
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(script.size()));
  state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
  CTask::SetContext(nullptr, nullptr);
  CGameErrorLog::SetCurrent(nullptr);
  SetEngineClock(nullptr);
}
BENCHMARK(BM_ScriptStepLoop)->Unit(benchmark::kMillisecond);

}  // namespace
