// The read-flag table: built from the script archive, merged with kidoku.dat, and followed by the step loop.
#include "game/save/ReadFlagTable.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "game/save/GameSettings.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "script/ScriptSource.h"
#include "script/StateStream.h"

namespace {

// Equal to an ASCII word without regard to ASCII case. The same as comparing as Shift_JIS: the word
// has no lead byte, so a two-byte character differs from it at its first byte already.
bool EqualsWord(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    const char a = text[i], b = word[i];
    if (a != b && !(((a | 0x20) == (b | 0x20)) && (b | 0x20) >= 'a' && (b | 0x20) <= 'z')) return false;
  }
  return true;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  return text.size() >= word.size() && EqualsWord(text.substr(0, word.size()), word);
}

// The tags the step loop counts: a page ends where it marks a page read (<KW>, and <TW ...> that is the
// TW command), a choice is an SltAdd command. Tags cut for length are never run, so they count for
// neither.
bool IsPageEnd(std::string_view tag) {
  if (EqualsWord(tag, "<KW>")) return true;
  return StartsWithWord(tag, "<TW") && EqualsWord(ScriptSource::CommandName(tag), "TW");
}

bool IsChoice(std::string_view tag) {
  return StartsWithWord(tag, "<SltAdd") && EqualsWord(ScriptSource::CommandName(tag), "SltAdd");
}

// A script of the table: "txt" or no extension, not "ver.txt".
bool IsScriptName(std::string_view name) {
  if (platform::SjisEqualNoCase(name, "ver.txt")) return false;
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos || platform::SjisEqualNoCase(name.substr(dot + 1), "txt");
}

// Counters that read past their entry's flags: unread and never marked.
int FlagAt(const std::vector<uint8_t>& flags, int32_t index) {
  return index >= 0 && size_t(index) < flags.size() && flags[size_t(index)] != 0 ? 1 : 0;
}

int32_t CountUpTo(const std::vector<int32_t>& ends, int32_t position) {
  return static_cast<int32_t>(std::upper_bound(ends.begin(), ends.end(), position) - ends.begin());
}

// The first byte at or after i that can begin a tag, a comment or the end: '<', '/' or 0, or n. All three
// lie below 0x40, where no second byte of a character does; whether a lead byte takes one is the
// caller's to check.
size_t NextSpecial(const uint8_t* p, size_t i, size_t n) {
#ifdef __SSE2__
  const __m128i tag = _mm_set1_epi8('<'), slash = _mm_set1_epi8('/'), zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i hit =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tag), _mm_cmpeq_epi8(v, slash)), _mm_cmpeq_epi8(v, zero));
    if (const int mask = _mm_movemask_epi8(hit)) return i + static_cast<size_t>(__builtin_ctz(unsigned(mask)));
  }
#endif
  while (i < n && p[i] != '<' && p[i] != '/' && p[i] != 0) ++i;
  return i;
}

// The end of the tag at i as the tokenizer finds it: after the first '>' outside parentheses (not the
// '<' itself), or the end of the script.
size_t TagEnd(const uint8_t* p, size_t i, size_t n) {
  bool paren = false;
  for (size_t j = i; j < n;) {
    const uint8_t d = p[j];
    if (platform::IsSjisLead(d) && j + 1 < n) {
      j += 2;
      continue;
    }
    ++j;
    if (d == '(') paren = true;
    if (d == ')') paren = false;
    if (d == '>' && !paren && j - 1 > i) return j;
  }
  return n;
}

// The end of the tag at i when the bytes up to its first '>' hold no parenthesis and no byte of a
// two-byte character (then nothing but that '>' can end it); otherwise i, for the full walk.
size_t TagEndFast(const uint8_t* p, size_t i, size_t n) {
  const auto* gt = static_cast<const uint8_t*>(std::memchr(p + i + 1, '>', n - i - 1));
  if (!gt) return i;
  for (const uint8_t* q = p + i + 1; q < gt; ++q)
    if (*q >= 0x80 || *q == '(' || *q == ')') return i;
  return size_t(gt - p) + 1;
}

// Per entry at least: the page count, the choice count, firstPage and the name.
constexpr size_t kMinEntryBytes = 4 + 4 + 4 + ReadFlagEntry::kNameBytes;

}  // namespace

// ---- building

