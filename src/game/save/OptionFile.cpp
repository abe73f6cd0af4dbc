// The option file: written whole through the crash-safe writer, read whole and checked before any of it
// is applied.
#include "game/save/OptionFile.h"

#include <cstring>
#include <system_error>

#include "core/GameErrorLog.h"
#include "game/MovieIni.h"
#include "game/save/GameSettings.h"
#include "platform/AtomicFile.h"

namespace {

// Turns the variables, the settings record and the CG-seen flags into one run of bytes and back,
// and keeps movie.ini in step with them. Reading goes through a separate OptionFileContents: only
// a file that parses to its last byte reaches Apply, so a damaged one leaves the objects in use
// alone. In both directions movie.ini comes after option.dat, so on reading its display values win
// over those just applied.
void WriteName(StateWriter& out, const char (&name)[32]) {
  for (char c : name) out.Field(static_cast<uint8_t>(c));
}

// Names and values are taken as stored: a 32-byte name has no terminator, so none is forced into it.
template <size_t N>
void ReadRaw(StateReader& in, char (&text)[N]) {
  for (char& c : text) {
    uint8_t byte;
    in.Field(byte);
    c = static_cast<char>(byte);
  }
}

}  // namespace

std::string SerializeOptionFile(const VariableStore& variables, const SettingsRecord& settings,
                                const CgSeenBytes& seen) {
  StateWriter out;
  // The counts lead the file because the parser works out the expected size from them before it
  // reads any record.
  out.Field(static_cast<int32_t>(variables.Ints().size()));
  out.Field(static_cast<int32_t>(variables.Strings().size()));
  for (const IntVariable& v : variables.Ints()) {
    // The order of the fields has to match ParseOptionFile. A numeric record takes 48 bytes, 32 of
    // them the name; a change here also changes the size formulas in the header.
    out.Field(v.row);
    WriteName(out, v.name);
    out.Field(v.value);
    out.Field(v.min);
    out.Field(v.max);
  }
  for (const StringVariable& v : variables.Strings()) {
    out.Field(v.row);
    WriteName(out, v.name);
    // The whole array is written, terminator or not, so that every string record has the same 292
    // bytes.
    for (char c : v.value) out.Field(static_cast<uint8_t>(c));
  }
  WriteSettingsRecord(out, settings);
  for (uint8_t b : seen) out.Field(b);
  const auto& bytes = out.Bytes();
  return std::string(bytes.begin(), bytes.end());
}

