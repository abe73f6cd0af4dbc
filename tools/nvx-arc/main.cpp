// nvx-arc: lists, extracts, builds and checks .arc archives, and scrambles .lib files.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Manifest.h"
#include "core/Settings.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/ArchiveWriter.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

namespace fs = std::filesystem;

namespace {

// Command-line front end for the archive classes: main parses the options, picks one command
// function and returns its result as the exit status. Results go to standard output, while notes
// and errors go to standard error, so the output can be piped. Names inside an archive are
// Shift_JIS and names on disk are UTF-8, and each command converts at that border and checks the
// name before it writes a file. Extracting and packing carry on after a bad entry to report the
// others too, and turn any failure into a nonzero status at the end.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

const char kUsageText[] =
    "usage: nvx-arc COMMAND ...\n"
    "\n"
    "  list ARCHIVE [--key K] [--json]            entries: name, size, stored length, offset\n"
    "  extract ARCHIVE [NAME...] [-o DIR] [--key K]\n"
    "                                             write entries as files into DIR (default .); a full\n"
    "                                             extraction also writes DIR/nvx-arc-manifest.txt\n"
    "  extract ARCHIVE [NAME...] --override-layout [-o GAME]\n"
    "                                             write the entries the game reads into the override\n"
    "                                             folder of the game in GAME (default .), as loose files\n"
    "  pack ARCHIVE FILE-OR-DIR... [--compress] [--key K]\n"
    "  pack ARCHIVE --manifest FILE [--key K]     build an archive (folders are walked, dot files skipped)\n"
    "  verify ARCHIVE [--key K] [--json]          read and decode every entry, report damage\n"
    "  scramble FILE -o OUT [--key K]             .lib scrambling (key: the .lib key)\n"
    "  descramble FILE -o OUT [--key K]\n"
    "\n"
    "  --key K    index key of the archive (default: the built-in key the game uses for it: the system\n"
    "             key for sys.arc, the archive key for every other archive); for scramble and\n"
    "             descramble, the .lib key (default: the built-in .lib key)\n"
    "  -q         quiet: only errors on standard error\n"
    "Exit status: 0 on full success, 1 when anything failed or was skipped, 2 on a usage error.\n";

// Filled once by ParseOptions and then only read. The optional fields tell an option that was not
// given from one given with an empty value, as in "--key=".
struct Options {
  std::string command;
  std::vector<std::string> positional;
  std::optional<std::string> key;
  std::optional<std::string> output;
  std::optional<std::string> manifest;
  bool compress = false;
  bool overrideLayout = false;
  bool json = false;
  bool quiet = false;
};

// Copied from Options once parsing has succeeded, so that Info can see it without every caller
// passing the options along. Error does not look at it.
bool g_quiet = false;

void Info(const std::string& text) {
  if (!g_quiet) std::fprintf(stderr, "%s\n", text.c_str());
}

void Error(const std::string& text) {
  std::fprintf(stderr, "nvx-arc: %s\n", text.c_str());
}

int Usage(const std::string& problem) {
  Error(problem);
  std::fputs(kUsageText, stderr);
  return kUsage;
}

// A path for the terminal, quoted, its control bytes shown as \xNN.
std::string Quote(const fs::path& path) {
  std::string out = "'";
  for (unsigned char c : path.string()) {
    if (c < 0x20 || c == 0x7F) {
      // Four characters and the final zero, such as \x1b, fit in the eight bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "'";
}

std::string Utf8Name(std::string_view sjisName) {
  return platform::SjisToUtf8(sjisName);
}

// A name for the terminal: control bytes of damaged names shown as \xNN instead of being sent as they are.
std::string Shown(std::string_view sjisName) {
  return platform::SjisForTerminal(sjisName);
}

// A wrong key tends to spoil everything at once, so the hint appears only when the damaged count
// equals the entry count. The test for more than 0 keeps an empty archive from giving it.
void HintKey(const CArchive& archive, int damaged) {
  if (damaged > 0 && static_cast<uint32_t>(damaged) == archive.EntryCount())
    Error("every entry is damaged: is the key right? (--key)");
}

// Length of the well-formed UTF-8 sequence at p (shortest form, no surrogates, at most U+10FFFF), or 0.
size_t Utf8SequenceLength(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || length > left) return 0;
  // The shift leaves just the payload bits of the lead byte: for a length of 3, 0x7F >> 3 is 0x0F,
  // so 0xE3 contributes 3.
  uint32_t code = length == 1 ? c : c & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (p[i] & 0x3F);
  }
  // Smallest code point for each length, indexed by the length itself. The bytes C0 80 decode to
  // 0, which is below 0x80, and are refused as an overlong form.
  static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// A JSON string of text that should be UTF-8: quotes, backslashes and control bytes escaped, and every
// byte that is not part of a well-formed UTF-8 sequence (a path in another encoding, a damaged name)
// written as U+FFFD, so the output is always valid JSON.
std::string JsonString(std::string_view text) {
  std::string out = "\"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = p[i];
    size_t length = Utf8SequenceLength(p + i, text.size() - i);
    if (length == 0) {
      out += "\\ufffd";
      // Moves on by one byte only, so a valid sequence right after a broken one is still found. A
      // three-byte character cut after two bytes gives two replacement marks.
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else {
      // Copies the whole sequence at once; its later bytes must not be looked at as if they
      // started a character.
      out.append(text.substr(i, length));
      i += length;
    }
  }
  return out + "\"";
}

// The damage of the header or index as JSON: null or the reason.
std::string JsonDamage(const CArchive& archive) {
  return archive.Damage().empty() ? std::string("null") : JsonString(archive.Damage());
}

// A file name from the archive, as written on disk: UTF-8, never leaving the folder.
bool IsSafeDiskName(const std::string& utf8) {
  if (utf8.empty() || utf8 == "." || utf8 == "..") return false;
  for (unsigned char c : utf8)
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// --key, else the built-in key the game uses for that file: the system key for sys.arc, the archive key otherwise.
std::string KeyFor(const fs::path& archive, const Options& options) {
  if (options.key) return *options.key;
  if (platform::SjisEqualNoCase(archive.filename().string(), "sys.arc")) return std::string(keys::kDefaultSystemKey);
  return std::string(keys::kDefaultArchiveKey);
}

// False when the file cannot be opened at all. A damaged header or index (the archive then holds the whole
// entries that are there, or none) is named here; the commands count it as a failure.
bool OpenArchive(CArchive& archive, const std::string& path, const Options& options) {
  // Messages are turned off because the commands report errors themselves, and the key is set
  // before Open, which reads the index.
  archive.SetShowMessages(false);
  archive.SetKey(KeyFor(path, options));
  if (!archive.Open(path)) {
    Error(Quote(path) + ": " + archive.LastError());
    return false;
  }
  // Damage does not make this return false, so each caller has to check Damage() again when it
  // works out its exit status.
  if (!archive.Damage().empty()) Error(Quote(path) + ": " + archive.Damage());
  return true;
}

// ---- list ----

int List(const Options& options) {
  if (options.positional.size() != 1) return Usage("list takes one archive");
  CArchive archive;
  if (!OpenArchive(archive, options.positional[0], options)) {
    // Even a failed open prints one JSON object, so a program reading standard output always gets
    // something to parse here.
    if (options.json)
      std::printf("{\"archive\": %s, \"error\": %s}\n", JsonString(options.positional[0]).c_str(),
                  JsonString(archive.LastError()).c_str());
    return kFailed;
  }
  int damaged = 0;
  std::string out;
  if (options.json) {
    out = "{\"archive\": " + JsonString(options.positional[0]) +
          ", \"compressed\": " + std::to_string(archive.CompressedFlag()) + ", \"damage\": " + JsonDamage(archive) +
          ", \"entries\": [";
  }
  // Works from the index alone and decodes no contents; damage inside an entry's data is found by
  // verify, not here.
  for (const ArchiveRecord& e : archive.Entries()) {
    if (e.damage) {
      ++damaged;
      Error(Quote(options.positional[0]) + ": entry " + std::to_string(e.position) + " '" + Shown(e.name) +
            "': " + e.damage);
    }
    if (options.json) {
      // The comma goes before each entry except the one at position 0, which relies on Entries()
      // starting there.
      if (e.position) out += ",";
      out += "\n  {\"name\": " + JsonString(Utf8Name(e.name)) + ", \"sjis\": \"" + ToHex(e.name) +
             "\", \"size\": " + std::to_string(e.size) + ", \"stored\": " + std::to_string(e.stored) +
             ", \"offset\": " + std::to_string(e.offset) +
             ", \"damage\": " + (e.damage ? JsonString(e.damage) : std::string("null")) + "}";
    } else {
      out += Shown(e.name) + "\t" + std::to_string(e.size) + "\t" + std::to_string(e.stored) + "\t" +
             std::to_string(e.offset) + "\n";
    }
  }
  if (options.json) out += "\n]}\n";
  std::fputs(out.c_str(), stdout);
  Info(std::to_string(archive.EntryCount()) + " entries" + (archive.IsCompressed() ? ", compressed" : ""));
  HintKey(archive, damaged);
  // Damage to the header or index fails the command even when each entry that was found is whole.
  return damaged || !archive.Damage().empty() ? kFailed : kOk;
}

// ---- verify ----

int Verify(const Options& options) {
  if (options.positional.size() != 1) return Usage("verify takes one archive");
  const std::string& path = options.positional[0];
  CArchive archive;
  if (!OpenArchive(archive, path, options)) {
    if (options.json)
      std::printf("{\"archive\": %s, \"ok\": false, \"error\": %s}\n", JsonString(path).c_str(),
                  JsonString(archive.LastError()).c_str());
    return kFailed;
  }
  int damaged = 0;
  std::string json;
  std::vector<uint8_t> buffer;
  for (const ArchiveRecord& e : archive.Entries()) {
    std::string status = "ok";
    std::string why;
    // The entry a lookup by this name gives. Comparing its address with &e below shows whether
    // this entry is the one in use, so both must point into the same list.
    const ArchiveRecord* current = archive.FindAny(e.name);
    // Tested before damage: an entry with nothing stored has nothing to decode and counts as
    // "empty", not as a failure.
    if (e.stored == 0) {
      status = "empty";
    } else if (e.damage) {
      // Its size is not to be trusted, so nothing is allocated for it.
      status = "damaged";
      why = e.damage;
    } else {
      buffer.assign(e.size, 0);
      // The decoded bytes are thrown away; only success or the reason in `why` matters. The buffer
      // is kept between entries to save allocations.
      if (!archive.ReadRecord(e, buffer.data(), buffer.size(), &why)) status = "damaged";
    }
    // Only a sound entry becomes "replaced". A damaged one keeps that status even when a later
    // entry hides it, so the damage still counts.
    if (status == "ok" && current != &e) {
      status = "replaced";
      Info(Quote(path) + ": entry " + std::to_string(e.position) + " '" + Shown(e.name) +
           "' is replaced by a later entry of the same name");
    }
    if (status == "damaged") {
      ++damaged;
      // In text mode only damaged entries are printed, so standard output stays empty for an
      // archive without any.
      if (!options.json) std::printf("%s\t%u\tdamaged: %s\n", Shown(e.name).c_str(), e.position, why.c_str());
    }
    if (options.json) {
      if (e.position) json += ",";
      json += "\n  {\"name\": " + JsonString(Utf8Name(e.name)) + ", \"position\": " + std::to_string(e.position) +
              ", \"status\": \"" + status + "\"" + (why.empty() ? std::string() : ", \"error\": " + JsonString(why)) +
              "}";
    }
  }
  // The results are collected first because "ok" and the damaged count stand ahead of them in the
  // object and are known only after the loop.
  if (options.json)
    std::printf(
        "{\"archive\": %s, \"ok\": %s, \"damage\": %s, \"entries\": %u, \"damaged\": %d, \"results\": [%s\n]}\n",
        JsonString(path).c_str(), damaged || !archive.Damage().empty() ? "false" : "true", JsonDamage(archive).c_str(),
        archive.EntryCount(), damaged, json.c_str());
  Info(Quote(path) + ": " + std::to_string(archive.EntryCount()) + " entries, " + std::to_string(damaged) + " damaged");
  HintKey(archive, damaged);
  return damaged || !archive.Damage().empty() ? kFailed : kOk;
}

// ---- extract ----

// The entries the game reads, as loose files of the override folder of the game in `-o` (its nvx.ini may
// name another folder): named so that the game's lookup finds them, one file per name, no manifest.
int ExtractToOverride(const Options& options) {
  const std::string& path = options.positional[0];
  CArchive archive;
  if (!OpenArchive(archive, path, options)) return kFailed;
  fs::path game = options.output ? fs::path(*options.output) : fs::path(".");
  std::error_code ec;
  // Has to come before OverrideDirectorySetting, which takes the folder from the settings loaded
  // here.
  AppSettings().LoadIni(game / "nvx.ini");
  fs::path dir = OverrideDirectorySetting(fs::absolute(game, ec));
  // An empty path means the setting turns the override folder off, so there is no place to write
  // to.
  if (dir.empty()) {
    Error(Quote(game / "nvx.ini") + ": override_dir names no folder");
    return kFailed;
  }
  fs::create_directories(dir, ec);
  // The result of this check decides, not the error of create_directories, so a folder that
  // already exists is fine.
  if (!fs::is_directory(dir, ec)) {
    Error(Quote(dir) + ": cannot create the folder");
    return kFailed;
  }
  // Files already there, by folded name: a new one of the same name replaces the old file.
  std::map<std::string, std::string> present;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    // Maps the folded Shift_JIS name to the spelling on disk. With Main.txt present, an entry
    // MAIN.TXT is written to Main.txt instead of leaving two files that the lookup could not tell
    // apart on a case-sensitive disk.
    present[CArchive::NormaliseName(platform::Utf8ToSjis(name))] = name;
  }

  std::vector<const ArchiveRecord*> chosen;
  // Starts at 1 for a damaged header or index, so the command fails even if every chosen entry is
  // written.
  int failures = archive.Damage().empty() ? 0 : 1;
  if (options.positional.size() == 1) {
    for (const ArchiveRecord& e : archive.Entries())
      if (archive.FindAny(e.name) == &e) chosen.push_back(&e);  // a later entry of the name hides this one
  } else {
    for (size_t i = 1; i < options.positional.size(); ++i) {
      // Names on the command line are converted to Shift_JIS to match the index. A missing one is
      // counted and the rest are still extracted.
      const ArchiveRecord* e = archive.FindAny(platform::Utf8ToSjis(options.positional[i]));
      if (!e) {
        Error(Quote(path) + ": no entry '" + options.positional[i] + "'");
        ++failures;
      } else {
        chosen.push_back(e);
      }
    }
  }
  std::vector<uint8_t> buffer;
  int written = 0;
  for (const ArchiveRecord* e : chosen) {
    std::string where = Quote(path) + ": entry " + std::to_string(e->position) + " '" + Shown(e->name) + "'";
    const std::string utf8 = Utf8Name(e->name);
    // The name must survive the way to UTF-8 and back byte for byte; otherwise the file on disk
    // would stand for a different entry name.
    const bool converts = platform::Utf8ToSjis(utf8) == e->name;
    // The order matters: IsSafeDiskName refuses an empty name before e->name[0] is looked at.
    if (!IsPlainFileName(e->name) || !IsSafeDiskName(utf8) || !converts || e->name[0] == '.') {
      Error(where + ": refused, the game could not find it under any file name of the override folder");
      ++failures;
      continue;
    }
    if (e->stored == 0) {
      Info(where + ": empty, skipped (an empty file takes the place of nothing)");
      continue;
    }
    std::string why = e->damage ? e->damage : "";
    // Memory is set aside only for undamaged entries, whose size can be relied on. The condition
    // below then skips ReadRecord for a damaged one.
    if (!e->damage) buffer.assign(e->size, 0);
    if (e->damage || !archive.ReadRecord(*e, buffer.data(), buffer.size(), &why)) {
      Error(where + ": " + why);
      ++failures;
      continue;
    }
    std::string key = CArchive::NormaliseName(e->name);
    // Takes the spelling already on disk if there is one. Storing it back lets a later entry with
    // the same folded name land on the same file.
    std::string diskName = present.count(key) ? present[key] : utf8;
    present[key] = diskName;
    std::string writeError;
    if (!platform::WriteFileAtomic(dir / diskName,
                                   std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()),
                                   &writeError)) {
      Error(Quote(dir / diskName) + ": " + writeError);
      ++failures;
      continue;
    }
    ++written;
  }
  Info("extracted " + std::to_string(written) + " of " + std::to_string(chosen.size()) + " entries into " + Quote(dir) +
       (failures ? ", " + std::to_string(failures) + " failed" : ""));
  return failures ? kFailed : kOk;
}

int Extract(const Options& options) {
  if (options.positional.empty()) return Usage("extract takes an archive");
  // The override layout has its own rules for names, duplicates and empty entries, and writes no
  // manifest, so it branches off before anything here runs.
  if (options.overrideLayout) return ExtractToOverride(options);
  const std::string& path = options.positional[0];
  CArchive archive;
  if (!OpenArchive(archive, path, options)) return kFailed;
  fs::path dir = options.output ? fs::path(*options.output) : fs::path(".");
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    Error(Quote(dir) + ": cannot create the folder");
    return kFailed;
  }

