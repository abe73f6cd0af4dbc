// Fuzz target: the manifest nvx-arc pack --manifest reads. A manifest that parses is formatted and parsed
// again and must give the same entries (file names without control bytes, as pack accepts them).
#include <cstdint>
#include <string>

#include "Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Manifest manifest;
  std::string error;
  if (!ParseManifest(std::string(reinterpret_cast<const char*>(data), size), manifest, error)) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const ManifestEntry& e : manifest.entries) {
    if (e.file.empty()) __builtin_trap();
    for (unsigned char c : e.file)
      if (c < 0x20 || c == 0x7F) return 0;
  }
  Manifest again;
  if (!ParseManifest(FormatManifest(manifest, "fuzz.arc"), again, error)) __builtin_trap();
  if (again.compressedFlag != manifest.compressedFlag || again.entries.size() != manifest.entries.size())
    __builtin_trap();
  for (size_t i = 0; i < again.entries.size(); ++i)
    if (again.entries[i].sjisName != manifest.entries[i].sjisName || again.entries[i].file != manifest.entries[i].file)
      __builtin_trap();
  std::string bytes;
  for (const ManifestEntry& e : manifest.entries)
    if (!e.sjisName.empty() && (!FromHex(ToHex(e.sjisName), bytes) || bytes != e.sjisName)) __builtin_trap();
  return 0;
}
