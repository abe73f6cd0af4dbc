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

// Splits at '\' and '/', never at the trail byte of a two-byte character. False for an empty part.
bool SplitParts(std::string_view name, std::vector<std::string>& parts) {
  std::string part;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (platform::IsSjisLead(c) && i + 1 < name.size()) {
      part += c;
      part += name[++i];
    } else if (c == '\\' || c == '/') {
      if (part.empty()) return false;
      parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (part.empty()) return false;
  parts.push_back(std::move(part));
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
  std::vector<std::string> parts;
  if (!SplitParts(name, parts)) return {};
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
