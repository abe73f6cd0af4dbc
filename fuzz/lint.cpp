// Fuzz target: nvx-lint's checks over arbitrary script bytes. The input is main.txt, and after a byte pair
// 00 01 other.txt, so jumps, calls and labels cross files; no archive is open, so every file is missing.
#include <cstdint>
#include <string>
#include <string_view>

#include "ScriptLint.h"
#include "resource/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find(std::string_view("\0\1", 2));
  std::string_view main = input.substr(0, split);
  static CFileSystem* files = [] {
    auto* f = new CFileSystem;
    f->SetBaseDirectory("/nonexistent-nvx-fuzz-data");  // no disk lookups in the fuzzer's folder
    return f;
  }();
  CScriptLint lint(*files);
  lint.AddScript("main.txt", main);
  if (split != std::string_view::npos) lint.AddScript("other.txt", input.substr(split + 2));
  size_t lines = 1;
  for (char c : input) lines += c == '\n';
  for (const LintProblem& problem : lint.Run({})) {
    if (problem.line < 0 || static_cast<size_t>(problem.line) > lines) __builtin_trap();
    if (problem.message.empty()) __builtin_trap();
    // The output is one line of text, whatever the script holds.
    for (const std::string& line : {FormatProblem(problem), FormatProblemJson(problem)})
      for (unsigned char c : line)
        if (c < 0x20) __builtin_trap();
  }
  return 0;
}
