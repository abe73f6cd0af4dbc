// The two line-breaking lists, held as Shift_JIS character codes.
#include "script/message/Kinsoku.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Sjis.h"

namespace {

// Tells whether a character is on one of two fixed lists, by binary search over sorted 16-bit
// codes. Each list is built on the first call of its function. The converted text is read in byte
// pairs, so a one-byte character in a list would shift every pair after it.
std::vector<uint16_t> Codes(std::u8string_view utf8) {
  std::string text = sjis(utf8);
  std::vector<uint16_t> codes;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    codes.push_back(uint16_t(uint8_t(text[i]) << 8 | uint8_t(text[i + 1])));
  std::sort(codes.begin(), codes.end());
  return codes;
}

bool InList(const std::vector<uint16_t>& list, std::string_view ch) {
  // One-byte characters are on neither list.
  if (ch.size() != 2) return false;
  uint16_t code = uint16_t(uint8_t(ch[0]) << 8 | uint8_t(ch[1]));
  return std::binary_search(list.begin(), list.end(), code);
}

}  // namespace

bool MayNotStartLine(std::string_view ch) {
  static const std::vector<uint16_t> kList = Codes(u8"°’”‰′″℃、。々〉》」』】〕゛゜ゝゞ・ヽヾ！％）？");
  return InList(kList, ch);
}

bool MayNotEndLine(std::string_view ch) {
  static const std::vector<uint16_t> kList = Codes(u8"‘“〈《「『【〔＄（［｛￡￥");
  return InList(kList, ch);
}
