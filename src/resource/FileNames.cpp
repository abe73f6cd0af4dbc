// File name operations that step over two-byte characters, so a trail byte 0x5C is never a backslash.
#include "resource/FileNames.h"

#include "platform/Sjis.h"

namespace {

// Offset of the first byte after the last separator.
size_t TitleStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size();) {
    char c = path[i];
    if (platform::IsSjisLead(c) && i + 1 < path.size()) {
      i += 2;
      continue;
    }
    ++i;
    if (c == '\\' || c == '/' || c == ':') start = i;
  }
  return start;
}

}  // namespace

std::string GetFileTitle(std::string_view path) {
  return std::string(path.substr(TitleStart(path)));
}

std::string GetExtension(std::string_view path) {
  std::string_view title = path.substr(TitleStart(path));
  // '.' (0x2E) is never a trail byte, so a plain search is safe here.
  size_t dot = title.rfind('.');
  if (dot == std::string_view::npos) return {};
  return std::string(title.substr(dot + 1));
}

int HasExtension(std::string_view path, std::string_view extension) {
  return platform::SjisEqualNoCase(GetExtension(path), extension) ? 1 : 0;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (size_t i = 0; i < name.size();) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (platform::IsSjisLead(c) && i + 1 < name.size()) {
      i += 2;
      continue;
    }
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    ++i;
  }
  return true;
}