  std::vector<const ArchiveRecord*> chosen;
  int failures = archive.Damage().empty() ? 0 : 1;
  bool whole = options.positional.size() == 1;
  if (whole) {
    // Unlike the override layout, a full extraction keeps entries hidden by a later one, so that
    // the manifest can list them too.
    for (const ArchiveRecord& e : archive.Entries()) chosen.push_back(&e);
  } else {
    for (size_t i = 1; i < options.positional.size(); ++i) {
      const ArchiveRecord* e = archive.FindAny(platform::Utf8ToSjis(options.positional[i]));
      if (!e) {
        Error(Quote(path) + ": no entry '" + options.positional[i] + "'");
        ++failures;
      } else {
        chosen.push_back(e);
      }
    }
  }

  Manifest manifest;
  manifest.compressedFlag = archive.CompressedFlag();
  // Disk names already used, folded so that names differing in case do not overwrite each other.
  std::set<std::string> used = {CArchive::NormaliseName(Manifest::kFileName)};
  std::vector<uint8_t> buffer;
  int written = 0;
  for (const ArchiveRecord* e : chosen) {
    std::string shown = Utf8Name(e->name);
    std::string where = Quote(path) + ": entry " + std::to_string(e->position) + " '" + Shown(e->name) + "'";
    if (!IsPlainFileName(e->name) || !IsSafeDiskName(shown)) {
      Error(where + ": refused, the name is not a plain file name");
      ++failures;
      continue;
    }
    std::string why = e->damage ? e->damage : "";
    if (!e->damage && e->stored != 0) buffer.assign(e->size, 0);
    // An entry with nothing stored skips the read and is written as an empty file.
    if (e->damage || (e->stored != 0 && !archive.ReadRecord(*e, buffer.data(), buffer.size(), &why))) {
      Error(where + ": " + why);
      ++failures;
      continue;
    }
    // The buffer may still hold the previous entry's bytes, which would otherwise end up in the
    // empty file.
    if (e->stored == 0) buffer.clear();
    std::string diskName = shown;
    // Numbers always start from the original name: three entries named a.txt become a.txt, a~2.txt
    // and a~3.txt.
    for (int n = 2; used.count(CArchive::NormaliseName(diskName)); ++n) {
      fs::path p(shown);
      diskName = p.stem().string() + "~" + std::to_string(n) + p.extension().string();
    }
    used.insert(CArchive::NormaliseName(diskName));
    std::string writeError;
    if (!platform::WriteFileAtomic(dir / diskName,
                                   std::string_view(reinterpret_cast<const char*>(buffer.data()), buffer.size()),
                                   &writeError)) {
      Error(Quote(dir / diskName) + ": " + writeError);
      ++failures;
      continue;
    }
    ++written;
    // Reached only after a successful write. The original Shift_JIS name goes in beside the disk
    // name, so a renamed file gets its entry name back when it is packed.
    manifest.entries.push_back({e->name, diskName});
  }
  // A partial extraction writes no manifest, as packing from it would build an archive with just
  // the chosen entries.
  if (whole) {
    std::string writeError;
    if (!platform::WriteFileAtomic(dir / Manifest::kFileName,
                                   FormatManifest(manifest, fs::path(path).filename().string()), &writeError)) {
      Error(Quote(dir / Manifest::kFileName) + ": " + writeError);
      ++failures;
    }
  }
  Info("extracted " + std::to_string(written) + " of " + std::to_string(chosen.size()) + " entries into " + Quote(dir) +
       (failures ? ", " + std::to_string(failures) + " failed" : ""));
  return failures ? kFailed : kOk;
}

