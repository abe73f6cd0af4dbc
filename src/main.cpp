// nvx: plays a game from a data folder. Parses the command line into settings, chooses the
// backend and the folders, and runs the game's application.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "core/Settings.h"
#include "game/GameApp.h"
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

// Text from files and the command line, safe to print on the terminal.
std::string Shown(const std::string& utf8) {
  return platform::EscapeForTerminal(utf8);
}

bool IsWritableFolder(const fs::path& dir) {
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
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
  if (auto list = settings.Get("dump_at")) (void)ParseFrameList(*list, dumpFrames);  // checked above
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
      if (!platform::WriteFileAtomic(*path, app.GameMain().Get<CSoundFamily>().LastDump() + app.SystemChannelDump(),
                                     &error)) {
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
