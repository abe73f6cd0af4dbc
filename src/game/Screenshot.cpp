// Screenshots.
#include "game/Screenshot.h"

#include <cstdio>
#include <system_error>
#include <vector>

#include "app/Draw.h"
#include "platform/PngWriter.h"

std::filesystem::path SaveScreenshot(CDraw& draw, const std::filesystem::path& writeDir, std::string* error) {
  namespace fs = std::filesystem;
  std::vector<uint8_t> xrgb;
  int width = 0, height = 0;
  if (!draw.CaptureLogical(xrgb, width, height)) {
    if (error) *error = "no picture to save";
    return {};
  }
  fs::path folder = writeDir / "screenshots";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) {
    if (error) *error = "cannot create " + folder.string();
    return {};
  }
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot%04d.png", n);
    fs::path path = folder / name;
    if (fs::exists(path, ec)) continue;
    if (!platform::WritePngXrgb(path, xrgb.data(), width, height, width * 4, error)) return {};
    return path;
  }
  if (error) *error = folder.string() + " is full";
  return {};
}
