// The decoded-file cache of an archive: copies of decompressed entries, kept by use and evicted by size.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CFileCache {
 public:
  static constexpr uint32_t kDefaultLimit = 20000000;

  struct Entry {
    std::string name;
    uint32_t size = 0;
    uint32_t hits = 0;
    std::vector<uint8_t> data;
    uint32_t time = 0;
  };

  CFileCache();

  // 0 switches the cache off: nothing is stored or found.
  void SetLimit(uint32_t bytes) { m_limit = bytes; }
  uint32_t Limit() const { return m_limit; }
  uint64_t Total() const { return m_total; }

  std::optional<size_t> Find(std::string_view name) const;
  // Copies the entry's data (at most `size` bytes), counts a hit, then reorders and evicts.
  void Get(size_t position, uint8_t* buffer, size_t size);
  void Put(std::string_view name, const uint8_t* data, uint32_t size);

  const std::vector<Entry>& Entries() const { return m_entries; }
  // The millisecond clock of insertion times: the engine clock unless a test sets another.
  std::function<uint32_t()> clock;

 private:
  void Reorder();
  void Evict();

  uint32_t m_limit = kDefaultLimit;
  uint64_t m_total = 0;
  std::vector<Entry> m_entries;
};
