// Writes 32-bit XRGB pictures (blue in the low byte) as 8-bit RGB PNG files: dumped frames, screenshots.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// Encodes the picture; empty on failure.
std::string EncodePngXrgb(const uint8_t* pixels, int width, int height, int pitch);
// Encodes and writes through the crash-safe writer; false (with *error) on failure.
bool WritePngXrgb(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int pitch,
                  std::string* error = nullptr);

}  // namespace platform
