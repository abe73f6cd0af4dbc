// Crash-safe file replacement: every file the program writes goes through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file beside `path`, flushes and fsyncs it, renames it over `path`
// and fsyncs the folder. The old file is never deleted first: on any failure the temporary file is
// removed, `path` is left byte for byte as it was, false is returned and *error says why.
bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

// Appends `bytes` to `path` (created when missing). Logs grow this way; false when it cannot.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace platform
