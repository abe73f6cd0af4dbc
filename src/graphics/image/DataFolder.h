// Finding a picture named by the game's data in the data folder on disk.
#pragma once

#include <filesystem>
#include <string_view>

// The file `name` (Shift_JIS; '\' or '/' between folders) under `folder`, each part matched without
// regard to ASCII case as on the original platform, against names stored in UTF-8 or in Shift_JIS.
// Empty when there is no such regular file or the name would leave the folder (absolute, a drive,
// "..", control characters).
std::filesystem::path FindDataFile(const std::filesystem::path& folder, std::string_view name);