// ---- pack ----

struct PackInput {
  fs::path file;
  std::string sjisName;  // empty: from the file's name
};

// Whether `file`, found inside `folder` (both as the walk or the manifest gives them), is a link whose
// final target lies outside the folder, or that leads nowhere.
bool LinkLeavesFolder(const fs::path& file, const fs::path& folder) {
  std::error_code ec;
  // Plain files pass at once; only the last component is tested for being a link.
  if (!fs::is_symlink(file, ec)) return false;
  fs::path target = fs::canonical(file, ec);
  // canonical fails when the target does not exist, so a dangling link counts as leaving the
  // folder.
  if (ec) return true;
  fs::path root = fs::canonical(folder, ec);
  if (ec) return true;
  // Compares whole path components, not characters. For the root /a/b, the target /a/b/x uses up
  // the root and is inside, while /a/bc/x differs at the second name and is outside.
  auto [rootEnd, targetEnd] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  return rootEnd != root.end();
}

void SkipLink(const fs::path& file, const fs::path& folder) {
  Error(Quote(file) + ": skipped, a link to a file outside " + Quote(folder));
}

// Files to pack, from files named on the command line and the folders walked. Links in a folder that
// lead out of it are skipped (counted in `skipped`), so packing a folder never takes in other files.
bool CollectInputs(const std::vector<std::string>& args, std::vector<PackInput>& inputs, int& skipped) {
  bool ok = true;
  for (const std::string& arg : args) {
    std::error_code ec;
    fs::path p(arg);
    if (fs::is_directory(p, ec)) {
      std::vector<fs::path> found;
      // An error ends the walk through `ec` and is reported after the loop; the files found up to
      // then are still added, but the false result stops Pack.
      for (auto it = fs::recursive_directory_iterator(p, ec); !ec && it != fs::recursive_directory_iterator();
           it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
          // Without this the walk would still go into a dot folder and pick up the files in it.
          if (it->is_directory(ec)) it.disable_recursion_pending();
          continue;
        }
        // Lets a folder written by extract be packed again without its manifest becoming an entry.
        if (name == Manifest::kFileName) continue;
        if (!it->is_regular_file(ec)) continue;
        if (LinkLeavesFolder(it->path(), p)) {
          SkipLink(it->path(), p);
          ++skipped;
          continue;
        }
        found.push_back(it->path());
      }
      if (ec) {
        Error(Quote(p) + ": " + ec.message());
        ok = false;
      }
      // The order of a directory walk is not specified. Sorting makes the entry order the same on
      // each run; the order of the arguments themselves is kept.
      std::sort(found.begin(), found.end());
      for (const fs::path& f : found) inputs.push_back({f, {}});
    } else if (fs::is_regular_file(p, ec)) {
      inputs.push_back({p, {}});
    } else {
      Error(Quote(p) + ": no such file or folder");
      ok = false;
    }
  }
  return ok;
}

