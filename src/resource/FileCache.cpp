// Decoded-file cache: most used first, newest first among equals, the least used evicted first.
#include "resource/FileCache.h"

#include <algorithm>
#include <cstring>

#include "core/EngineClock.h"
#include "platform/Sjis.h"

// Keeps decoded entries in a vector whose order is the eviction order: Reorder sorts it and Evict
// drops entries from the back until the total fits the limit. Get and Put both run the two in that
// sequence, so a position from Find is good only until the next such call.
CFileCache::CFileCache() {
  clock = [] { return EngineNow(); };
}

std::optional<size_t> CFileCache::Find(std::string_view name) const {
  if (m_limit == 0) return std::nullopt;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (platform::SjisEqualNoCase(m_entries[i].name, name)) return i;
  return std::nullopt;
}

void CFileCache::Get(size_t position, uint8_t* buffer, size_t size) {
  if (position >= m_entries.size()) return;
  Entry& entry = m_entries[position];
  size_t n = std::min<size_t>(size, entry.data.size());
  if (n) std::memcpy(buffer, entry.data.data(), n);
  ++entry.hits;
  Reorder();
  Evict();
}

void CFileCache::Put(std::string_view name, const uint8_t* data, uint32_t size) {
  if (m_limit == 0 || Find(name)) return;
  // Counted before evicting, so room is made first and the new entry is not itself a candidate.
  m_total += size;
  Reorder();
  Evict();
  Entry entry;
  entry.name = std::string(name);
  entry.size = size;
  entry.data.assign(data, data + size);
  entry.time = clock ? clock() : 0;
  m_entries.push_back(std::move(entry));
}

void CFileCache::Reorder() {
  // The signed difference survives clock wrap: 5 counts as newer than 0xFFFFFFFB.
  std::stable_sort(m_entries.begin(), m_entries.end(),
                   [](const Entry& a, const Entry& b) { return static_cast<int32_t>(a.time - b.time) > 0; });
  std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.hits > b.hits; });
}

void CFileCache::Evict() {
  while (m_total > m_limit && !m_entries.empty()) {
    m_total -= m_entries.back().size;
    m_entries.pop_back();
  }
}
