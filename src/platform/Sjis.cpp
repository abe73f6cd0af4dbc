// Conversions between CP932 and Unicode through the C library's iconv.
#include "platform/Sjis.h"

#include <iconv.h>

#include <cerrno>
#include <map>
#include <mutex>

namespace platform {
namespace {

// Converts with one iconv descriptor; on an undecodable sequence, emits `replacement`
// and skips `skipBytes` of input (one byte or, for a two-byte lead, two).
std::string Convert(const char* to, const char* from, std::string_view input, std::string_view replacement,
                    bool sjisInput, bool* ok) {
  if (ok) *ok = true;
  iconv_t cd = iconv_open(to, from);
  // With no converter for the pair, the input comes back unconverted and *ok is false.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    if (ok) *ok = false;
    return std::string(input);
  }
  std::string out;
  out.reserve(input.size() * 2);
  char buffer[256];
  // iconv's signature wants a non-const pointer, though it does not write to the input.
  char* in = const_cast<char*>(input.data());
  size_t inLeft = input.size();
  while (inLeft > 0) {
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    size_t r = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    if (r != static_cast<size_t>(-1)) break;
    // The 256-byte buffer was full. iconv has already moved in and inLeft past what it converted,
    // so the loop goes on with an empty buffer.
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: replace and step over the bad character.
    if (ok) *ok = false;
    out.append(replacement);
    // At least one byte is skipped each time, so the loop ends on any input.
    size_t skip = 1;
    if (sjisInput) {
      // A bad pair gives one replacement, not two. A lead byte that is the last of the input is
      // skipped alone.
      if (IsSjisLead(static_cast<uint8_t>(*in)) && inLeft >= 2) skip = 2;
    } else {
      // Skip one UTF-8 sequence: the lead byte and its continuation bytes.
      while (skip < inLeft && (static_cast<uint8_t>(in[skip]) & 0xC0) == 0x80) ++skip;
    }
    in += skip;
    inLeft -= skip;
    // Puts the descriptor back in its initial state before the next character.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string SjisToUtf8(std::string_view sjis) {
  return Convert("UTF-8", "CP932", sjis, "\xEF\xBF\xBD", true, nullptr);
}

std::string Utf8ToSjis(std::string_view utf8, bool* ok) {
  return Convert("CP932", "UTF-8", utf8, "?", false, ok);
}

std::u32string SjisToUtf32(std::string_view sjis) {
  // The replacement is U+FFFD already in the target encoding; its length is given because it
  // contains zero bytes. Naming the byte order in "UTF-32LE" keeps a byte order mark out of the
  // result.
  std::string raw = Convert("UTF-32LE", "CP932", sjis, std::string("\xFD\xFF\x00\x00", 4), true, nullptr);
  std::u32string result(raw.size() / 4, U'\0');
  for (size_t i = 0; i < result.size(); ++i) {
    const auto* p = reinterpret_cast<const uint8_t*>(raw.data() + i * 4);
    // Built byte by byte, so the host's byte order does not matter: 42 30 00 00 gives U+3042.
    result[i] = static_cast<char32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
  }
  return result;
}

static std::string FoldCase(std::string_view s, bool lower) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    auto c = static_cast<uint8_t>(out[i]);
    // Trail bytes can equal ASCII letters: the pair 0x83 0x41 ends in the code of 'A', and folding
    // it would make another character.
    if (IsSjisLead(c)) {
      ++i;  // the trail byte is never folded
      continue;
    }
    if (lower && c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c + 32);
    if (!lower && c >= 'a' && c <= 'z') out[i] = static_cast<char>(c - 32);
  }
  return out;
}

std::string SjisLower(std::string_view s) {
  return FoldCase(s, true);
}
std::string SjisUpper(std::string_view s) {
  return FoldCase(s, false);
}

bool SjisEqualNoCase(std::string_view a, std::string_view b) {
  // Folding keeps the length, so differing sizes settle the answer without building the copies.
  return a.size() == b.size() && SjisLower(a) == SjisLower(b);
}

std::string EscapeForTerminal(std::string_view utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    // Line feeds and tabs are escaped too: a line feed prints as "\x0a".
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) < 0xA0 &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80) {
      unsigned char code = static_cast<unsigned char>(utf8[++i]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace platform

// Entries are never removed, so the cache grows with each distinct text. The lock is held through
// the conversion and the copying of the result.
std::string sjis(std::string_view utf8) {
  static std::mutex lock;
  // std::less<> lets find take the view directly, without building a string on a hit.
  static std::map<std::string, std::string, std::less<>> cache;
  std::lock_guard guard(lock);
  auto it = cache.find(utf8);
  if (it == cache.end()) it = cache.emplace(std::string(utf8), platform::Utf8ToSjis(utf8)).first;
  return it->second;
}
