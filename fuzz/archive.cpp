// Fuzz target: open an archive file and read every entry, by index and by name, with the cache on.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resource/Archive.h"
#include "resource/Keys.h"

namespace {

std::filesystem::path ScratchFile() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                            : std::filesystem::temp_directory_path();
  return dir / ("nvx-fuzz-archive-" + std::to_string(::getpid()) + ".arc");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = ScratchFile();
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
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
