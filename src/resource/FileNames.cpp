// File name operations that step over two-byte characters, so a trail byte 0x5C is never a backslash.
#include "resource/FileNames.h"

#include "platform/Sjis.h"

namespace {

// Bytes of the character at i: 2 for a lead byte with its trail byte, else 1.
size_t CharLength(std::string_view text, size_t i) {
  return platform::IsSjisLead(text[i]) && i + 1 < text.size() ? 2 : 1;
}

// Offset of the first byte after the last separator.
size_t TitleStart(std::string_view path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size();) {
    size_t n = CharLength(path, i);
    char c = path[i];
    i += n;
    if (n == 1 && (c == '\\' || c == '/' || c == ':')) start = i;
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
    size_t n = CharLength(name, i);
    uint8_t c = static_cast<uint8_t>(name[i]);
    if (n == 1 && (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')) return false;
    i += n;
  }
  return true;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < path.size();) {
    size_t n = CharLength(path, i);
    if (n == 1 && (path[i] == '\\' || path[i] == '/'))
      parts.emplace_back();
    else
      parts.back().append(path.substr(i, n));
    i += n;
  }
  return parts;
}

bool HasSjisChar(std::string_view text, std::string_view chars) {
  for (size_t i = 0; i < text.size();) {
    size_t n = CharLength(text, i);
    if (n == 1 && chars.find(text[i]) != std::string_view::npos) return true;
    i += n;
  }
  return false;
}
