// The text WinNumber appends for an integer: ASCII or full-width digits, with or without thousands commas.
#pragma once

#include <cstdint>
#include <string>

// Shift_JIS text of `value`: full-width digits "０".."９" and "－" when `fullWidth`, else ASCII; with
// `comma`, "，" (or ",") after every digit that is followed by a positive multiple of three digits.
std::string FormatWinNumber(int32_t value, bool fullWidth, bool comma);
