// Manifest text: one "entry HEX FILE" line per index entry, in index order.
#include "Manifest.h"

#include <sstream>

// Converts between the Manifest structure and its line-based text, with entry names carried as hex
// so that any byte survives the round trip. Formatting writes the version line, the compression
// flag and then the entries in vector order; parsing reads them back in the same order and stops
// at the first bad line. Both sides agree that "-" stands for an empty name. The hex helpers work
// on unsigned bytes, so 0x82 becomes "82".
std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Takes either letter case. An odd length fails before `bytes` is touched; a bad digit fails with
// the bytes decoded so far left in it.
bool FromHex(const std::string& hex, std::string& bytes) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) return false;
  bytes.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

std::string FormatManifest(const Manifest& manifest, const std::string& archiveName) {
  std::ostringstream out;
  out << "# nvx-arc manifest of " << archiveName << ": rebuild it with\n"
      << "#   nvx-arc pack " << archiveName << " --manifest " << Manifest::kFileName << " [--key K]\n"
      << "# Lines \"entry HEX FILE\": the entry name in Shift_JIS as hex (\"-\" takes FILE's name), then the file.\n"
      << "nvx-arc-manifest 1\n"
      << "compressed " << manifest.compressedFlag << "\n";
  for (const ManifestEntry& e : manifest.entries)
    out << "entry " << (e.sjisName.empty() ? std::string("-") : ToHex(e.sjisName)) << " " << e.file << "\n";
  return out.str();
}

// Resets `manifest` first; after a failure it may hold the entries read before the bad line.
bool ParseManifest(const std::string& text, Manifest& manifest, std::string& error) {
  manifest = Manifest{};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  bool sawHeader = false;
  while (std::getline(in, line)) {
    ++number;
    // getline removes only the LF, so a manifest saved with CR LF would otherwise keep a CR at the
    // end of each file name.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "line " + std::to_string(number) + ": " + why;
      return false;
    };
    size_t space = line.find(' ');
    std::string word = line.substr(0, space);
    std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (!sawHeader) {
      if (word != "nvx-arc-manifest" || rest != "1") return fail("not an nvx-arc manifest (version 1)");
      sawHeader = true;
    } else if (word == "compressed") {
      try {
        size_t used = 0;
        unsigned long value = std::stoul(rest, &used);
        // stoul stops at the first character that is no digit, so "1x" is caught by used = 1
        // against a length of 2.
        if (used != rest.size() || value > 0xFFFFFFFFul) return fail("bad compressed flag");
        manifest.compressedFlag = static_cast<uint32_t>(value);
      } catch (...) {
        return fail("bad compressed flag");
      }
    } else if (word == "entry") {
      // Splits at the first space only: "612e747874 a b.txt" gives the name a.txt and the file "a
      // b.txt".
      size_t gap = rest.find(' ');
      if (gap == std::string::npos || gap + 1 >= rest.size()) return fail("entry needs a name and a file");
      ManifestEntry entry;
      std::string hex = rest.substr(0, gap);
      if (hex != "-" && (!FromHex(hex, entry.sjisName) || entry.sjisName.empty())) return fail("bad hex name");
      entry.file = rest.substr(gap + 1);
      manifest.entries.push_back(std::move(entry));
    } else {
      return fail("unknown line '" + word + "'");
    }
  }
  if (!sawHeader) {
    error = "not an nvx-arc manifest";
    return false;
  }
  return true;
}
