// Screenshots: the current frame as a PNG in the "screenshots" folder beside the saves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class CDraw;

// Writes the logical picture as the next free "screenshotNNNN.png" in writeDir/screenshots and returns
// its path; empty (with *error) on failure.
std::filesystem::path SaveScreenshot(CDraw& draw, const std::filesystem::path& writeDir, std::string* error = nullptr);

// Writes an encoded picture as the first free "screenshotNNNN.png" (0001 to 9999) in `folder`, created
// when missing. Each number is claimed with an exclusive create, so two copies of the program taking
// screenshots at once never write the same file. Empty (with *error) on failure.
std::filesystem::path WriteNextScreenshot(const std::filesystem::path& folder, std::string_view png,
                                          std::string* error = nullptr);