int Pack(const Options& options) {
  if (options.positional.empty()) return Usage("pack takes an archive to write");
  const fs::path out = options.positional[0];
  std::vector<PackInput> inputs;
  int skipped = 0;
  // The option gives 1, while a manifest may carry any 32-bit value, which is handed to
  // BuildArchive as it stands.
  uint32_t flag = options.compress ? 1 : 0;
  if (options.manifest) {
    if (options.positional.size() != 1) return Usage("pack --manifest takes no other files");
    if (options.compress) return Usage("--compress cannot be combined with --manifest (the manifest says)");
    std::string text, error;
    if (!platform::ReadWholeFile(*options.manifest, text)) {
      Error(Quote(*options.manifest) + ": cannot be read");
      return kFailed;
    }
    Manifest manifest;
    if (!ParseManifest(text, manifest, error)) {
      Error(Quote(*options.manifest) + ": " + error);
      return kFailed;
    }
    flag = manifest.compressedFlag;
    // Files are looked up beside the manifest, not in the current folder. A manifest given without
    // a folder has an empty parent path, which becomes "." below.
    fs::path base = fs::path(*options.manifest).parent_path();
    for (const ManifestEntry& e : manifest.entries) {
      // A name with a separator or ".." would reach outside the manifest's folder. This stops the
      // whole command, whereas a link that leads out is only skipped and counted.
      if (!IsSafeDiskName(e.file)) {
        Error(Quote(*options.manifest) + ": '" + e.file + "' is not a plain file name");
        return kFailed;
      }
      fs::path file = (base.empty() ? fs::path(".") : base) / e.file;
      if (LinkLeavesFolder(file, file.parent_path())) {
        SkipLink(file, file.parent_path());
        ++skipped;
        continue;
      }
      inputs.push_back({file, e.sjisName});
    }
  } else {
    if (options.positional.size() < 2) return Usage("pack takes files or folders to pack");
    if (!CollectInputs({options.positional.begin() + 1, options.positional.end()}, inputs, skipped)) return kFailed;
  }

  std::vector<ArchiveSource> sources;
  // Keys are folded like the archive's own lookup, so a.txt and A.TXT clash. Only the file name
  // makes the entry name, so files of the same name in two subfolders clash as well.
  std::map<std::string, fs::path> seen;  // normalised name -> file
  bool ok = true;
  // Each bad input clears `ok` and the loop goes on, so one run names all the problems. Nothing is
  // written unless every input passes.
  for (const PackInput& in : inputs) {
    std::string name = in.sjisName;
    if (name.empty()) {
      bool converted = true;
      // The flag reports characters that Shift_JIS cannot hold; without it the entry would
      // silently get a different name.
      name = platform::Utf8ToSjis(in.file.filename().string(), &converted);
      if (!converted) {
        Error(Quote(in.file) + ": the name cannot be written in Shift_JIS");
        ok = false;
        continue;
      }
    }
    // Measured in Shift_JIS bytes, not characters: sixteen two-byte characters make 32 bytes and
    // are over the limit of 31 given in the message.
    if (name.size() >= ArchiveRecord::kNameBytes) {
      Error(Quote(in.file) + ": the name takes " + std::to_string(name.size()) +
            " bytes in Shift_JIS; an entry name holds at most 31");
      ok = false;
      continue;
    }
    if (!IsPlainFileName(name)) {
      Error(Quote(in.file) + ": the name is not a plain file name");
      ok = false;
      continue;
    }
    auto [it, fresh] = seen.emplace(CArchive::NormaliseName(name), in.file);
    if (!fresh) {
      Error(Quote(in.file) + ": the same entry name as " + Quote(it->second));
      ok = false;
      continue;
    }
    std::string bytes;
    if (!platform::ReadWholeFile(in.file, bytes)) {
      Error(Quote(in.file) + ": cannot be read");
      ok = false;
      continue;
    }
    if (bytes.empty()) Info(Quote(in.file) + ": empty; the game treats an empty entry as absent");
    sources.push_back({name, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  if (!ok) return kFailed;

  std::string archive, error;
  // The archive is built completely in memory before the output is touched, so a failure here
  // leaves an existing file as it was.
  if (!BuildArchive(sources, flag, KeyFor(out, options), archive, &error)) {
    Error(Quote(out) + ": " + error);
    return kFailed;
  }
  std::error_code ec;
  // The error is not checked here: if the folder cannot be made, the write below fails and reports
  // it.
  if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
  if (!platform::WriteFileAtomic(out, archive, &error)) {
    Error(Quote(out) + ": " + error);
    return kFailed;
  }
  Info("packed " + std::to_string(sources.size()) + " entries into " + Quote(out) + (flag ? " (compressed)" : "") +
       ", " + std::to_string(archive.size()) + " bytes" +
       (skipped ? ", " + std::to_string(skipped) + " link(s) skipped" : ""));
  // The archive has been written even when links were left out; the status only tells the caller
  // that it is not complete.
  return skipped ? kFailed : kOk;
}

// ---- scramble / descramble ----

int Scramble(const Options& options, bool scramble) {
  if (options.positional.size() != 1) return Usage(options.command + " takes one file");
  if (!options.output) return Usage(options.command + " needs -o OUT");
  std::string bytes;
  if (!platform::ReadWholeFile(options.positional[0], bytes)) {
    Error(Quote(options.positional[0]) + ": cannot be read");
    return kFailed;
  }
  std::string key = options.key ? platform::Utf8ToSjis(*options.key) : DefaultLibKey();
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  if (scramble)
    ScrambleBuffer(data, bytes.size(), key);
  else
    DescrambleBuffer(data, bytes.size(), key);
  std::string error;
  if (!platform::WriteFileAtomic(*options.output, bytes, &error)) {
    Error(Quote(*options.output) + ": " + error);
    return kFailed;
  }
  Info((scramble ? "scrambled " : "descrambled ") + Quote(options.positional[0]) + " into " + Quote(*options.output));
  return kOk;
}

// Starts at 2 because argv[1] is the command. Options and positional arguments may be mixed, and a
// repeated option keeps its last value.
bool ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
  for (int i = 2; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const std::string& name, std::optional<std::string>& slot) -> bool {
      if (arg == name) {
        if (i + 1 >= argc) {
          problem = name + " needs a value";
          return false;
        }
        // `i` is captured by reference, so the loop also steps over the value. It is taken
        // whatever it looks like, even with a leading dash.
        slot = argv[++i];
        return true;
      }
      // Cuts the name and the "=" off: for "--key=abc" the name has 5 characters, so the value
      // starts at 6. The form was already checked by `is`.
      slot = arg.substr(name.size() + 1);
      return true;
    };
    // Matches the exact name or the name followed by "=", so "--keys" is not mistaken for "--key".
    auto is = [&](const std::string& name) { return arg == name || arg.rfind(name + "=", 0) == 0; };
    if (is("--key")) {
      if (!value("--key", options.key)) return false;
    } else if (is("-o") || is("--output")) {
      // The spelling actually used has to be passed on, because its length decides where the value
      // begins in the "=" form.
      if (!value(arg.rfind("--output", 0) == 0 ? "--output" : "-o", options.output)) return false;
    } else if (is("--manifest")) {
      if (!value("--manifest", options.manifest)) return false;
    } else if (arg == "--compress") {
      options.compress = true;
    } else if (arg == "--override-layout") {
      options.overrideLayout = true;
    } else if (arg == "--json") {
      options.json = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--") {
      // Everything after "--" is positional, which is how a file whose name begins with a dash can
      // be given.
      for (++i; i < argc; ++i) options.positional.push_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      problem = "unknown option " + arg;
      return false;
    } else {
      options.positional.push_back(arg);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage("no command given");
  Options options;
  options.command = argv[1];
  // Help is recognised only in place of the command and goes to standard output with status 0; a
  // usage error prints the same text to standard error with status 2.
  if (options.command == "-h" || options.command == "--help" || options.command == "help") {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  std::string problem;
  if (!ParseOptions(argc, argv, options, problem)) return Usage(problem);
  g_quiet = options.quiet;
  // Checked before any command runs, so an option that does not fit is refused and not quietly
  // ignored.
  if (options.json && options.command != "list" && options.command != "verify")
    return Usage("--json is for list and verify");
  if (options.overrideLayout && options.command != "extract") return Usage("--override-layout is for extract");
  if (options.command == "list") return List(options);
  if (options.command == "verify") return Verify(options);
  if (options.command == "extract") return Extract(options);
  if (options.command == "pack") return Pack(options);
  if (options.command == "scramble") return Scramble(options, true);
  if (options.command == "descramble") return Scramble(options, false);
  return Usage("unknown command '" + options.command + "'");
}
