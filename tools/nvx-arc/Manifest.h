// The manifest nvx-arc extract writes and nvx-arc pack --manifest reads: entry order, names, compression.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct ManifestEntry {
  std::string sjisName;  // the name inside the archive; empty to take it from the file's name
  std::string file;      // file name on disk (UTF-8), relative to the manifest's folder
};

struct Manifest {
  static constexpr const char* kFileName = "nvx-arc-manifest.txt";
  uint32_t compressedFlag = 0;
  std::vector<ManifestEntry> entries;
};

std::string FormatManifest(const Manifest& manifest, const std::string& archiveName);
// False with `error` naming the line when the text is not a manifest.
bool ParseManifest(const std::string& text, Manifest& manifest, std::string& error);

// Hex of bytes and back (the manifest keeps Shift_JIS names exactly, whatever they decode to).
std::string ToHex(const std::string& bytes);
bool FromHex(const std::string& hex, std::string& bytes);
