// Cutting Shift_JIS text to a byte limit without splitting a two-byte character.
#pragma once

#include <string>
#include <string_view>

#include "platform/Sjis.h"

inline std::string CutSjis(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = 0;
  while (end < maxBytes) {
    size_t step = platform::IsSjisLead(text[end]) ? 2 : 1;
    if (end + step > maxBytes) break;
    end += step;
  }
  return std::string(text.substr(0, end));
}
