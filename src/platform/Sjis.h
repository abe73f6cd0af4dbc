// Shift_JIS (code page 932) helpers: the lead-byte rule and conversions to and from UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True for the first byte of a two-byte Shift_JIS character (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLead(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
inline bool IsSjisLead(char byte) {
  return IsSjisLead(static_cast<uint8_t>(byte));
}

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD, so the result is always valid UTF-8.
std::string SjisToUtf8(std::string_view sjis);

// UTF-8 to CP932. Characters CP932 cannot hold become '?'; *ok (when given) says whether all converted.
std::string Utf8ToSjis(std::string_view utf8, bool* ok = nullptr);

// CP932 bytes to code points (U+FFFD for bytes that do not decode).
std::u32string SjisToUtf32(std::string_view sjis);

// ASCII-only case folding, leaving both bytes of every two-byte character untouched.
std::string SjisLower(std::string_view sjis);
std::string SjisUpper(std::string_view sjis);

// Compares without regard to ASCII case; trail bytes are compared exactly.
bool SjisEqualNoCase(std::string_view a, std::string_view b);

// UTF-8 text made safe to print on a terminal: control characters (C0, DEL and the C1 range
// U+0080-U+009F) become \xNN or \u00NN, so text from data can neither drive the terminal with escape
// sequences nor forge lines of its own.
std::string EscapeForTerminal(std::string_view utf8);
// The same for Shift_JIS text (converted to UTF-8 first).
inline std::string SjisForTerminal(std::string_view sjis) {
  return EscapeForTerminal(SjisToUtf8(sjis));
}

}  // namespace platform

// The system's own texts are written in the sources as UTF-8 and used as Shift_JIS: sjis(u8"…").
// The conversion is done once per call site's literal and cached.
std::string sjis(std::string_view utf8);
inline std::string sjis(std::u8string_view utf8) {
  return sjis(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}
