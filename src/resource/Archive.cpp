// Reading .arc archives: every bound is checked against the file's real size before anything is read or
// allocated, so a damaged archive costs at most the entries it damages.
#include "resource/Archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/DebugLog.h"
#include "platform/Backend.h"
#include "platform/Sjis.h"
#include "resource/Lzss.h"

namespace {

// Opens an archive, turns its index into checked records and later returns an entry's bytes by
// name or by record. Open, or OpenLoose for a folder of plain files, fills the entry list and the
// map from normalised name to position. Lookups by name go through FindAny, and Read hands the
// record it finds to ReadRecord, which copies the bytes, decodes them or takes them from the
// cache. No file handle is kept between calls, so a read opens its file again. SetKey must come
// before Open, which unscrambles the index with the key held at that moment.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Null when the open fails; unique_ptr skips its deleter for a null pointer, so fclose is not
// reached then.
File OpenForReading(const std::filesystem::path& path) {
  return File(std::fopen(path.c_str(), "rb"));
}

// Asks the open file rather than its path, so the size belongs to the file that will be read. A
// directory gives false here, since fopen can succeed on one.
bool FileSize(std::FILE* f, uint64_t& size) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  size = static_cast<uint64_t>(st.st_size);
  return true;
}

// All or nothing: a short read counts as failure. Length 0 succeeds without touching the file or
// the pointer, which may be null for an empty index.
bool ReadAt(std::FILE* f, uint64_t offset, void* out, size_t length) {
  if (length == 0) return true;
  if (fseeko(f, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
  return std::fread(out, 1, length, f) == length;
}

// The top byte is widened before its shift because 0x80 << 24 does not fit a signed int. Bytes 2C
// 01 00 00 give 300.
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The part of a key that counts: up to its first NUL, at most kMaxKey bytes. Without a NUL, find
// gives npos and min falls back to the whole length.
std::string_view KeyBytes(std::string_view key) {
  key = key.substr(0, std::min(key.find('\0'), key.size()));
  return key.substr(0, std::min(key.size(), CArchive::kMaxKey));
}

}  // namespace

CArchive::CArchive() = default;
CArchive::~CArchive() = default;

void CArchive::SetKey(std::string_view key) {
  m_key = std::string(KeyBytes(key));
}

std::string CArchive::NormaliseName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (platform::IsSjisLead(out[i])) {
      // Steps over the trail byte, which can have the value of a capital letter: in the pair 83
      // 41, lower-casing the 41 would make another character.
      ++i;
    } else if (out[i] >= 'A' && out[i] <= 'Z') {
      out[i] = static_cast<char>(out[i] - 'A' + 'a');
    }
  }
  return out;
}

// The key position runs on across entry boundaries, so the index must be passed whole and from its
// first byte. Sums wrap at 8 bits: FF plus key byte 41 gives 40, and ScrambleIndex turns 40 back
// into FF.
void CArchive::UnscrambleIndex(uint8_t* bytes, size_t length, std::string_view key) {
  key = KeyBytes(key);
  if (key.empty()) return;
  size_t k = 0;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>(bytes[i] + static_cast<uint8_t>(key[k]));
    if (++k == key.size()) k = 0;
  }
}

void CArchive::ScrambleIndex(uint8_t* bytes, size_t length, std::string_view key) {
  key = KeyBytes(key);
  if (key.empty()) return;
  size_t k = 0;
  for (size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<uint8_t>(bytes[i] - static_cast<uint8_t>(key[k]));
    if (++k == key.size()) k = 0;
  }
}

void CArchive::ShowMissing(const std::filesystem::path& path) const {
  if (!m_showMessages) return;
  std::string text = platform::Utf8ToSjis(path.string()) + sjis(u8"ファイルが見当たりません\n");
  platform::ShowMessageBox("", text);
}

const char* CArchive::CheckEntry(const ArchiveRecord& record, uint64_t fileSize) const {
  // An empty entry is not damage, whatever its offset; Find filters it out by its stored length.
  if (record.stored == 0) return nullptr;
  // Testing the offset first keeps the subtraction from wrapping. In a file of 100 bytes, offset
  // 90 leaves 10, so 20 stored bytes are refused.
  if (record.offset > fileSize || record.stored > fileSize - record.offset)
    return "stored bytes run past the end of the file";
  if (m_compressed) {
    if (record.size > lzss::MaxExpansion(record.stored)) return "size is more than its stored bytes can expand to";
    if (record.size > m_entryLimit) return "size is above the entry limit";
  } else if (record.size != record.stored) {
    return "size differs from the stored length in an uncompressed archive";
  }
  return nullptr;
}

