// Script loading, the label index and the byte-exact Shift_JIS tokenizer.
#include "script/ScriptSource.h"

#include <algorithm>
#include <cstring>

#include "core/GameErrorLog.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"

namespace {

using platform::IsSjisLead;

inline bool IsFullWidthSpace(const uint8_t* p, size_t i, size_t n) {
  return p[i] == 0x81 && i + 1 < n && p[i + 1] == 0x40;
}

// Width of the blank at i (space, tab, CR, LF or full-width space), or 0.
inline size_t BlankWidth(const uint8_t* p, size_t i, size_t n) {
  uint8_t c = p[i];
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
  return IsFullWidthSpace(p, i, n) ? 2 : 0;
}

inline size_t CharWidth(const uint8_t* p, size_t i, size_t n) {
  return IsSjisLead(p[i]) && i + 1 < n ? 2 : 1;
}

inline bool IsCommentStart(const uint8_t* p, size_t i, size_t n) {
  return p[i] == '/' && i + 1 < n && (p[i + 1] == '*' || p[i + 1] == '/');
}

// Past the comment that starts at i: a block comment ends after "*/" (or runs to n); a line comment
// ends before its line break (CR LF, or a lone LF for files saved with Unix line ends).
size_t SkipComment(const uint8_t* p, size_t i, size_t n) {
  if (p[i + 1] == '*') {
    for (size_t j = i + 2; j < n;) {
      if (p[j] == '*' && j + 1 < n && p[j + 1] == '/') return j + 2;
      j += CharWidth(p, j, n);
    }
    return n;
  }
  for (size_t j = i + 2; j < n;) {
    if (p[j] == '\n' || (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')) return j;
    j += CharWidth(p, j, n);
  }
  return n;
}

// Index of the ']' that closes the label opened at i ('[' excluded from the parenthesis rule), or n.
size_t FindLabelEnd(const uint8_t* p, size_t i, size_t n) {
  bool paren = false;
  for (size_t j = i + 1; j < n;) {
    uint8_t c = p[j];
    if (IsSjisLead(c)) {
      j += 2;
      continue;
    }
    if (c == '(') paren = true;
    if (c == ')') paren = false;
    if (c == ']' && !paren) return j;
    ++j;
  }
  return n;
}

// Calls found(nameStart, nameEnd) for every label outside comments.
template <class Found>
void ScanLabels(const uint8_t* p, size_t n, Found found) {
  for (size_t i = 0; i < n;) {
    uint8_t c = p[i];
    if (IsCommentStart(p, i, n)) {
      i = SkipComment(p, i, n);
    } else if (IsSjisLead(c)) {
      i += 2;
    } else if (c == '[') {
      size_t end = FindLabelEnd(p, i, n);
      if (end >= n) return;  // an unclosed '[' defines nothing
      found(i + 1, end);
      i = end + 1;
    } else {
      ++i;
    }
  }
}

// Label names compare as SjisEqualNoCase does: ASCII letters folded, both bytes of a two-byte character
// kept. FoldedByte gives the folded byte at each step of a walk; `trail` carries the walk's state.
inline uint8_t FoldedByte(uint8_t c, bool& trail) {
  if (trail) {
    trail = false;
    return c;
  }
  trail = IsSjisLead(c);
  return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c;
}

uint32_t FoldedHash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  bool trail = false;
  for (char c : name) hash = (hash ^ FoldedByte(static_cast<uint8_t>(c), trail)) * 16777619u;
  return hash;
}

bool FoldedEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  bool trailA = false, trailB = false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldedByte(static_cast<uint8_t>(a[i]), trailA) != FoldedByte(static_cast<uint8_t>(b[i]), trailB)) return false;
  return true;
}

std::string_view LabelName(const LabelEntry& entry) {
  return {entry.name, strnlen(entry.name, sizeof entry.name)};
}

}  // namespace

// ---- loading