void ReadFlagTable::Clear() {
  m_entries.clear();
  m_byName.clear();
  m_current = kNone;
  m_pageCounter = m_choiceCounter = 0;
}

void ReadFlagTable::IndexScript(std::string_view bytes, std::vector<int32_t>& pageEnds,
                                std::vector<int32_t>& choiceEnds) {
  pageEnds.clear();
  choiceEnds.clear();
  using platform::IsSjisLead;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  // i is always where a character begins, as in the tokenizer's walk.
  for (size_t i = 0; i < n;) {
    const size_t k = NextSpecial(p, i, n);
    if (k >= n) break;
    // Is the byte the second of a two-byte character? From i the lead-range bytes before it pair up, so
    // an odd run of them ends in a lead byte that takes this one.
    size_t run = 0;
    while (k - run > i && IsSjisLead(p[k - run - 1])) ++run;
    if (run & 1) {
      i = k + 1;
      continue;
    }
    i = k;
    const uint8_t c = p[i];
    if (c == 0) break;  // a zero byte ends the script
    if (c == '/') {
      if (i + 1 >= n || (p[i + 1] != '*' && p[i + 1] != '/')) {
        ++i;
        continue;
      }
      // A comment, as the tokenizer skips it: a block to "*/", a line to its line break.
      const bool block = p[i + 1] == '*';
      size_t j = i + 2;
      while (j < n) {
        if (block ? (p[j] == '*' && j + 1 < n && p[j + 1] == '/')
                  : (p[j] == '\n' || (p[j] == '\r' && j + 1 < n && p[j + 1] == '\n')))
          break;
        j += IsSjisLead(p[j]) && j + 1 < n ? 2 : 1;
      }
      i = block && j < n ? j + 2 : std::min(j, n);
      continue;
    }
    // A tag: to the first '>' outside parentheses, or to the end. Most tags are plain ASCII without
    // parentheses up to their '>': those end there.
    size_t j = TagEndFast(p, i, n);
    if (j == i) j = TagEnd(p, i, n);
    // Most tags are other commands: only a 'K', 'T' or 'S' after the '<' can begin one of these.
    const uint8_t first = j - i > 1 ? static_cast<uint8_t>(p[i + 1] | 0x20) : 0;
    if ((first == 'k' || first == 't' || first == 's') && j - i <= ScriptToken::kMaxTag) {
      std::string_view tag = bytes.substr(i, j - i);
      if (IsPageEnd(tag))
        pageEnds.push_back(static_cast<int32_t>(j));
      else if (IsChoice(tag))
        choiceEnds.push_back(static_cast<int32_t>(j));
    }
    i = j;
  }
}

void ReadFlagTable::IndexScriptByTokens(std::string_view bytes, std::vector<int32_t>& pageEnds,
                                        std::vector<int32_t>& choiceEnds) {
  pageEnds.clear();
  choiceEnds.clear();
  ScriptToken token;
  for (int32_t position = 0;;) {
    // With an empty window, as the table has always been counted; the tags are the same either way.
    ScriptSource::NextToken(bytes, position, false, token);
    if (token.Empty()) break;
    if (token.isTag && !token.tooLong) {
      if (IsPageEnd(token.View()))
        pageEnds.push_back(token.next);
      else if (IsChoice(token.View()))
        choiceEnds.push_back(token.next);
    }
    position = token.next;
  }
}

void ReadFlagTable::AddScript(std::string_view name, std::string_view bytes) {
  ReadFlagEntry entry;
  IndexScript(bytes, entry.pageEnds, entry.choiceEnds);
  if (entry.pageEnds.empty() && entry.choiceEnds.empty()) return;
  std::string key = platform::SjisLower(name);
  if (m_byName.count(key)) return;  // the archive resolves a name to its first entry
  entry.name = std::string(name.substr(0, ReadFlagEntry::kNameBytes));
  entry.firstPage =
      m_entries.empty() ? 0 : m_entries.back().firstPage + static_cast<int32_t>(m_entries.back().pageFlags.size());
  entry.pageFlags.assign(entry.pageEnds.size(), 0);
  entry.choiceFlags.assign(entry.choiceEnds.size(), 0);
  entry.inArchive = true;
  m_byName.emplace(std::move(key), static_cast<int32_t>(m_entries.size()));
  m_entries.push_back(std::move(entry));
}

