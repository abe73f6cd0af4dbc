// The option file "sys/option.dat": every variable of the variable table, the settings record and the
// CG-seen flags, which outlive a run of the program; then movie.ini, which mirrors the display settings.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/save/SettingsRecord.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"

class CMovieIni;
class GameSettings;

using CgSeenBytes = std::array<uint8_t, CEventCgList::kSeenBytes>;

// What an option file holds, read whole before any of it is applied.
struct OptionFileContents {
  std::vector<IntVariable> ints;
  std::vector<StringVariable> strings;
  bool hasSettings = false;  // the earlier layout has no settings record
  SettingsRecord settings;
  CgSeenBytes seen{};
};

enum class OptionFileLayout {
  kCurrent,  // 679 + 48N + 292S bytes
  kOld,      // 259 + 48N + 292S bytes: no settings record
  kDamaged,  // any other size, or negative counts
};

// The file's bytes: N, S, every numeric then every string record, the settings record, the CG-seen flags.
std::string SerializeOptionFile(const VariableStore& variables, const SettingsRecord& settings,
                                const CgSeenBytes& seen);
// Reads the whole file into `out`; accepts each layout only at its exact size.
[[nodiscard]] OptionFileLayout ParseOptionFile(std::string_view bytes, OptionFileContents& out);
// File sizes of the two layouts for N numeric and S string variables.
constexpr uint64_t OptionFileSize(uint64_t ints, uint64_t strings) {
  return 8 + 48 * ints + 292 * strings + SettingsRecord::kBytes + CEventCgList::kSeenBytes;
}
constexpr uint64_t OldOptionFileSize(uint64_t ints, uint64_t strings) {
  return 8 + 48 * ints + 292 * strings + CEventCgList::kSeenBytes;
}

// The option file's operations over the application's variables, settings, CG-seen flags and movie.ini.
class COptionFile {
 public:
  static constexpr const char* kFolder = "sys";
  static constexpr const char* kFileName = "option.dat";
  static constexpr const char* kMovieIniName = "movie.ini";

  enum class ReadResult {
    kRead,           // the current layout
    kReadOldLayout,  // the earlier layout: the settings were reset to their defaults
    kMissing,        // nothing changed (movie.ini still read)
    kDamaged,        // nothing changed; the file was set aside as option.dat.bad and logged
  };

  COptionFile(VariableStore& variables, GameSettings& settings, CEventCgList& eventCgs, CMovieIni& movieIni)
      : m_variables(variables), m_settings(settings), m_eventCgs(eventCgs), m_movieIni(movieIni) {}

  // The folder sys/ and movie.ini are made under (the program's write folder).
  void SetWriteDirectory(const std::filesystem::path& dir) { m_writeDir = dir; }
  std::filesystem::path OptionPath() const { return m_writeDir / kFolder / kFileName; }
  std::filesystem::path MovieIniPath() const { return m_writeDir / kMovieIniName; }

  // The settings' default values.
  void ResetSettings();
  // option.dat through the crash-safe writer, then movie.ini from the display settings and g_anime_skip.
  // False (and a line in the game error log) when option.dat could not be written: the old file is then
  // as it was.
  [[nodiscard]] bool WriteOptionFile();
  // option.dat, then movie.ini over the display settings and g_anime_skip. The global variables are set
  // by name (clamped to today's ranges), the settings brought into range, the CG-seen flags replaced.
  [[nodiscard]] ReadResult ReadOptionFile();
  // A file read whole and found sound, applied (ReadOptionFile's last step).
  void Apply(const OptionFileContents& contents);

 private:
  void ReadMovieIni();

  VariableStore& m_variables;
  GameSettings& m_settings;
  CEventCgList& m_eventCgs;
  CMovieIni& m_movieIni;
  std::filesystem::path m_writeDir;
};
