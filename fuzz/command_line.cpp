// Fuzz target: nvx's command line. The input is the argument vector, its arguments separated by zero
// bytes; it is parsed and, when it parses, its values checked as the start-up does.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kMaxArguments = 256;
  std::vector<std::string> arguments{"nvx"};
  arguments.emplace_back();
  for (size_t i = 0; i < size && arguments.size() <= kMaxArguments; ++i) {
    if (data[i] == 0)
      arguments.emplace_back();
    else
      arguments.back() += static_cast<char>(data[i]);
  }
  if (size == 0) arguments.pop_back();
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);

  Settings settings;
  bool help = false;
  if (!ParseCommandLine(static_cast<int>(arguments.size()), argv.data(), settings, help)) return 0;
  // Every value set names the option it came from.
  for (const auto& [key, value] : settings.All())
    if (settings.Origin(key).rfind("--", 0) != 0) __builtin_trap();
  if (!CheckSettings(settings)) return 0;
  std::set<uint64_t> frames;
  if (auto list = settings.Get("dump_at"); list && !ParseFrameList(*list, frames)) __builtin_trap();
  for (uint64_t frame : frames)
    if (frame == 0 || frame > 2147483647u) __builtin_trap();
  return 0;
}