bool CArchive::Open(const std::filesystem::path& path) {
  File f = OpenForReading(path);
  if (!f) {
    m_error = "cannot be opened: " + std::string(std::strerror(errno));
    ShowMissing(path);
    return false;
  }
  // Reached only once the new file is open, so a path that cannot be opened leaves the earlier
  // archive in use. From here on, a failure leaves this one closed, because m_open is set only at
  // the end.
  m_index.clear();
  m_entries.clear();
  m_count = 0;
  m_compressed = 0;
  m_open = 0;
  m_error.clear();
  m_damage.clear();
  m_loose = false;
  m_looseFiles.clear();

  uint64_t fileSize = 0;
  if (!FileSize(f.get(), fileSize)) {
    m_error = "is not a regular file";
    DebugLog().Printf("%s: %s", path.c_str(), m_error.c_str());
    return false;
  }
  // A file too short for its header or its index keeps what it holds: no entries, or the whole ones.
  uint32_t count = 0;
  if (fileSize < kHeaderBytes) {
    m_damage = "shorter than an archive header (" + std::to_string(fileSize) + " bytes)";
  } else {
    uint8_t header[kHeaderBytes];
    if (!ReadAt(f.get(), 0, header, sizeof header)) {
      m_error = "cannot be read";
      DebugLog().Printf("%s: %s", path.c_str(), m_error.c_str());
      return false;
    }
    count = Le32(header);
    m_compressed = Le32(header + 4);
    // Whole entries the file has room for: 100 bytes less the 8 of the header hold 92 / 44 = 2.
    // Capping count by this also bounds the allocation below.
    uint64_t held = (fileSize - kHeaderBytes) / ArchiveRecord::kEntryBytes;
    if (count > held) {
      m_damage = "index cut short: " + std::to_string(count) + " entries announced, " + std::to_string(held) +
                 " whole ones in a file of " + std::to_string(fileSize) + " bytes";
      count = static_cast<uint32_t>(held);
    }
  }
  if (!m_damage.empty()) DebugLog().Printf("%s: %s", path.c_str(), m_damage.c_str());

  std::vector<uint8_t> index(static_cast<size_t>(count) * ArchiveRecord::kEntryBytes);
  if (!ReadAt(f.get(), kHeaderBytes, index.data(), index.size())) {
    m_error = "index cannot be read";
    m_compressed = 0;
    m_damage.clear();
    return false;
  }
  UnscrambleIndex(index.data(), index.size(), m_key);

  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* raw = index.data() + static_cast<size_t>(i) * ArchiveRecord::kEntryBytes;
    ArchiveRecord& record = m_entries[i];
    const char* name = reinterpret_cast<const char*>(raw);
    // strnlen stops at the field's end, since a name may fill all 32 bytes with no NUL.
    record.name.assign(name, strnlen(name, ArchiveRecord::kNameBytes));
    record.size = Le32(raw + 32);
    record.stored = Le32(raw + 36);
    record.offset = Le32(raw + 40);
    record.position = i;
    record.damage = CheckEntry(record, fileSize);
    // Of several entries with the same normalised name the last one wins; the earlier ones stay
    // reachable through Entries().
    m_index.insert_or_assign(NormaliseName(record.name), i);
  }
  m_count = count;
  m_open = 1;
  m_path = path;
  return true;
}

void CArchive::OpenLoose(const std::filesystem::path& folder, std::vector<ArchiveRecord> records,
                         std::vector<std::filesystem::path> files) {
  m_index.clear();
  m_error.clear();
  m_damage.clear();
  m_compressed = 0;
  m_entries = std::move(records);
  m_looseFiles = std::move(files);
  // Gives every record a path slot; a record without a file gets an empty path.
  m_looseFiles.resize(m_entries.size());
  for (uint32_t i = 0; i < m_entries.size(); ++i) {
    m_entries[i].position = i;
    // Find and ReadRecord take a stored length of 0 as empty, so it has to follow the real size.
    m_entries[i].stored = m_entries[i].size;
    m_entries[i].offset = 0;
    m_index.insert_or_assign(NormaliseName(m_entries[i].name), i);
  }
  m_count = static_cast<uint32_t>(m_entries.size());
  m_loose = true;
  m_open = 1;
  m_path = folder;
}

