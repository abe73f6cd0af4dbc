// nvx: plays a game from a data folder. Parses the command line into settings, chooses the
// backend and the folders, and runs the game's application.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "game/GameApp.h"
#include "graphics/image/ImageLimits.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/OpenUrl.h"
#include "platform/PngWriter.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/headless/InputScript.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "platform/sdl/SdlBackend.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "script/sound/SoundFamily.h"

namespace fs = std::filesystem;

namespace {

struct OptionInfo {
  const char* name;     // without the leading dashes
  const char* setting;  // the settings key it sets
  bool takesValue;
  const char* help;
};

const OptionInfo kOptions[] = {
    {"data", "data", true, "DIR     the game's data folder (default: the current folder)"},
    {"headless", "headless", false, "        no window: virtual clock, frames kept in memory"},
    {"realtime", "realtime", false, "        with --headless: run on the real clock"},
    {"frames", "frames", true, "N       quit cleanly after N frames (0: when the player quits)"},
    {"save-dir", "save_dir", true, "DIR     write saves, options and logs here"},
    {"config", "config", true, "FILE    read settings from FILE as well as the data folder's nvx.ini"},
    {"print-paths", "print_paths", false, "        print the folders in use and exit"},
    {"archive-key", "archive_key", true, "K   key of the archives"},
    {"system-key", "system_key", true, "K    key of the system archive"},
    {"lib-key", "lib_key", true, "K       key of the screen definition files"},
    {"override-dir", "override_dir", true,
     "DIR files that take the place of archive entries (default: the data folder's override/)"},
    {"start", "start", true, "SCRIPT[:LABEL]  skip the title: start the story at SCRIPT (and LABEL)"},
    {"trace", "trace", true, "FILE    write every executed tag and jump to FILE"},
    {"text-log", "text_log", true, "FILE write each page's text to FILE as it is shown, UTF-8 (- for standard output)"},
    {"font", "font", true, "FONT     the face of the text: a font file or a fontconfig family (default IPAGothic)"},
    {"dump-vars", "dump_vars", true, "FILE    write every variable to FILE at exit"},
    {"dump-channels", "dump_channels", true, "FILE write the state of the script's sound channels to FILE at exit"},
    {"input", "input", true, "FILE    with --headless: input script (clicks, keys at given frames)"},
    {"dump", "dump", true, "DIR     with --headless: folder for dumped frames"},
    {"dump-at", "dump_at", true, "LIST    with --headless: frame numbers to dump (F1,F2,...)"},
    {"strict", "strict", false,
     "        exit with status 3 when the game error log got a line or a message box was shown"},
    {"window-size", "window_size", true, "N   window size mode: 0 1024x768, 1 640x480, 2 800x600"},
    {"fullscreen", "fullscreen", false, "        start in full screen"},
    {"display-format", "display_format", true,
     "F with --headless: the display's pixel format, 555|565|888|8888 (0 stops)"},
    {"seed", "random_seed", true, "N       seed of the game's random numbers"},
    {"clock-date", "clock_date", true,
     "YYYY-MM-DD-HH:MM:SS  with --headless: the calendar time the run starts at (saves record it)"},
    {"title", "title", true, "TEXT    the product title shown in the title bar"},
    {"audio-out", "audio_out", true, "FILE.wav mix the game's sound on the clock into FILE.wav (written at exit)"},
};

// Text from files and the command line, safe to print on the terminal.
std::string Shown(const std::string& utf8) {
  return platform::EscapeForTerminal(utf8);
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: nvx [options]\n\nPlays a visual novel from its data folder.\n\noptions:\n");
  for (const auto& o : kOptions) std::fprintf(out, "  --%s %s\n", o.name, o.help);
  std::fprintf(out, "  --help          show this text\n");
}

// Parses the command line into `settings`; false (after a message) on a bad option.
bool ParseCommandLine(int argc, char** argv, Settings& settings, bool& help) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    std::string value;
    bool hasInlineValue = false;
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const OptionInfo* option = nullptr;
    for (const auto& o : kOptions)
      if (arg == std::string("--") + o.name) option = &o;
    if (!option) {
      std::fprintf(stderr, "nvx: unknown option '%s' (see --help)\n", Shown(argv[i]).c_str());
      return false;
    }
    if (!option->takesValue && hasInlineValue) {
      std::fprintf(stderr, "nvx: option --%s takes no value\n", option->name);
      return false;
    }
    std::string origin = std::string("--") + option->name;
    if (option->takesValue) {
      if (!hasInlineValue) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "nvx: option --%s needs a value\n", option->name);
          return false;
        }
        value = argv[++i];
      }
      settings.Set(option->setting, value, origin);
    } else {
      settings.Set(option->setting, "1", origin);
    }
  }
  return true;
}

