// Crash-safe file replacement: every file the program writes goes through here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` to a temporary file beside `path` (".NAME.XXXXXX"), flushes and fsyncs it, renames it
// over `path` and fsyncs the folder. The old file is never deleted first: on any failure the temporary
// file is removed, `path` is left byte for byte as it was, false is returned and *error says why.
// Temporary files of the same target that a killed writer left behind (older than this write, and no
// longer held by a live writer) are removed on the way.
[[nodiscard]] bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes,
                                   std::string* error = nullptr);

enum class NewFileResult { kWritten, kTaken, kFailed };

// Writes `bytes` to `path` only when no file of that name exists: the name is claimed with an exclusive
// create (so two processes never get the same one), then filled through WriteFileAtomic. kTaken when
// the name exists already; kFailed (with *error, and the name released) when it cannot be written.
[[nodiscard]] NewFileResult WriteNewFile(const std::filesystem::path& path, std::string_view bytes,
                                         std::string* error = nullptr);

// Appends `bytes` to `path` (created when missing). Logs grow this way; false when it cannot.
bool AppendToFile(const std::filesystem::path& path, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace platform