OptionFileLayout ParseOptionFile(std::string_view bytes, OptionFileContents& out) {
  StateReader in(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  int32_t ints = 0, strings = 0;
  in.Field(ints);
  in.Field(strings);
  // Negative counts have to go before the casts below, where -1 would become a huge unsigned
  // number.
  if (!in.Ok() || ints < 0 || strings < 0) return OptionFileLayout::kDamaged;
  OptionFileLayout layout;
  // At equal counts the two layouts differ by the 420 bytes of the settings record, so a size fits
  // one of them at most. With 2 numeric variables and 1 string, 1067 bytes is the current layout
  // and 647 the old one.
  if (bytes.size() == OptionFileSize(uint64_t(ints), uint64_t(strings)))
    layout = OptionFileLayout::kCurrent;
  else if (bytes.size() == OldOptionFileSize(uint64_t(ints), uint64_t(strings)))
    layout = OptionFileLayout::kOld;
  else
    return OptionFileLayout::kDamaged;
  // The size matched, so the counts are bounded by the file's bytes.
  OptionFileContents contents;
  contents.ints.resize(size_t(ints));
  contents.strings.resize(size_t(strings));
  for (IntVariable& v : contents.ints) {
    in.Field(v.row);
    ReadRaw(in, v.name);
    in.Field(v.value);
    in.Field(v.min);
    in.Field(v.max);
  }
  for (StringVariable& v : contents.strings) {
    in.Field(v.row);
    ReadRaw(in, v.name);
    ReadRaw(in, v.value);
  }
  // In the old layout the CG-seen flags follow the strings directly; reading a settings record
  // there would swallow them.
  contents.hasSettings = layout == OptionFileLayout::kCurrent;
  if (contents.hasSettings && !ReadSettingsRecord(in, contents.settings)) return OptionFileLayout::kDamaged;
  for (uint8_t& b : contents.seen) in.Field(b);
  // The size already fitted, so this catches a size formula and a set of fields read that no
  // longer agree.
  if (!in.Ok() || in.Remaining() != 0) return OptionFileLayout::kDamaged;
  // The only assignment to out: after kDamaged the caller's contents are unchanged.
  out = std::move(contents);
  return layout;
}

// ---- COptionFile

void COptionFile::ResetSettings() {
  m_settings.Reset();
}

// movie.ini is written even when option.dat failed. Its own failure is logged but does not change
// the result, which speaks for option.dat alone.
bool COptionFile::WriteOptionFile() {
  std::error_code ec;
  std::filesystem::create_directories(m_writeDir / kFolder, ec);  // a failure shows in the write below
  const std::filesystem::path path = OptionPath();
  std::string error;
  bool written = platform::WriteFileAtomic(
      path, SerializeOptionFile(m_variables, m_settings.Record(), m_eventCgs.SeenBytes()), &error);
  if (!written) GameErrorLog().ReportDetail("the option file cannot be written (" + error + ")", path.string());
  DisplayOptions display = m_settings.Display(m_variables.GetInt("g_anime_skip"));
  if (!m_movieIni.Write(MovieIniPath(), display))
    GameErrorLog().ReportDetail("the display options cannot be written", MovieIniPath().string());
  return written;
}

COptionFile::ReadResult COptionFile::ReadOptionFile() {
  const std::filesystem::path path = OptionPath();
  std::error_code ec;
  ReadResult result = ReadResult::kMissing;
  std::string bytes;
  if (std::filesystem::exists(path, ec) && platform::ReadWholeFile(path, bytes)) {
    OptionFileContents contents;
    OptionFileLayout layout = ParseOptionFile(bytes, contents);
    if (layout == OptionFileLayout::kDamaged) {
      // Kept for the player (or a bug report); the next write makes a fresh file from what is in memory.
      std::filesystem::path aside = path;
      aside += ".bad";
      // An earlier option.dat.bad is replaced. The outcome in ec picks the wording of the message
      // below.
      std::filesystem::rename(path, aside, ec);
      GameErrorLog().ReportDetail("the option file is damaged (" + std::to_string(bytes.size()) +
                                      " bytes, of no layout); the settings in use are kept and the file " +
                                      (ec ? "could not be set aside" : "is set aside as option.dat.bad"),
                                  path.string());
      result = ReadResult::kDamaged;
    } else {
      Apply(contents);
      result = layout == OptionFileLayout::kCurrent ? ReadResult::kRead : ReadResult::kReadOldLayout;
    }
  } else if (std::filesystem::exists(path, ec)) {
    // The file is there but its bytes could not be fetched; unlike a damaged one it keeps its
    // name.
    GameErrorLog().ReportDetail("the option file cannot be read; the settings in use are kept", path.string());
    result = ReadResult::kDamaged;
  }
  // Runs whatever became of option.dat, and after Apply, which would otherwise overwrite the
  // display values from movie.ini.
  ReadMovieIni();
  return result;
}

// Variables are matched by name; the row and range stored in the file are not used, so a reordered
// table still gets the right values.
void COptionFile::Apply(const OptionFileContents& contents) {
  for (const IntVariable& v : contents.ints) {
    std::string_view name = VariableStore::NameOf(v.name);
    // The file holds every variable, but only global ones are taken back; the others keep their
    // present values.
    if (VariableStore::IsGlobal(name)) m_variables.SetInt(name, v.value);
  }
  for (const StringVariable& v : contents.strings) {
    std::string_view name = VariableStore::NameOf(v.name);
    // A value may fill all 256 bytes without a terminator, so the search for its end is bounded.
    if (VariableStore::IsGlobal(name)) m_variables.SetString(name, std::string_view(v.value, strnlen(v.value, 256)));
  }
  if (contents.hasSettings) {
    // Corrected in a copy, so the record in use never holds a value that is out of range.
    SettingsRecord settings = contents.settings;
    std::vector<std::string> fixed = BringSettingsIntoRange(settings);
    if (!fixed.empty()) {
      std::string names;
      for (const std::string& name : fixed) names += (names.empty() ? "" : ", ") + name;
      GameErrorLog().ReportDetail("option file: settings out of range set to their defaults: " + names,
                                  OptionPath().string());
    }
    m_settings.EditRecord() = settings;
  } else {
    // An old file says nothing about settings, so they go to the defaults instead of staying as
    // they were.
    m_settings.Reset();
  }
  m_eventCgs.SeenBytes() = contents.seen;
}

void COptionFile::ReadMovieIni() {
  DisplayOptions display = m_settings.Display(m_variables.GetInt("g_anime_skip"));
  // Without a readable movie.ini, the record and g_anime_skip stay as they are.
  if (!m_movieIni.Read(MovieIniPath(), display)) return;
  m_settings.SetDisplay(display);
  m_variables.SetInt("g_anime_skip", display.animeSkip);
}
