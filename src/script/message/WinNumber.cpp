// WinNumber's digits.
#include "script/message/WinNumber.h"

#include "platform/Sjis.h"

// Builds the number from its sign and its magnitude's digits, left to right, adding commas on the
// way.
std::string FormatWinNumber(int32_t value, bool fullWidth, bool comma) {
  // Widened first, so that the most negative value has a magnitude.
  int64_t wide = value;
  uint64_t magnitude = wide < 0 ? uint64_t(-wide) : uint64_t(wide);
  std::string digits = std::to_string(magnitude);
  static const std::string kFullDigits = sjis(u8"０１２３４５６７８９");
  static const std::string kFullMinus = sjis(u8"－");
  static const std::string kFullComma = sjis(u8"，");
  std::string out;
  if (wide < 0) out += fullWidth ? kFullMinus : "-";
  for (size_t i = 0; i < digits.size(); ++i) {
    int d = digits[i] - '0';
    // A full-width digit is two bytes in Shift_JIS, so 7 is the pair at offset 14.
    if (fullWidth)
      out.append(kFullDigits, size_t(d) * 2, 2);
    else
      out += digits[i];
    size_t following = digits.size() - 1 - i;
    // In 1234567, six digits follow the 1 and three follow the 4, giving 1,234,567.
    if (comma && following > 0 && following % 3 == 0) out += fullWidth ? kFullComma : ",";
  }
  return out;
}
