// The command line of nvx and the checks of its settings: every option, number and switch is checked
// before the game starts, so a mistyped value stops the run instead of being replaced by a default.
#pragma once

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>

#include "core/Settings.h"

void PrintUsage(FILE* out);
// Parses the command line into `settings`; false (after a message on standard error) on a bad option.
[[nodiscard]] bool ParseCommandLine(int argc, char** argv, Settings& settings, bool& help);
// Checks every number and switch in `settings`; false after a message naming the option or file line.
[[nodiscard]] bool CheckSettings(const Settings& settings);
// "1,5,30" -> {1, 5, 30} (each 1 to the largest frame number); false on anything else.
[[nodiscard]] bool ParseFrameList(const std::string& text, std::set<uint64_t>& frames);
// A name that stays one folder below its parent: not empty, no separators, not "." or "..".
bool IsPlainName(const std::string& name);