bool ScriptSource::LoadScript(std::string_view name) {
  if (name.empty()) return true;
  if (IsLoaded() && platform::SjisEqualNoCase(name, m_name)) return true;
  if (name.size() > kMaxName) {
    GameErrorLog().ReportDetail("script name longer than 31 bytes", name);
    return false;
  }
  Free();
  std::vector<uint8_t> buffer;
  if (!Files().LoadFile(name, kKindScript, buffer)) return false;  // the file layer has logged it
  return LoadFromMemory(name, std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
}

bool ScriptSource::LoadFromMemory(std::string_view name, std::string_view bytes) {
  Free();
  if (name.empty() || name.size() > kMaxName || bytes.size() > 0x7FFFFFF0u) return false;
  m_buffer.assign(bytes.begin(), bytes.end());
  m_name = std::string(name);
  m_labels = BuildLabels(Bytes());
  IndexLabels();
  return true;
}

void ScriptSource::Free() {
  m_name.clear();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
  m_labels.clear();
  m_labels.shrink_to_fit();
  m_labelSlots.clear();
  m_labelSlots.shrink_to_fit();
}

void ScriptSource::Swap(ScriptSource& other) noexcept {
  m_name.swap(other.m_name);
  m_buffer.swap(other.m_buffer);
  m_labels.swap(other.m_labels);
  m_labelSlots.swap(other.m_labelSlots);
}

// ---- labels

std::vector<LabelEntry> ScriptSource::BuildLabels(std::string_view script) {
  const auto* p = reinterpret_cast<const uint8_t*>(script.data());
  size_t n = script.size();
  size_t count = 0;
  ScanLabels(p, n, [&](size_t, size_t) { ++count; });
  std::vector<LabelEntry> labels;
  labels.reserve(count);
  ScanLabels(p, n, [&](size_t begin, size_t end) {
    LabelEntry entry{};
    entry.position = static_cast<int32_t>(end + 1);
    std::memcpy(entry.name, p + begin, std::min(end - begin, sizeof entry.name));
    labels.push_back(entry);
  });
  return labels;
}

// An open-addressing table of label numbers by the hash of the folded name, at most half full; each slot
// keeps the hash too, so a probe touches a label only when the hashes agree. Only the first label of
// each folded name goes in, so a lookup finds the one a scan in file order would.
void ScriptSource::IndexLabels() {
  size_t slots = 16;
  while (slots < m_labels.size() * 2) slots *= 2;
  m_labelSlots.assign(slots, LabelSlot{});
  const size_t mask = slots - 1;
  for (size_t i = 0; i < m_labels.size(); ++i) {
    std::string_view name = LabelName(m_labels[i]);
    const uint32_t hash = FoldedHash(name);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      LabelSlot& entry = m_labelSlots[slot];
      if (entry.label == kNoLabel) {
        entry = {static_cast<int32_t>(i), hash};
        break;
      }
      if (entry.hash == hash && FoldedEqual(LabelName(m_labels[entry.label]), name)) break;  // a later duplicate
    }
  }
}

int32_t ScriptSource::FindLabel(std::string_view name) const {
  if (m_labelSlots.empty()) return -1;
  std::string_view wanted = name.substr(0, std::min(name.size(), kMaxLabel));
  const uint32_t hash = FoldedHash(wanted);
  const size_t mask = m_labelSlots.size() - 1;
  for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const LabelSlot& entry = m_labelSlots[slot];
    if (entry.label == kNoLabel) return -1;
    if (entry.hash == hash && FoldedEqual(LabelName(m_labels[entry.label]), wanted))
      return m_labels[entry.label].position;
  }
}

// ---- tokens

void ScriptSource::NextToken(int32_t position, bool windowHasText, ScriptToken& token) const {
  NextToken(Bytes(), position, windowHasText, token);
}

void ScriptSource::NextToken(std::string_view script, int32_t position, bool windowHasText, ScriptToken& token) {
  const auto* p = reinterpret_cast<const uint8_t*>(script.data());
  const size_t n = script.size();
  token.length = 0;
  token.text[0] = 0;
  token.isTag = token.overflow = token.tooLong = token.unterminated = false;
  token.start = position;
  token.next = static_cast<int32_t>(n) + 1;
  if (position < 0 || static_cast<size_t>(position) >= n) return;

  // 1. The next tag outside comments; a zero byte ends the script.
  size_t i = static_cast<size_t>(position);
  size_t tagStart = n;
  while (i < n) {
    uint8_t c = p[i];
    if (c == 0) break;
    if (IsCommentStart(p, i, n)) {
      i = SkipComment(p, i, n);
    } else if (IsSjisLead(c)) {
      i += 2;
    } else if (c == '<') {
      tagStart = i;
      break;
    } else {
      ++i;
    }
  }
  if (tagStart >= n) return;

  // 2. The text chunk between position and the tag.
  size_t length = 0;
  for (size_t k = static_cast<size_t>(position); k < tagStart;) {
    uint8_t c = p[k];
    size_t take = 0;
    if (IsSjisLead(c)) {
      take = std::min<size_t>(2, tagStart - k);
    } else if (c == '[') {
      k = std::min(FindLabelEnd(p, k, tagStart) + 1, tagStart);
      continue;
    } else if (IsCommentStart(p, k, tagStart)) {
      k = std::min(SkipComment(p, k, tagStart), tagStart);
      continue;
    } else if (c == '\t') {
      ++k;
      continue;
    } else if ((c == '\r' || c == '\n') && length == 0 && !windowHasText) {
      ++k;
      continue;
    } else {
      take = 1;
    }
    if (!token.overflow) {
      if (length + take <= ScriptToken::kMaxText) {
        if (length == 0) token.start = static_cast<int32_t>(k);
        std::memcpy(token.text + length, p + k, take);
        length += take;
      } else {
        token.overflow = true;
      }
    }
    k += take;
  }

  if (length > 0) {
    token.length = static_cast<int32_t>(length);
    token.text[length] = 0;
    token.next = static_cast<int32_t>(tagStart);
    return;
  }

  // 3. No text before it: the token is the tag, up to the first '>' outside parentheses.
  token.isTag = true;
  token.start = static_cast<int32_t>(tagStart);
  bool paren = false;
  bool closed = false;
  size_t j = tagStart;
  while (j < n) {
    uint8_t c = p[j];
    size_t take = CharWidth(p, j, n);
    if (take == 1) {
      if (c == '(') paren = true;
      if (c == ')') paren = false;
    }
    if (!token.tooLong) {
      if (length + take <= ScriptToken::kMaxTag) {
        std::memcpy(token.text + length, p + j, take);
        length += take;
      } else {
        token.tooLong = true;
      }
    }
    j += take;
    if (take == 1 && c == '>' && !paren && j - 1 > tagStart) {
      closed = true;
      break;
    }
  }
  token.length = static_cast<int32_t>(length);
  token.text[length] = 0;
  token.unterminated = !closed;
  token.next = static_cast<int32_t>(std::min(j, n));
}