bool IsWritableFolder(const fs::path& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// A name that stays one folder below its parent: not empty, no separators, not "." or "..".
bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// The folder for written files: --save-dir, else the data folder when writable, else
// $XDG_DATA_HOME/nvx/<game id>/ or ~/.local/share/nvx/<game id>/. Empty, with *problem, when there is
// none: without HOME and XDG_DATA_HOME no folder shared by every user of the machine is taken instead.
fs::path ChooseWriteDir(const Settings& settings, const fs::path& dataDir, std::string& problem) {
  if (auto dir = settings.Get("save_dir")) return fs::absolute(*dir);
  if (IsWritableFolder(dataDir)) return dataDir;
  std::string id = settings.GetString("game_id", dataDir.filename().string());
  if (!IsPlainName(id)) {
    problem = "the data folder is not writable and its name '" + id +
              "' names no folder of its own: set game_id in nvx.ini or give --save-dir";
    return {};
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // Relative values are not used, as the XDG base directories ask.
  if (xdg && *xdg == '/') return fs::path(xdg) / "nvx" / id;
  if (home && *home == '/') return fs::path(home) / ".local" / "share" / "nvx" / id;
  problem = "the data folder is not writable and neither HOME nor XDG_DATA_HOME is set: give --save-dir";
  return {};
}

// Why `dir` cannot take the game's files; empty when it can. With `create` it is made first; without,
// the answer says whether it could be.
std::string WriteFolderProblem(const fs::path& dir, bool create) {
  std::error_code ec;
  if (create && !fs::create_directories(dir, ec) && ec)
    return "cannot create the folder " + dir.string() + " (" + ec.message() + ")";
  fs::path existing = dir;
  while (!fs::exists(existing, ec) && existing.has_relative_path()) existing = existing.parent_path();
  if (!fs::is_directory(existing, ec))
    return "cannot create the folder " + dir.string() + " (" + existing.string() + " is not a folder)";
  if (!IsWritableFolder(existing)) return "the folder " + existing.string() + " is not writable";
  return {};
}

// "1,5,30" -> {1, 5, 30}; false on anything else.
bool ParseFrameList(const std::string& text, std::set<uint64_t>& frames) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return false;
    auto frame = Settings::ParseInt(item, 1, platform::kMaxFrameNumber);
    if (!frame) return false;
    frames.insert(static_cast<uint64_t>(*frame));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// The numbers among the settings and what each may be. Every one is checked before the game starts, so
// a mistyped value stops the run instead of being replaced by a default without a word.
struct NumberSetting {
  const char* key;
  long long min;
  long long max;
  std::initializer_list<long long> only;  // when not empty, the values allowed
};
const NumberSetting kNumberSettings[] = {
    {"frames", 0, platform::kMaxFrameNumber, {}},          {"window_size", 0, 2, {}},
    {"display_format", 0, 8888, {0, 555, 565, 888, 8888}}, {"random_seed", 0, 0xFFFFFFFFll, {}},
    {"max_image_size", 1, ImageLimits::kHardMaxSize, {}},  {"simd", 0, 1, {}},
    {keys::kEntryLimitSetting, 1, 0xFFFFFFFFll, {}},
};
const char* const kFlagSettings[] = {"headless", "realtime", "print_paths", "strict", "fullscreen"};

// Checks every number and switch in `settings`; false after a message naming the option or file line.
bool CheckSettings(const Settings& settings) {
  for (const auto& rule : kNumberSettings) {
    auto value = settings.Get(rule.key);
    if (!value) continue;
    auto number = Settings::ParseInt(*value, rule.min, rule.max);
    bool allowed =
        number && (rule.only.size() == 0 || std::find(rule.only.begin(), rule.only.end(), *number) != rule.only.end());
    if (allowed) continue;
    std::string wanted;
    if (rule.only.size() == 0) {
      wanted = "a whole number from " + std::to_string(rule.min) + " to " + std::to_string(rule.max);
    } else {
      wanted = "one of";
      for (long long v : rule.only) wanted += (wanted.size() > 6 ? ", " : " ") + std::to_string(v);
    }
    std::fprintf(stderr, "nvx: %s wants %s, not '%s'\n", Shown(settings.Origin(rule.key)).c_str(), wanted.c_str(),
                 Shown(*value).c_str());
    return false;
  }
  for (const char* key : kFlagSettings) {
    auto value = settings.Get(key);
    if (value && !Settings::ParseBool(*value)) {
      std::fprintf(stderr, "nvx: %s wants 1 or 0 (true/false, yes/no, on/off), not '%s'\n",
                   Shown(settings.Origin(key)).c_str(), Shown(*value).c_str());
      return false;
    }
  }
  if (auto id = settings.Get("game_id"); id && !IsPlainName(*id)) {
    std::fprintf(stderr, "nvx: %s wants a plain folder name (no '/', '\\', '.' or '..'), not '%s'\n",
                 Shown(settings.Origin("game_id")).c_str(), Shown(*id).c_str());
    return false;
  }
  if (auto key = settings.Get("panic_key");
      key && !key->empty() && !platform::SjisEqualNoCase(*key, "none") && !platform::VirtualKeyOfName(*key)) {
    std::fprintf(stderr, "nvx: %s wants a key name (Pause, F1 to F12, a letter, a digit, Esc, ...) or none, not '%s'\n",
                 Shown(settings.Origin("panic_key")).c_str(), Shown(*key).c_str());
    return false;
  }
  if (auto date = settings.Get("clock_date")) {
    platform::CalendarTime time;
    if (!platform::ParseCalendarTime(*date, time)) {
      std::fprintf(stderr,
                   "nvx: %s wants a date and time as YYYY-MM-DD-HH:MM:SS (a real date, year %d or later), not '%s'\n",
                   Shown(settings.Origin("clock_date")).c_str(), platform::kMinCalendarYear, Shown(*date).c_str());
      return false;
    }
  }
  if (auto list = settings.Get("dump_at")) {
    std::set<uint64_t> frames;
    if (!ParseFrameList(*list, frames)) {
      std::fprintf(stderr, "nvx: %s wants frame numbers from 1 to %d separated by commas, not '%s'\n",
                   Shown(settings.Origin("dump_at")).c_str(), platform::kMaxFrameNumber, Shown(*list).c_str());
      return false;
    }
  }
  return true;
}

bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  Settings& settings = AppSettings();
  bool help = false;
  if (!ParseCommandLine(argc, argv, settings, help)) return 2;
  if (help) {
    PrintUsage(stdout);
    return 0;
  }

  std::error_code ec;
  fs::path dataDir = fs::absolute(settings.GetString("data", "."), ec).lexically_normal();
  if (!fs::is_directory(dataDir, ec)) {
    std::fprintf(stderr, "nvx: the data folder %s does not exist\n", Shown(dataDir.string()).c_str());
    return 2;
  }
  if (dataDir.has_filename() == false) dataDir = dataDir.parent_path();
  if (auto config = settings.Get("config")) {
    if (!settings.LoadIni(*config)) {
      std::fprintf(stderr, "nvx: cannot read the settings file %s\n", Shown(*config).c_str());
      return 2;
    }
  }
  // A folder named on the command line is taken from the current folder; nvx.ini's from the data folder.
  if (auto dir = settings.Get("override_dir");
      dir && !dir->empty() && settings.Origin("override_dir") == "--override-dir")
    settings.Set("override_dir", fs::absolute(*dir, ec).string(), "--override-dir");
  settings.LoadIni(dataDir / "nvx.ini");
  // The game opens at its title; only the command line starts a story past it.
  if (auto start = settings.Get("start"); start && !start->empty() && settings.Origin("start") != "--start") {
    std::fprintf(stderr, "nvx: %s is no longer read (the game opens at its title); give --start %s\n",
                 Shown(settings.Origin("start")).c_str(), Shown(*start).c_str());
    settings.Set("start", "", settings.Origin("start"));
  }
  if (!CheckSettings(settings)) return 2;
  // Texts in nvx.ini are UTF-8; the program keeps them in Shift_JIS.
  if (auto title = settings.Get("title")) settings.Set("title", platform::Utf8ToSjis(*title));

  std::string noWriteDir;
  GamePaths paths{dataDir, ChooseWriteDir(settings, dataDir, noWriteDir)};
  if (settings.GetBool("print_paths")) {
    std::string problem = paths.writeDir.empty() ? noWriteDir : WriteFolderProblem(paths.writeDir, false);
    std::printf("data:  %s\n", paths.dataDir.c_str());
    fs::path overrideDir = OverrideDirectorySetting(paths.dataDir);
    if (overrideDir.empty())
      std::printf("override: none\n");
    else
      std::printf("override: %s%s\n", overrideDir.c_str(), fs::is_directory(overrideDir, ec) ? "" : " (not there)");
    if (paths.writeDir.empty()) {
      std::printf("write: none (%s)\nlog:   none\n", problem.c_str());
    } else {
      std::string note = problem.empty() ? "" : " (" + problem + ")";
      std::printf("write: %s%s\nlog:   %s\n", paths.writeDir.c_str(), note.c_str(),
                  (paths.writeDir / "GameErrorLog.txt").c_str());
    }
    return 0;
  }
  if (paths.writeDir.empty()) {
    std::fprintf(stderr, "nvx: no folder for saves and options: %s\n", Shown(noWriteDir).c_str());
    return 1;
  }
  // Said once the backend is up: the game runs, but nothing it writes is kept.
  std::string writeProblem = WriteFolderProblem(paths.writeDir, true);

  // The backend: a real window when asked for and possible, else headless.
  std::unique_ptr<platform::Backend> sdl;
  bool headless = settings.GetBool("headless");
  bool fellBack = false;
  if (!headless) {
    std::string error;
    if (HasDisplay()) sdl = platform::CreateSdlBackend(&error);
    if (!sdl) {
      headless = fellBack = true;
      std::fprintf(stderr, "nvx: no display (%s): running headless\n", error.empty() ? "none found" : error.c_str());
    }
  }
  // A headless run starts no browser: a WebJump prints its address instead.
  if (headless) platform::SetExternalProgramsAllowed(false);
  platform::HeadlessBackend headlessBackend;
  // A headless display reports the pixel layout it is told to, so every surface format can run.
  headlessBackend.display.formatCode =
      static_cast<int>(settings.GetInt("display_format", headlessBackend.display.formatCode));
  platform::InputScript input;
  if (auto path = settings.Get("input")) {
    std::string error;
    if (!input.Load(*path, &error)) {
      std::fprintf(stderr, "nvx: %s\n", Shown(error).c_str());
      return 2;
    }
  }
  std::set<uint64_t> dumpFrames;
  fs::path dumpDir = settings.GetString("dump", "");
  if (auto list = settings.Get("dump_at")) ParseFrameList(*list, dumpFrames);  // checked above
  if (!dumpDir.empty()) fs::create_directories(dumpDir, ec);
  bool dumpFailures = false;  // a frame or the variable dump could not be written
  headlessBackend.onPresent = [&](int number, const platform::FrameView& frame) {
    if (dumpDir.empty() || !dumpFrames.count(static_cast<uint64_t>(number))) return;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", number);
    std::string error;
    if (!platform::WritePngXrgb(dumpDir / name, frame.pixels, frame.width, frame.height, frame.pitch, &error)) {
      std::fprintf(stderr, "nvx: %s\n", Shown(error).c_str());
      dumpFailures = true;
    }
  };
  platform::Backend& backend = sdl ? static_cast<platform::Backend&>(*sdl) : headlessBackend;
  platform::SetCurrentBackend(&backend);
  if (!writeProblem.empty())
    platform::ShowMessageBox(settings.GetString("title", "NVX"),
                             platform::Utf8ToSjis("Saves and options will not be kept: " + writeProblem),
                             platform::MessageBoxIcon::Warning);

  platform::RealClock realClock;
  platform::VirtualClock virtualClock;
  bool useVirtual = headless && !settings.GetBool("realtime");
  platform::Clock& clock = useVirtual ? static_cast<platform::Clock&>(virtualClock) : realClock;
  if (auto date = settings.Get("clock_date")) {
    platform::CalendarTime time;
    if (platform::ParseCalendarTime(*date, time)) virtualClock.SetCalendar(time);  // checked above
  }

  uint64_t frames = static_cast<uint64_t>(settings.GetInt("frames", 0));
  // Without a display and without a limit, play a few seconds and report.
  if (fellBack && frames == 0) frames = 150;

  // Sound: SDL's output with a window, else (or with --audio-out) the headless device on the clock.
  auto audioOut = settings.Get("audio_out");
  std::string audioError;
  std::unique_ptr<platform::AudioDevice> audio =
      (sdl && !audioOut) ? platform::CreateSdlAudioDevice(&audioError) : nullptr;
  if (sdl && !audioOut && !audio)
    std::fprintf(stderr, "nvx: no sound output (%s): running silent\n", audioError.c_str());
  if (!sdl || audioOut) audio = std::make_unique<platform::HeadlessAudioDevice>(clock, audioOut.has_value());

  int status = 0;
  std::vector<std::string> errorLines;
  {
    CGameApp app(backend, clock, paths);
    app.SetAudioDevice(audio.get());
    app.SetFrameLimit(frames);
    headlessBackend.inputSource = [&](platform::MessageQueue& queue) { input.PostDue(app.FrameCount() + 1, queue); };
    if (headless) {
      app.ErrorLog().observer = [&](const std::string& line) {
        errorLines.push_back(line);
        std::fprintf(stderr, "%s\n", platform::SjisForTerminal(line).c_str());
      };
    }
    status = app.Run();
    if (headless && status == CGameApp::kExitRan)
      std::fprintf(stderr, "nvx: ran %llu frames headless; %zu line(s) in the game error log\n",
                   static_cast<unsigned long long>(app.FrameCount()), errorLines.size());
    else if (headless)
      std::fprintf(stderr, "nvx: the game did not run (%zu line(s) in the game error log)\n", errorLines.size());
    // The variables as the game left them; the application keeps them until it goes.
    if (auto path = settings.Get("dump_vars"); path && status == CGameApp::kExitRan) {
      std::string error;
      if (!platform::WriteFileAtomic(*path, app.Variables().DumpText(), &error)) {
        std::fprintf(stderr, "nvx: cannot write the variable dump %s: %s\n", Shown(*path).c_str(),
                     Shown(error).c_str());
        dumpFailures = true;
      }
    }
    if (auto path = settings.Get("dump_channels"); path && status == CGameApp::kExitRan) {
      std::string error;
      if (!platform::WriteFileAtomic(*path, app.GameMain().Get<CSoundFamily>().LastDump(), &error)) {
        std::fprintf(stderr, "nvx: cannot write the channel dump %s: %s\n", Shown(*path).c_str(), Shown(error).c_str());
        dumpFailures = true;
      }
    }
  }
  if (status == 0 && dumpFailures) status = 1;
  if (audioOut && !static_cast<platform::HeadlessAudioDevice&>(*audio).WriteWav(*audioOut, &audioError)) {
    std::fprintf(stderr, "nvx: %s\n", audioError.c_str());
    if (status == 0) status = 1;
  }
  // A message box in a headless run (a missing key table, say) is as much a fault as a log line.
  if (status == 0 && settings.GetBool("strict") && (!errorLines.empty() || !headlessBackend.shownBoxes.empty()))
    return 3;
  return status;
}
