// Case-insensitive lookup of data files on disk, confined to the data folder.
#include "graphics/image/DataFolder.h"

#include <string>
#include <system_error>
#include <vector>

#include "platform/Sjis.h"
#include "resource/FileNames.h"

namespace {

// UTF-8 bytes below 0x80 are always whole ASCII characters, so folding them byte by byte is exact.
bool Utf8EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::filesystem::path MatchEntry(const std::filesystem::path& dir, const std::string& sjisName) {
  const std::string utf8 = platform::SjisToUtf8(sjisName);
  std::error_code ec;
  if (std::filesystem::exists(dir / utf8, ec)) return dir / utf8;
  if (std::filesystem::exists(dir / sjisName, ec)) return dir / sjisName;
  // Several names may differ only in case: take the smallest so the choice does not depend on the
  // order the folder lists them in.
  std::filesystem::path best;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    std::string candidate = entry.path().filename().string();
    if (!Utf8EqualNoCase(candidate, utf8) && !platform::SjisEqualNoCase(candidate, sjisName)) continue;
    if (best.empty() || candidate < best.filename().string()) best = entry.path();
  }
  return best;
}

}  // namespace

std::filesystem::path FindDataFile(const std::filesystem::path& folder, std::string_view name) {
  // Every part must be a plain name: no empty part (leading, doubled or trailing separator), ".", "..",
  // drive or control character.
  const std::vector<std::string> parts = SplitPath(name);
  for (const std::string& part : parts)
    if (!IsPlainFileName(part)) return {};
  std::filesystem::path current = folder;
  for (const std::string& part : parts) {
    current = MatchEntry(current, part);
    if (current.empty()) return {};
  }
  std::error_code ec;
  return std::filesystem::is_regular_file(current, ec) ? current : std::filesystem::path{};
}
