// The tokenizer of CSV tables and .lib files: Shift_JIS lines and comma fields, never quoted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Working buffers of the readers: a line or a field is at most kTokenBufferSize - 1 bytes.
inline constexpr size_t kTokenBufferSize = 2048;

// Views a loaded file as text.
inline std::string_view AsText(const std::vector<uint8_t>& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// From `position`, collects characters into `out` (cleared; cut to outSize - 1 bytes without splitting a
// character) until one equals `stop1` or `stop2` (either may be null) or the data ends. A two-byte character
// is compared whole, so a trail byte never matches a one-byte stop. Returns the position after the stopping
// character (or the length of the data).
size_t ScanUntil(std::string_view data, size_t position, std::string& out, size_t outSize, const char* stop1,
                 const char* stop2);

// Reads one line from `position` into `out` and returns how far to advance: the line's length plus its
// line end (CR LF, LF or CR). At the end of the data without a line end it returns the length plus 2.
size_t ReadLine(std::string_view data, size_t position, std::string& out, size_t outSize = kTokenBufferSize);

// The number of bytes up to and including the first "\n" from `position` (the rest of the data when none).
size_t SkipLine(std::string_view data, size_t position = 0);

// The index-th field of `line` (0 = the text before the first separator); empty fields count. Returns 1 and
// sets `out` when the field has text; returns 0 and leaves `out` untouched when it is empty or missing.
int GetField(std::string_view line, std::string& out, std::string_view separator, int index,
             size_t outSize = kTokenBufferSize);

// GetField and then a decimal conversion by the C atoi rules (leading blanks, a sign, digits; clamped to the
// int range). Returns 0 with `value` untouched when the field is empty.
int GetIntField(std::string_view line, int& value, std::string_view separator, int index);

// The atoi conversion used by GetIntField.
int ParseLeadingInt(std::string_view text);
