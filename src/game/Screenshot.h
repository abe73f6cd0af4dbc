// Screenshots: the current frame as a PNG in the "screenshots" folder beside the saves.
#pragma once

#include <filesystem>
#include <string>

class CDraw;

// Writes the logical picture as the next free "screenshotNNNN.png" in writeDir/screenshots and returns
// its path; empty (with *error) on failure.
std::filesystem::path SaveScreenshot(CDraw& draw, const std::filesystem::path& writeDir, std::string* error = nullptr);