int CArchive::ReadLoose(const ArchiveRecord& record, uint8_t* buffer, size_t bufferSize, std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  if (record.position >= m_looseFiles.size()) return fail("no file for the entry");
  if (bufferSize < record.size) return fail("buffer is smaller than the entry");
  // O_NOFOLLOW: a file replaced by a link after the folder was read is not followed out of it.
  int fd = ::open(m_looseFiles[record.position].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fail("cannot be opened: " + std::string(std::strerror(errno)));
  // On success the stream owns the descriptor and File closes both; only a failed fdopen leaves it
  // to be closed by hand.
  File f(::fdopen(fd, "rb"));
  if (!f) {
    ::close(fd);
    return fail("cannot be opened");
  }
  uint64_t size = 0;
  if (!FileSize(f.get(), size)) return fail("is not a regular file");
  // The caller sized its buffer from the recorded size, so a file that has grown or shrunk is
  // refused rather than read in part.
  if (size != record.size) return fail("changed size since the game started");
  if (!ReadAt(f.get(), 0, buffer, record.size)) return fail("cannot be read");
  return 1;
}

// The pointer leads into m_entries, so it holds only until the next Open or OpenLoose.
const ArchiveRecord* CArchive::FindAny(std::string_view name) const {
  auto it = m_index.find(NormaliseName(name));
  return it == m_index.end() ? nullptr : &m_entries[it->second];
}

const ArchiveRecord* CArchive::Find(std::string_view name) const {
  const ArchiveRecord* record = FindAny(name);
  if (!record || record->stored == 0 || record->damage) return nullptr;
  return record;
}

int CArchive::GetSize(std::string_view name, uint32_t& size) const {
  const ArchiveRecord* record = Find(name);
  size = record ? record->size : 0;
  return record ? 1 : 0;
}

// Opens the file and closes it at once, so an entry whose file has since gone counts as absent.
int CArchive::Exists(std::string_view name) const {
  const ArchiveRecord* record = Find(name);
  if (!record) return 0;
  if (m_loose) return record->position < m_looseFiles.size() && OpenForReading(m_looseFiles[record->position]);
  return OpenForReading(m_path) ? 1 : 0;
}

int CArchive::Read(std::string_view name, uint8_t* buffer, size_t bufferSize) {
  // FindAny instead of Find lets a damaged entry through to ReadRecord, which reports its own
  // reason.
  const ArchiveRecord* record = FindAny(name);
  if (!record || record->stored == 0) {
    m_error = "no entry of that name";
    return 0;
  }
  if (!ReadRecord(*record, buffer, bufferSize, &m_error)) {
    DebugLog().Printf("%s: %s: %s", m_path.c_str(), record->name.c_str(), m_error.c_str());
    return 0;
  }
  return 1;
}

int CArchive::ReadRecord(const ArchiveRecord& record, uint8_t* buffer, size_t bufferSize, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return 0;
  };
  if (!IsOpen()) return fail("archive is not open");
  if (record.damage) return fail(record.damage);
  // Nothing stored and nothing announced is a successful read that leaves the buffer untouched.
  if (record.stored == 0) return record.size == 0 ? 1 : fail("entry has no stored bytes");
  if (m_loose) return ReadLoose(record, buffer, bufferSize, error);
  if (bufferSize < record.size) return fail("buffer is smaller than the entry");
  File f = OpenForReading(m_path);
  if (!f) {
    ShowMissing(m_path);
    return fail("archive cannot be opened: " + std::string(std::strerror(errno)));
  }
  if (!m_compressed) {
    // CheckEntry marked entries whose stored length differs from their size, so the buffer check
    // above covers this read too.
    if (!ReadAt(f.get(), record.offset, buffer, record.stored)) return fail("archive is shorter than its index says");
    return 1;
  }
  std::string cacheName = NormaliseName(record.name);
  if (auto hit = m_cache.Find(cacheName)) {
    // The cache goes by name alone, while the index may repeat a name; a copy of another size
    // belongs to another entry, and this one is decoded from its own bytes.
    if (m_cache.Entries()[*hit].size == record.size) {
      m_cache.Get(*hit, buffer, record.size);
      return 1;
    }
  }
  std::vector<uint8_t> stored(record.stored);
  if (!ReadAt(f.get(), record.offset, stored.data(), stored.size()))
    return fail("archive is shorter than its index says");
  size_t produced = DecodeLzss(stored.data(), stored.size(), buffer, record.size);
  // By now the buffer may hold part of the entry, so callers must not use it after a 0.
  if (produced != record.size)
    return fail("compressed stream ends after " + std::to_string(produced) + " of " + std::to_string(record.size) +
                " bytes");
  // Stored only after a full decode, so a broken stream does not enter the cache.
  m_cache.Put(cacheName, buffer, record.size);
  return 1;
}
