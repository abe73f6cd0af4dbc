// The characters a line may not start with (closing marks, small marks) and may not end with (opening marks).
#pragma once

#include <string_view>

// `ch` is one Shift_JIS character (one or two bytes).
bool MayNotStartLine(std::string_view ch);
bool MayNotEndLine(std::string_view ch);
