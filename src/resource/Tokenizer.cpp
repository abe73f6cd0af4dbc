// Line and field scanning that compares two-byte characters whole.
#include "resource/Tokenizer.h"

#include <cstring>
#include <limits>

#include "core/TextLimits.h"
#include "platform/Sjis.h"

namespace {

// A lead byte that is the last byte of the data counts as one byte, so a truncated character
// cannot carry a scan past the end. The caller must pass `at` below data.size().
inline size_t CharLength(std::string_view data, size_t at) {
  return (platform::IsSjisLead(data[at]) && at + 1 < data.size()) ? 2 : 1;
}

// An empty stop stands for no stop. The sizes must agree first, so a stop can only be a single
// character: a string of two ASCII characters would never match.
inline bool CharIs(std::string_view data, size_t at, size_t length, std::string_view stop) {
  return !stop.empty() && stop.size() == length && data.compare(at, length, stop) == 0;
}

// outSize counts a terminator as a C buffer would, hence the minus one; 0 is handled apart because
// the unsigned subtraction would wrap to a huge limit.
void SetCut(std::string& out, std::string_view text, size_t outSize) {
  out = CutSjis(text, outSize ? outSize - 1 : 0);
}

}  // namespace

size_t ScanUntil(std::string_view data, size_t position, std::string& out, size_t outSize, const char* stop1,
                 const char* stop2) {
  out.clear();
  if (position >= data.size()) return position;
  std::string_view s1 = stop1 ? std::string_view(stop1) : std::string_view();
  std::string_view s2 = stop2 ? std::string_view(stop2) : std::string_view();
  size_t i = position;
  while (i < data.size()) {
    size_t n = CharLength(data, i);
    if (CharIs(data, i, n, s1) || CharIs(data, i, n, s2)) {
      // The cut shortens only what is stored; the scan has still gone over the whole text, so the
      // returned position does not depend on outSize.
      SetCut(out, data.substr(position, i - position), outSize);
      return i + n;
    }
    i += n;
  }
  SetCut(out, data.substr(position), outSize);
  return data.size();
}

size_t ReadLine(std::string_view data, size_t position, std::string& out, size_t outSize) {
  if (position >= data.size()) {
    out.clear();
    return 2;
  }
  size_t after = ScanUntil(data, position, out, outSize, "\n", "\r");
  size_t stop = after - 1;
  // ScanUntil returns data.size() both when it found no stop and when the stop was the last
  // character, so the last byte tells the two apart.
  if (after == data.size() && data[stop] != '\n' && data[stop] != '\r') return after - position + 2;
  size_t length = stop - position;
  // ScanUntil stops at the CR, so the LF after it is counted here. For "ab\r\ncd" from 0, after is
  // 3, stop is 2 and the result is 4, the position of "c".
  if (data[stop] == '\r' && stop + 1 < data.size() && data[stop + 1] == '\n') return length + 2;
  return length + 1;
}

size_t SkipLine(std::string_view data, size_t position) {
  if (position >= data.size()) return 0;
  size_t nl = data.find('\n', position);
  if (nl == std::string_view::npos) return data.size() - position;
  return nl - position + 1;
}

int GetField(std::string_view line, std::string& out, std::string_view separator, int index, size_t outSize) {
  if (index < 0) return 0;
  line = line.substr(0, std::min(line.size(), kTokenBufferSize - 1));
  size_t start = 0;
  int field = 0;
  // The loop runs once more at i == line.size(), where the end closes the last field as a
  // separator would. In "a,,b", index 1 starts at 2 and meets the second comma at 2, so it is
  // empty and returns 0.
  for (size_t i = 0; i <= line.size();) {
    bool end = i == line.size();
    size_t n = end ? 0 : CharLength(line, i);
    if (end || CharIs(line, i, n, separator)) {
      if (field == index) {
        if (i == start) return 0;
        SetCut(out, line.substr(start, i - start), outSize);
        return 1;
      }
      if (end) return 0;
      ++field;
      start = i + n;
    }
    i += end ? 1 : n;
  }
  return 0;
}

int ParseLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  // One more than the largest int, so that "-2147483648" keeps its full magnitude until the sign
  // is applied. Clamping after each digit also keeps value from overflowing on a long run of
  // digits.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) value = std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

int GetIntField(std::string_view line, int& value, std::string_view separator, int index) {
  std::string field;
  if (!GetField(line, field, separator, index)) return 0;
  value = ParseLeadingInt(field);
  return 1;
}
