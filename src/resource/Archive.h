// One .arc archive: header, scrambled index of 44-byte entries, contents stored plain or LZSS-compressed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resource/FileCache.h"
#include "resource/Keys.h"

// One index entry with its place in the index.
struct ArchiveRecord {
  static constexpr size_t kEntryBytes = 44;
  static constexpr size_t kNameBytes = 32;

  std::string name;     // Shift_JIS as stored, up to the first NUL of the 32-byte field
  uint32_t size = 0;    // length after decompression
  uint32_t stored = 0;  // bytes occupied in the archive
  uint32_t offset = 0;  // from the start of the archive file
  uint32_t position = 0;
  // Why the entry cannot be read (outside data can be damaged), or null for an intact one.
  const char* damage = nullptr;
};

class CArchive {
 public:
  static constexpr size_t kHeaderBytes = 8;
  static constexpr size_t kMaxKey = 259;

  CArchive();
  ~CArchive();
  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  void SetKey(std::string_view key);
  const std::string& Key() const { return m_key; }
  // Reads the header and the index. False only when the file cannot be opened or read at all: missing
  // (after a message box), not a regular file, or an I/O error (see LastError). A file too short for its
  // header or its index opens with the whole entries it holds, or none, and Damage() says so.
  [[nodiscard]] bool Open(const std::filesystem::path& path);
  // An archive of loose files (the override folder): entry i is named records[i].name and is the whole
  // file files[i], opened afresh (never through a link) and checked against its recorded size at each read.
  // The folder stands as the archive's path. A later record of the same name replaces an earlier one.
  void OpenLoose(const std::filesystem::path& folder, std::vector<ArchiveRecord> records,
                 std::vector<std::filesystem::path> files);
  bool IsLoose() const { return m_loose; }
  // What the last successful Open found wrong with the header or the index; empty for an intact one.
  // Damaged entries carry their own reason (ArchiveRecord::damage).
  const std::string& Damage() const { return m_damage; }

  // The entry of `name` (ASCII case ignored), or null when absent, empty (stored length 0) or damaged.
  const ArchiveRecord* Find(std::string_view name) const;
  int GetSize(std::string_view name, uint32_t& size) const;
  int Exists(std::string_view name) const;
  // Fills `buffer` (at least the entry's size) with the file's contents. 0 when absent, damaged, or the
  // archive file cannot be opened (then with a message box) or read.
  int Read(std::string_view name, uint8_t* buffer, size_t bufferSize);
  CFileCache& GetCache() { return m_cache; }

  // Reads any index entry, whichever name it has (tools walk the index with this). `error` says why not.
  int ReadRecord(const ArchiveRecord& record, uint8_t* buffer, size_t bufferSize, std::string* error = nullptr);

  bool IsOpen() const { return m_open == 1; }
  const std::filesystem::path& Path() const { return m_path; }
  uint32_t CompressedFlag() const { return m_compressed; }
  bool IsCompressed() const { return m_compressed != 0; }
  uint32_t EntryCount() const { return m_count; }
  // Every index entry in index order, including empty, damaged and replaced ones.
  const std::vector<ArchiveRecord>& Entries() const { return m_entries; }
  // The entry a name resolves to even when it is damaged or empty.
  const ArchiveRecord* FindAny(std::string_view name) const;
  // The reason of the last failed Open or Read.
  const std::string& LastError() const { return m_error; }

  // The largest decoded size an entry may announce (a setting); larger entries count as damaged.
  void SetEntryLimit(uint32_t bytes) { m_entryLimit = bytes; }
  // Message boxes for a missing file (on in the game; tools report for themselves).
  void SetShowMessages(bool show) { m_showMessages = show; }

  // ASCII letters lower-cased, both bytes of two-byte characters kept.
  static std::string NormaliseName(std::string_view name);
  // The index bytes as one run against the repeating key: Unscramble adds, Scramble subtracts.
  static void UnscrambleIndex(uint8_t* bytes, size_t length, std::string_view key);
  static void ScrambleIndex(uint8_t* bytes, size_t length, std::string_view key);

 private:
  void ShowMissing(const std::filesystem::path& path) const;
  const char* CheckEntry(const ArchiveRecord& record, uint64_t fileSize) const;
  int ReadLoose(const ArchiveRecord& record, uint8_t* buffer, size_t bufferSize, std::string* error) const;

  std::filesystem::path m_path;
  std::string m_key;
  uint32_t m_compressed = 0;
  uint32_t m_count = 0;
  int32_t m_open = 0;
  std::vector<ArchiveRecord> m_entries;
  std::map<std::string, uint32_t, std::less<>> m_index;  // normalised name -> position
  CFileCache m_cache;
  uint32_t m_entryLimit = keys::kDefaultEntryLimit;
  bool m_showMessages = true;
  std::string m_error;
  std::string m_damage;
  bool m_loose = false;
  std::vector<std::filesystem::path> m_looseFiles;  // by entry position
};
