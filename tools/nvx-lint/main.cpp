// nvx-lint: checks a game's scripts and tables as the engine reads them, without running them.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ScriptLint.h"
#include "core/GameErrorLog.h"
#include "core/Settings.h"
#include "platform/Backend.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Archive.h"
#include "resource/FileSystem.h"

namespace fs = std::filesystem;

namespace {

// Parses the command line into settings, opens the game's archives under a headless backend, runs
// the lint over them and prints each problem on standard output. The backend and the error log are
// made current before the archives open, so that lines logged while opening can be collected and
// turned into problems ahead of the lint's own. The log is detached once those are read, while the
// file system and the backend stay current until the lint has run and its problems are printed.
// Data that cannot be read ends the run before the lint starts, with the status of a usage error.
constexpr int kClean = 0;
constexpr int kProblems = 1;
constexpr int kUsage = 2;  // also: the data cannot be read

const char kUsageText[] =
    "usage: nvx-lint [--data DIR] [--json] [options] [SCRIPT...]\n"
    "\n"
    "Checks the scripts of the game in DIR (default: the current folder) as the engine reads them, and\n"
    "the tables they use, without running them. Each problem is printed as SCRIPT:LINE: message.\n"
    "SCRIPT names scripts of the game to check (default: all of them, and the tables).\n"
    "\n"
    "  --data DIR           the game's data folder\n"
    "  --json               one JSON object a line: {\"file\", \"line\", \"severity\", \"message\"}\n"
    "  --config FILE        read settings from FILE as well as DIR/nvx.ini\n"
    "  --archive-key K, --system-key K, --lib-key K\n"
    "                       the keys the game's archives and definition files were made with\n"
    "  --override-dir DIR   the override folder (default: DIR/override)\n"
    "  --start SCRIPT[:LABEL]  where the story starts (default: the setting start, else main.txt)\n"
    "  --strict             warnings count as problems too\n"
    "  -q                   no closing summary on standard error\n"
    "Exit status: 0 clean, 1 problems found, 2 usage error or data that cannot be read.\n";

struct ValueOption {
  const char* name;
  const char* setting;
};
// Each option here takes a value. The option's name is also handed to Settings::Set as the origin
// of the value, which main compares for --override-dir.
const ValueOption kValueOptions[] = {
    {"--data", "data"},
    {"--config", "config"},
    {"--archive-key", "archive_key"},
    {"--system-key", "system_key"},
    {"--lib-key", "lib_key"},
    {"--override-dir", "override_dir"},
    {"--start", "start"},
};

// Returns the exit status, so that a caller can print and leave main in one statement.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "nvx-lint: %s\n%s", platform::EscapeForTerminal(problem).c_str(), kUsageText);
  return kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  Settings& settings = AppSettings();
  bool json = false, strict = false, quiet = false;
  std::vector<std::string> scripts;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageText, stdout);
      return kClean;
    }
    if (arg == "--json") {
      json = true;
      continue;
    }
    if (arg == "--strict") {
      strict = true;
      continue;
    }
    if (arg == "-q" || arg == "--quiet") {
      quiet = true;
      continue;
    }
    if (arg == "--") {
      // After "--" the rest are script names, even those that begin with a dash.
      for (++i; i < argc; ++i) scripts.push_back(argv[i]);
      break;
    }
    const ValueOption* option = nullptr;
    std::string value;
    // Accepts "--data DIR" and "--data=DIR". With "--data=game" the name and its "=" take 7
    // characters, so the value is "game". The "=" in the comparison keeps "--database" from
    // matching "--data". Moving i inside the loop is harmless to the later comparisons, as arg is
    // a copy.
    for (const ValueOption& o : kValueOptions) {
      std::string name = o.name;
      if (arg == name) {
        if (i + 1 >= argc) return Usage(name + " needs a value");
        option = &o;
        value = argv[++i];
      } else if (arg.rfind(name + "=", 0) == 0) {
        option = &o;
        value = arg.substr(name.size() + 1);
      }
    }
    if (option) {
      settings.Set(option->setting, value, option->name);
      continue;
    }
    // A lone "-" passes this test and counts as a script name.
    if (arg.size() > 1 && arg[0] == '-') return Usage("unknown option " + arg);
    scripts.push_back(arg);
  }

  std::error_code ec;
  fs::path dataDir = fs::absolute(settings.GetString("data", "."), ec).lexically_normal();
  if (!fs::is_directory(dataDir, ec)) {
    std::fprintf(stderr, "nvx-lint: the data folder %s does not exist\n",
                 platform::EscapeForTerminal(dataDir.string()).c_str());
    return kUsage;
  }
  // Only a folder given on the command line is made absolute, against the current folder; one from
  // another origin keeps its text. The origin is set again unchanged.
  if (auto dir = settings.Get("override_dir");
      dir && !dir->empty() && settings.Origin("override_dir") == "--override-dir")
    settings.Set("override_dir", fs::absolute(*dir, ec).string(), "--override-dir");
  if (auto config = settings.Get("config"); config && !settings.LoadIni(*config)) {
    std::fprintf(stderr, "nvx-lint: cannot read the settings file %s\n", platform::EscapeForTerminal(*config).c_str());
    return kUsage;
  }
  // Unlike the file named by --config, nvx.ini may be missing: the result is ignored.
  settings.LoadIni(dataDir / "nvx.ini");

  // Archives report what is missing in message boxes and the game error log: both are taken as problems.
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  platform::SetCurrentBackend(&backend);
  CGameErrorLog log;
  log.Setup(1, nullptr, "");
  log.stamp = [] { return std::string(); };
  std::vector<std::string> startupLines;
  log.observer = [&](const std::string& line) { startupLines.push_back(line); };
  CGameErrorLog::SetCurrent(&log);

  CFileSystem files;
  files.SetBaseDirectory(dataDir);
  CFileSystem::SetCurrent(&files);
  const bool opened = files.OpenArchives();
  std::vector<LintProblem> problems;
  for (const std::string& line : startupLines)
    problems.push_back({"start-up", 0, LintSeverity::kError, platform::SjisToUtf8(line)});
  // Scripts count as readable when the override folder has an entry or slot 0 is open with at
  // least one undamaged entry. An empty archive does not qualify, since 0 < 0 is false.
  bool scriptsReadable = files.Override()->EntryCount() > 0;
  for (int slot = 0; slot < CFileSystem::kSlotCount; ++slot) {
    const CArchive& archive = *files.Slot(slot);
    size_t damaged = 0;
    for (const ArchiveRecord& record : archive.Entries()) damaged += record.damage ? 1 : 0;
    if (slot == 0 && archive.IsOpen() && damaged < archive.Entries().size()) scriptsReadable = true;
    // Without the test for damaged > 0, an archive with no entries would be reported too, as 0
    // equals 0.
    if (damaged > 0 && damaged == archive.Entries().size())
      problems.push_back({archive.Path().filename().string(), 0, LintSeverity::kError,
                          std::string("every entry is damaged: is the key right? (") +
                              (slot == 4 ? "system_key, --system-key" : "archive_key, --archive-key") + ")"});
  }
  // What was gathered so far is printed first, as it may tell why nothing could be read.
  if (!opened || !scriptsReadable) {
    for (const LintProblem& p : problems) std::printf("%s\n", (json ? FormatProblemJson(p) : FormatProblem(p)).c_str());
    std::fprintf(stderr, "nvx-lint: the game's scripts cannot be read from %s\n",
                 platform::EscapeForTerminal(dataDir.string()).c_str());
    return kUsage;
  }
  CGameErrorLog::SetCurrent(nullptr);

  LintOptions options;
  // Arguments and settings are taken as UTF-8, while LintOptions wants Shift_JIS names.
  for (const std::string& name : scripts) options.scripts.push_back(platform::Utf8ToSjis(name));
  options.start = platform::Utf8ToSjis(settings.GetString("start"));
  CScriptLint lint(files);
  for (LintProblem& p : lint.Run(options)) problems.push_back(std::move(p));

  int errors = 0, warnings = 0;
  for (const LintProblem& p : problems) {
    (p.severity == LintSeverity::kError ? errors : warnings) += 1;
    std::printf("%s\n", (json ? FormatProblemJson(p) : FormatProblem(p)).c_str());
  }
  // The summary goes to standard error, so that standard output holds problems alone and --json
  // stays one object a line.
  if (!quiet && (errors || warnings)) std::fprintf(stderr, "nvx-lint: %d error(s), %d warning(s)\n", errors, warnings);
  // Both pointers refer to locals of main and are cleared before those are destroyed.
  CFileSystem::SetCurrent(nullptr);
  platform::SetCurrentBackend(nullptr);
  // The condition covers the whole "or": 3 warnings and no errors give 0, or 1 with --strict.
  return errors || (strict && warnings) ? kProblems : kClean;
}
