// Fuzz target: the settings files, a --config file and the data folder's nvx.ini (the input holds both,
// split at its first zero byte; without one it is nvx.ini alone), read and checked as nvx's start-up does,
// then every value read back as the program reads it.
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "CommandLine.h"
#include "ScratchDir.h"
#include "core/Settings.h"
#include "platform/Sjis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::ScratchDir scratch;
  const char* text = reinterpret_cast<const char*>(data);
  const void* zero = size ? std::memchr(text, 0, size) : nullptr;
  const size_t configSize = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : 0;
  const size_t iniStart = zero ? configSize + 1 : 0;
  if (zero && !scratch.Write("config.ini", text, configSize)) return 0;
  if (!scratch.Write("nvx.ini", text + iniStart, size - iniStart)) return 0;

  Settings settings;
  // A value from the command line, which the files must not replace.
  settings.Set("frames", "30", "--frames");
  if (zero && !settings.LoadIni(scratch / "config.ini")) __builtin_trap();
  if (!settings.LoadIni(scratch / "nvx.ini")) __builtin_trap();
  if (settings.GetString("frames") != "30" || settings.Origin("frames") != "--frames") __builtin_trap();
  if (CheckSettings(settings)) {
    // What main reads once the values have passed.
    std::set<uint64_t> frames;
    if (auto list = settings.Get("dump_at"); list && !ParseFrameList(*list, frames)) __builtin_trap();
    if (auto title = settings.Get("title")) (void)platform::Utf8ToSjis(*title);
  }
  for (const auto& [key, value] : settings.All()) {
    (void)settings.GetInt(key);
    (void)settings.GetBool(key);
    (void)settings.Origin(key);
  }
  scratch.ExpectOnly({"config.ini", "nvx.ini"});
  return 0;
}