void ReadFlagTable::BuildTable(CArchive& scripts) {
  Clear();
  std::vector<uint8_t> buffer;
  for (const ArchiveRecord& record : scripts.Entries()) {
    // Only the entry a name resolves to; damaged and empty ones hold no pages.
    if (record.damage || record.stored == 0 || !IsScriptName(record.name) || scripts.FindAny(record.name) != &record)
      continue;
    buffer.resize(record.size);
    std::string error;
    if (!scripts.ReadRecord(record, buffer.data(), buffer.size(), &error)) {
      DebugLog().Printf("ReadFlagTable: %s: %s", record.name.c_str(), error.c_str());
      continue;
    }
    AddScript(record.name, std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()));
  }
}

int32_t ReadFlagTable::FindEntry(std::string_view script) const {
  auto it = m_byName.find(platform::SjisLower(script));
  return it == m_byName.end() ? kNone : it->second;
}

// ---- the file

std::string ReadFlagTable::Serialize() const {
  StateWriter out;
  out.Field(int32_t{0});
  out.Field(static_cast<int32_t>(m_entries.size()));
  int32_t firstPage = 0;
  for (const ReadFlagEntry& entry : m_entries) {
    out.Field(static_cast<int32_t>(entry.pageFlags.size()));
    for (uint8_t flag : entry.pageFlags) out.Field(flag);
    out.Field(static_cast<int32_t>(entry.choiceFlags.size()));
    for (uint8_t flag : entry.choiceFlags) out.Field(flag);
    out.Field(firstPage);
    firstPage += static_cast<int32_t>(entry.pageFlags.size());
    // Each byte up to the first zero is moved on by the key.
    uint8_t name[ReadFlagEntry::kNameBytes] = {};
    std::copy_n(entry.name.begin(), std::min(entry.name.size(), sizeof name), name);
    for (uint8_t& c : name) {
      if (c == 0) break;
      c = static_cast<uint8_t>(c + m_key);
    }
    for (uint8_t c : name) out.Field(c);
  }
  const auto& bytes = out.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

bool ReadFlagTable::Parse(std::string_view bytes, std::vector<ReadFlagEntry>& out) const {
  StateReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  int32_t unused = 0, count = 0;
  in.Field(unused);
  in.Field(count);
  if (!in.Ok() || count < 0 || uint64_t(count) > in.Remaining() / kMinEntryBytes) return false;
  std::vector<ReadFlagEntry> entries(static_cast<size_t>(count));
  auto flags = [&](std::vector<uint8_t>& into) {
    int32_t n = 0;
    in.Field(n);
    // Every count is bounded by the bytes that are left, so a damaged one cannot ask for gigabytes.
    if (!in.Ok() || n < 0 || uint64_t(n) > in.Remaining()) return false;
    into.resize(size_t(n));
    for (uint8_t& flag : into) in.Field(flag);
    return in.Ok();
  };
  for (ReadFlagEntry& entry : entries) {
    if (!flags(entry.pageFlags) || !flags(entry.choiceFlags)) return false;
    in.Field(entry.firstPage);
    uint8_t name[ReadFlagEntry::kNameBytes];
    for (uint8_t& c : name) in.Field(c);
    if (!in.Ok()) return false;
    // Each byte up to the first zero is moved back; one the key turns into zero ends the name there.
    size_t length = 0;
    while (length < sizeof name && name[length] != 0) {
      name[length] = static_cast<uint8_t>(name[length] - m_key);
      if (name[length] == 0) break;
      ++length;
    }
    entry.name.assign(reinterpret_cast<const char*>(name), length);
  }
  if (in.Remaining() != 0) return false;
  out = std::move(entries);
  return true;
}

ReadFlagTable::LoadResult ReadFlagTable::Load() {
  const std::filesystem::path path = FilePath();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return LoadResult::kMissing;
  std::string bytes;
  std::vector<ReadFlagEntry> stored;
  if (!platform::ReadWholeFile(path, bytes) || !Parse(bytes, stored)) {
    std::filesystem::path aside = path;
    aside += ".bad";
    std::filesystem::rename(path, aside, ec);
    GameErrorLog().ReportDetail(
        std::string("the read-text flags are damaged; every page counts as unread and the file ") +
            (ec ? "could not be set aside" : "is set aside as kidoku.dat.bad"),
        path.string());
    return LoadResult::kDamaged;
  }
  Merge(std::move(stored));
  return LoadResult::kLoaded;
}

void ReadFlagTable::Merge(std::vector<ReadFlagEntry> stored) {
  std::map<std::string, bool, std::less<>> orphans;
  for (ReadFlagEntry& entry : stored) {
    int32_t index = FindEntry(entry.name);
    if (index == kNone) {
      // A script no longer in the archive keeps its flags, for an update that brings it back.
      if (orphans.emplace(platform::SjisLower(entry.name), true).second) {
        entry.inArchive = false;
        m_entries.push_back(std::move(entry));
      }
      continue;
    }
    ReadFlagEntry& built = m_entries[size_t(index)];
    // The same counts: the script's pages are taken to be the same ones. Otherwise its flags would mark
    // the wrong pages, so it starts unread.
    if (entry.pageFlags.size() == built.pageFlags.size() && entry.choiceFlags.size() == built.choiceFlags.size()) {
      built.pageFlags = std::move(entry.pageFlags);
      built.choiceFlags = std::move(entry.choiceFlags);
    } else {
      DebugLog().Printf("ReadFlagTable: %s changed (%zu/%zu pages, %zu/%zu choices): its flags start over",
                        built.name.c_str(), entry.pageFlags.size(), built.pageFlags.size(), entry.choiceFlags.size(),
                        built.choiceFlags.size());
    }
    // A later entry of the same name in the file changes nothing.
    m_byName.erase(platform::SjisLower(built.name));
    orphans.emplace(platform::SjisLower(built.name), true);
  }
  // Names matched are looked up again for SetPosition.
  m_byName.clear();
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (m_entries[i].inArchive) m_byName.emplace(platform::SjisLower(m_entries[i].name), static_cast<int32_t>(i));
  m_current = kNone;
  m_pageCounter = m_choiceCounter = 0;
}

bool ReadFlagTable::SaveFile() const {
  std::error_code ec;
  std::filesystem::create_directories(m_writeDir / kFolder, ec);  // a failure shows in the write below
  std::string error;
  if (platform::WriteFileAtomic(FilePath(), Serialize(), &error)) return true;
  GameErrorLog().ReportDetail("the read-text flags cannot be written (" + error + ")", FilePath().string());
  return false;
}

// ---- the interpreter's side

ReadFlagEntry* ReadFlagTable::CurrentEntry() {
  return m_current == kNone ? nullptr : &m_entries[size_t(m_current)];
}

void ReadFlagTable::SetPosition(std::string_view script, int32_t position) {
  m_current = FindEntry(script);
  m_pageCounter = m_choiceCounter = 0;
  const ReadFlagEntry* entry = CurrentEntry();
  if (!entry) return;
  // The page shown next is the one after every page that ended at or before the position: after a
  // label it is the page the label starts, after a load the page after the one the save was made on.
  m_pageCounter = CountUpTo(entry->pageEnds, position);
  m_choiceCounter = CountUpTo(entry->choiceEnds, position);
}

bool ReadFlagTable::TellsReadTextApart() const {
  return !m_settings || m_settings->TellReadTextApart();
}

int ReadFlagTable::IsPageRead() {
  if (!TellsReadTextApart()) return 1;
  const ReadFlagEntry* entry = CurrentEntry();
  return entry ? FlagAt(entry->pageFlags, m_pageCounter) : 0;
}

void ReadFlagTable::MarkPageRead() {
  ReadFlagEntry* entry = CurrentEntry();
  if (entry && m_pageCounter >= 0 && size_t(m_pageCounter) < entry->pageFlags.size())
    entry->pageFlags[size_t(m_pageCounter)] = 1;
}

void ReadFlagTable::NextPage() {
  if (m_pageCounter < INT32_MAX) ++m_pageCounter;
}

int ReadFlagTable::IsChoiceChosen() {
  const ReadFlagEntry* entry = CurrentEntry();
  return entry ? FlagAt(entry->choiceFlags, m_choiceCounter) : 0;
}

void ReadFlagTable::NextChoice() {
  if (m_choiceCounter < INT32_MAX) ++m_choiceCounter;
}

void ReadFlagTable::MarkChoiceChosen(int32_t id) {
  ReadFlagEntry* entry = CurrentEntry();
  if (entry && id >= 0 && size_t(id) < entry->choiceFlags.size()) entry->choiceFlags[size_t(id)] = 1;
}
