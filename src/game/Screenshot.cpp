// Screenshots.
#include "game/Screenshot.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "app/Draw.h"
#include "platform/AtomicFile.h"
#include "platform/PngWriter.h"

// Turns the picture captured from the draw object into PNG bytes and stores them under the first
// free number in a folder. SaveScreenshot captures and encodes, then hands the bytes to
// WriteNextScreenshot, which does the numbering and writing. A step that fails ends the work with
// an empty path.
std::filesystem::path SaveScreenshot(CDraw& draw, const std::filesystem::path& writeDir, std::string* error) {
  std::vector<uint8_t> xrgb;
  int width = 0, height = 0;
  if (!draw.CaptureLogical(xrgb, width, height)) {
    if (error) *error = "no picture to save";
    return {};
  }
  std::string png = platform::EncodePngXrgb(xrgb.data(), width, height, width * 4);
  if (png.empty()) {
    if (error) *error = "cannot encode the picture";
    return {};
  }
  return WriteNextScreenshot(writeDir / "screenshots", png, error);
}

std::filesystem::path WriteNextScreenshot(const std::filesystem::path& folder, std::string_view png,
                                          std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // What counts is that the folder exists now, whether it was just made or was there before.
  if (!fs::is_directory(folder, ec)) {
    if (error) *error = "cannot create " + folder.string();
    return {};
  }
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot%04d.png", n);
    fs::path path = folder / name;
    switch (platform::WriteNewFile(path, png, error)) {
      case platform::NewFileResult::kWritten:
        return path;
      case platform::NewFileResult::kTaken:
        // Moves the for loop on, not the switch: with 0001 and 0002 taken, the third pass tries
        // screenshot0003.png.
        continue;
      case platform::NewFileResult::kFailed:
        // A failure other than a taken name ends the search, without trying further numbers.
        return {};
    }
  }
  if (error) *error = folder.string() + " is full";
  return {};
}
