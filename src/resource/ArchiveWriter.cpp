// Archive building: names zero-padded, index scrambled by subtracting the key, stored bytes packed tightly.
#include "resource/ArchiveWriter.h"

#include <cstring>

#include "resource/Archive.h"
#include "resource/Lzss.h"

namespace {

// Lays out a whole archive in memory: a plain 8-byte header, the scrambled index, then the
// contents. BuildArchive first packs each entry and fixes its offset, then scrambles the finished
// index, and writes to the output only when no check can fail any more, so a failure leaves the
// caller's string as it was.
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

bool BuildArchive(const std::vector<ArchiveSource>& entries, uint32_t compressedFlag, std::string_view key,
                  std::string& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const uint64_t indexBytes = ArchiveRecord::kEntryBytes * static_cast<uint64_t>(entries.size());
  // Contents start right after the index: with two entries at 8 + 2 * 44 = 96.
  uint64_t offset = CArchive::kHeaderBytes + indexBytes;
  if (offset > 0xFFFFFFFFull) return fail("too many entries");

  std::vector<std::vector<uint8_t>> packed;
  if (compressedFlag) packed.reserve(entries.size());
  // The zero fill supplies the padding and the closing NUL of each name.
  std::vector<uint8_t> index(indexBytes, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const ArchiveSource& e = entries[i];
    if (e.name.size() >= ArchiveRecord::kNameBytes || e.name.find('\0') != std::string::npos)
      return fail("name '" + e.name + "' does not fit 31 bytes");
    if (e.data.size() > 0xFFFFFFFFull) return fail("entry '" + e.name + "' is larger than 4 GiB");
    if (compressedFlag) packed.push_back(EncodeLzss(e.data.data(), e.data.size()));
    uint64_t stored = compressedFlag ? packed.back().size() : e.data.size();
    // Checked before the casts below, which would silently cut a larger offset to 32 bits.
    if (offset + stored > 0xFFFFFFFFull) return fail("archive would be larger than 4 GiB");
    uint8_t* raw = index.data() + i * ArchiveRecord::kEntryBytes;
    std::memcpy(raw, e.name.data(), e.name.size());
    PutLe32(raw + 32, static_cast<uint32_t>(e.data.size()));
    PutLe32(raw + 36, static_cast<uint32_t>(stored));
    PutLe32(raw + 40, static_cast<uint32_t>(offset));
    offset += stored;
  }
  // One call over the full index, because the key runs on from entry to entry.
  CArchive::ScrambleIndex(index.data(), index.size(), key);

  out.clear();
  out.reserve(offset);
  uint8_t header[CArchive::kHeaderBytes];
  PutLe32(header, static_cast<uint32_t>(entries.size()));
  PutLe32(header + 4, compressedFlag);
  out.append(reinterpret_cast<const char*>(header), sizeof header);
  out.append(reinterpret_cast<const char*>(index.data()), index.size());
  // Must follow the order of the loop above, since the offsets were handed out in it.
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::vector<uint8_t>& bytes = compressedFlag ? packed[i] : entries[i].data;
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  return true;
}
