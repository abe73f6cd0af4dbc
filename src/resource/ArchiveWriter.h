// Building .arc archives (nvx-arc pack, test fixtures): contents follow the index in entry order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ArchiveSource {
  std::string name;  // Shift_JIS, at most 31 bytes
  std::vector<uint8_t> data;
};

// The whole archive file. With a non-zero `compressedFlag` every entry is LZSS-compressed. Returns false
// (and says why) when a name does not fit its field or the archive would pass 4 GiB.
bool BuildArchive(const std::vector<ArchiveSource>& entries, uint32_t compressedFlag, std::string_view key,
                  std::string& out, std::string* error = nullptr);