// ---- tag contents

std::string_view ScriptSource::CommandName(std::string_view tag) {
  const auto* p = reinterpret_cast<const uint8_t*>(tag.data());
  size_t n = tag.size();
  size_t i = (n > 0 && p[0] == '<') ? 1 : 0;
  while (i < n) {
    size_t blank = BlankWidth(p, i, n);
    if (!blank) break;
    i += blank;
  }
  size_t begin = i;
  while (i < n && p[i] != '>' && !BlankWidth(p, i, n)) i += CharWidth(p, i, n);
  return tag.substr(begin, std::min(i, n) - begin);
}

void ScriptSource::ParseTag(std::string_view tag, ParsedTag& out) {
  out.name = CommandName(tag);
  out.count = 0;
  out.excessArguments = false;
  const auto* p = reinterpret_cast<const uint8_t*>(tag.data());
  size_t n = tag.size();
  size_t i = static_cast<size_t>(out.name.data() + out.name.size() - tag.data());
  if (i >= n || p[i] == '>') return;

  constexpr size_t kCapacity = sizeof out.m_storage;
  size_t used = 0;
  size_t argBegin = 0;
  auto finish = [&]() {
    // Trim blanks at both ends; the end is found walking forward so a trail byte is never mistaken.
    const auto* s = reinterpret_cast<const uint8_t*>(out.m_storage);
    size_t b = argBegin;
    while (b < used) {
      size_t blank = BlankWidth(s, b, used);
      if (!blank) break;
      b += blank;
    }
    size_t e = b;
    for (size_t k = b; k < used;) {
      size_t blank = BlankWidth(s, k, used);
      if (blank) {
        k += blank;
        continue;
      }
      k += CharWidth(s, k, used);
      e = std::min(k, used);
    }
    out.m_offset[out.count] = static_cast<uint16_t>(b);
    out.m_length[out.count] = static_cast<uint16_t>(e - b);
    ++out.count;
    argBegin = used;
  };

  bool paren = false;
  while (i < n) {
    uint8_t c = p[i];
    if (IsCommentStart(p, i, n)) {
      i = SkipComment(p, i, n);
      continue;
    }
    size_t take = CharWidth(p, i, n);
    if (take == 1) {
      if (c == '(') paren = true;
      if (c == ')') paren = false;
      if (c == '>' && !paren) break;
      if (c == ',' && !paren) {
        if (out.count + 1 == ParsedTag::kMaxArguments) {
          out.excessArguments = true;
          break;
        }
        finish();
        ++i;
        continue;
      }
    }
    if (used + take <= kCapacity) {
      std::memcpy(out.m_storage + used, p + i, take);
      used += take;
    }
    i += take;
  }
  finish();
}

int ScriptSource::ArgumentCount(std::string_view tag) {
  ParsedTag parsed;
  ParseTag(tag, parsed);
  return parsed.count;
}

std::string ScriptSource::Argument(std::string_view tag, int index) {
  ParsedTag parsed;
  ParseTag(tag, parsed);
  return std::string(parsed.Arg(index));
}
