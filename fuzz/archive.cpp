// Fuzz target: open an archive file and read every entry, by index and by name, with the cache on.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "resource/Archive.h"
#include "resource/Keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The archive is a file in a private folder, removed at exit.
  static const fuzzing::ScratchDir scratch;
  static const std::filesystem::path path = scratch / "fuzz.arc";
  if (!scratch.Write("fuzz.arc", data, size)) return 0;
  CArchive archive;
  archive.SetShowMessages(false);
  archive.SetKey(keys::kDefaultArchiveKey);
  archive.SetEntryLimit(1 << 24);
  archive.GetCache().SetLimit(1 << 16);
  if (!archive.Open(path)) return 0;
  std::vector<uint8_t> buffer;
  for (const ArchiveRecord& record : archive.Entries()) {
    // The size of a damaged or empty entry is not to be trusted; only the others get a buffer.
    bool readable = !record.damage && record.stored != 0;
    buffer.assign(readable ? record.size : 0, 0);
    archive.ReadRecord(record, buffer.data(), buffer.size());
    uint32_t size = 0;
    if (archive.GetSize(record.name, size)) {
      buffer.assign(size, 0);
      // Twice, so that the second read can come from the cache.
      archive.Read(record.name, buffer.data(), buffer.size());
      archive.Read(record.name, buffer.data(), buffer.size());
      archive.Exists(record.name);
    }
  }
  return 0;
}
