// Operations on Shift_JIS file names and paths: extension and title, with '\', '/' and ':' as separators,
// and the parts of a path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The extension without the dot ("txt" for "sys\main.txt"); empty when the file name has none.
std::string GetExtension(std::string_view path);
// 1 when the extension equals `extension`, ignoring ASCII case.
int HasExtension(std::string_view path, std::string_view extension);
// The file name with its extension, without drive and folders.
std::string GetFileTitle(std::string_view path);
// True for a plain file name that stays inside the folder it is written to: not empty, not "." or "..",
// no separator, drive or control character (trail bytes of two-byte characters are not separators).
bool IsPlainFileName(std::string_view name);
// The parts of a path between the separators '\' and '/', empty ones kept: "" is one empty part and "\a\"
// is "", "a", "". Callers decide what an empty part means.
std::vector<std::string> SplitPath(std::string_view path);
// True when one of `chars` stands in `text` as a one-byte character (a trail byte never counts).
bool HasSjisChar(std::string_view text, std::string_view chars);
