// nvx-e2e: plays a game headless and strict with an input script, then compares the dumped frames with
// golden PNGs pixel for pixel; with --update it stores the frames as the new goldens instead.
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/PngWriter.h"

// Empties the output folder, optionally plays a preparing run that fills the save folder, then
// starts the checked run as a child process with its output going to a log. The run itself is
// judged first, by exit status, stray output and number of frames. After that its dumped frames
// are either stored as goldens or compared with them pixel by pixel. Both runs use the same save
// and runtime folders, so the preparing run has to come first. Problems found after a clean exit
// are collected, so one call can report several.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Exit codes of the runner: a wrong command line gives 2, so that a caller can tell it from a
// failed check.
constexpr int kPass = 0;
constexpr int kFail = 1;
constexpr int kUsage = 2;
// A difference up to this size in every channel is drawn yellow in the difference picture, larger ones red.
constexpr int kSmallDifference = 16;

const char kUsageText[] =
    "usage: nvx-e2e --nvx PROGRAM --data DIR --golden DIR --out DIR --frames N --check F1,F2,...\n"
    "               [--input FILE] [--config FILE] [--seed N] [--expect-frames N] [--update]\n"
    "               [--timeout SECONDS] [--read-first N] [--first-input FILE]\n"
    "               [-- MORE-PROGRAM-OPTIONS]\n"
    "\n"
    "Runs PROGRAM --headless --strict on the game in DIR for N frames (with the input script FILE), dumps\n"
    "the frames F1,F2,... into --out and compares each with frame-NNNNNN.png in --golden, exactly. The run\n"
    "must exit 0 and print nothing but its closing line. On a mismatch the actual frame and a difference\n"
    "picture stay in --out. --expect-frames: the run must end after exactly this many frames (the game\n"
    "quit by itself). --update: write the frames into --golden instead of comparing. --timeout: stop a\n"
    "run that takes longer (default 300 seconds). --read-first: play N frames without input first, with the\n"
    "same save folder, so that the checked run meets text the player has read (skip stops at unread text),\n"
    "or the settings a player chose: --first-input gives that run an input script.\n";

struct Options {
  // The seed stays text because it is handed to the program as it was given, without being checked
  // here.
  std::string nvx, data, golden, out, input, firstInput, config, seed = "1";
  uint64_t frames = 0, timeout = 300, readFirst = 0;
  std::vector<uint64_t> check;
  // Empty means the check was not asked for, which keeps it apart from an expected count of 0.
  std::optional<uint64_t> expectFrames;
  bool update = false;
  std::vector<std::string> extra;  // after "--": more options for the program
};

// The whole text must be digits: "12a" stops before the "a", so end is not the end of the text.
// from_chars takes no sign or leading space for an unsigned value and reports overflow as an
// error. After a failure value may already have been changed, as with the 12 here.
bool ParseNumber(const std::string& text, uint64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

// Returns the frames sorted and without duplicates: "30,10,30" gives 10, 30. An empty item in the
// middle, as in "10,,20", is refused. New numbers are added to those already in values, so a
// repeated --check extends the list.
bool ParseList(const std::string& text, std::vector<uint64_t>& values) {
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    uint64_t v = 0;
    if (!ParseNumber(item, v)) return false;
    values.push_back(v);
  }
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return !values.empty();
}

bool ParseOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Everything behind "--" goes to the program unread, so its options cannot clash with the
    // runner's own.
    if (arg == "--") {
      o.extra.assign(argv + i + 1, argv + argc);
      break;
    }
    if (arg == "--update") {
      o.update = true;
      continue;
    }
    // From here on each option takes a value. An unknown word at the very end is therefore
    // reported as lacking a value, not as unknown.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "nvx-e2e: %s needs a value\n", arg.c_str());
      return false;
    }
    // The next word is taken as the value whatever it looks like, even when it begins with "--".
    std::string value = argv[++i];
    const std::pair<const char*, std::string*> kTexts[] = {{"--nvx", &o.nvx},       {"--data", &o.data},
                                                           {"--golden", &o.golden}, {"--out", &o.out},
                                                           {"--input", &o.input},   {"--first-input", &o.firstInput},
                                                           {"--config", &o.config}, {"--seed", &o.seed}};
    // The table points at the fields of o, so a new text option needs only a new row. A repeated
    // text option overwrites the earlier value.
    auto text = std::find_if(std::begin(kTexts), std::end(kTexts), [&](const auto& t) { return arg == t.first; });
    uint64_t number = 0;
    bool ok = true;
    if (text != std::end(kTexts)) {
      *text->second = value;
    } else if (arg == "--frames") {
      ok = ParseNumber(value, o.frames) && o.frames > 0;
    } else if (arg == "--read-first") {
      ok = ParseNumber(value, o.readFirst);
    } else if (arg == "--timeout") {
      ok = ParseNumber(value, o.timeout) && o.timeout > 0;
    } else if (arg == "--check") {
      ok = ParseList(value, o.check);
    } else if (arg == "--expect-frames") {
      ok = ParseNumber(value, number);
      o.expectFrames = number;
    } else {
      std::fprintf(stderr, "nvx-e2e: unknown option %s\n", arg.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "nvx-e2e: bad value '%s' for %s\n", value.c_str(), arg.c_str());
      return false;
    }
  }
  // Frame count 0 stands for a missing --frames, as the parser refuses an explicit 0.
  if (o.nvx.empty() || o.data.empty() || o.golden.empty() || o.out.empty() || o.frames == 0 || o.check.empty()) {
    std::fprintf(stderr, "nvx-e2e: --nvx, --data, --golden, --out, --frames and --check are required\n");
    return false;
  }
  return true;
}

// Must give the same names as the program's own dump, because main looks its frames up by them.
// Frame 42 becomes frame-000042.png, with the suffix "-diff" frame-000042-diff.png. Larger numbers
// grow beyond six digits, and the longest 64-bit number still fits the buffer.
std::string FrameName(uint64_t frame, const char* suffix = "") {
  char name[48];
  std::snprintf(name, sizeof name, "frame-%06llu%s.png", static_cast<unsigned long long>(frame), suffix);
  return name;
}

// Runs the program with standard output and error going to `log`; the exit status, or -1 when it could
// not be started, did not exit normally (a crash: the signal is in *signal) or ran out of time.
int RunProgram(const std::vector<std::string>& args, const fs::path& log, const fs::path& runtimeDir,
               uint64_t timeoutSeconds, int* signal, bool* timedOut) {
  // An inherited XDG_RUNTIME_DIR is left out, so that the private one added below is the only
  // entry of that name.
  std::vector<std::string> envStrings;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) envStrings.emplace_back(*e);
  // A private folder for the single-instance lock, so that runs in parallel (and a game the developer
  // is playing) do not turn each other away.
  envStrings.push_back("XDG_RUNTIME_DIR=" + runtimeDir.string());
  // These arrays hold pointers into the strings, so they are built after the last string was
  // added; a growing vector would move the strings away. Both end with a null pointer, as
  // posix_spawn requires.
  std::vector<char*> env, argv;
  for (auto& s : envStrings) env.push_back(s.data());
  env.push_back(nullptr);
  // A copy, because argv needs writable char pointers and args is const.
  std::vector<std::string> argCopy = args;
  for (auto& s : argCopy) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order counts: output is opened on the log first, then error is made a copy of it. Sharing
  // one file position keeps the two streams from overwriting each other.
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // The program gets an empty standard input, so it cannot wait for the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  // argv[0] is used as a path, without a search in PATH. The error comes back as the result and
  // not in errno, hence strerror(rc) below.
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    std::fprintf(stderr, "nvx-e2e: cannot start %s: %s\n", argv[0], std::strerror(rc));
    return -1;
  }
  // A hung game is stopped here rather than left behind when the test driver gives up on this runner.
  int status = 0;
  // A steady clock, so that setting the system time neither shortens nor extends the limit.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  for (;;) {
    // WNOHANG gives 0 while the program still runs; the loop then checks the deadline and sleeps
    // 10 ms before asking again.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      // SIGKILL cannot be caught or ignored, so the waitpid after it, which blocks, will return.
      // It collects the child, which would otherwise stay behind as a zombie.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      *timedOut = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status) && signal) *signal = WTERMSIG(status);
  return -1;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPng(const fs::path& path, Picture& picture, std::string& error) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) {
    error = "cannot read " + path.string();
    return false;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = path.string() + ": " + image.message;
    return false;
  }
  // The format must be chosen between the two read calls: it makes libpng convert any PNG to three
  // bytes per pixel, and PNG_IMAGE_SIZE below is computed from it.
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
    error = path.string() + ": " + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

// Expects three bytes at rgb. The buffer holds "#", six digits and the closing zero.
std::string Hex(const uint8_t* rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
  return text;
}

// Compares one frame with its golden; on a mismatch writes the difference picture (the golden dimmed to
// grey, differing pixels yellow for small and red for large differences) and says where both are.
bool CompareFrame(const fs::path& actualPath, const fs::path& goldenPath, const fs::path& diffPath,
                  std::string& report) {
  Picture actual, golden;
  std::string error;
  if (!ReadPng(actualPath, actual, error)) {
    report = error;
    return false;
  }
  // A missing golden is checked separately from an unreadable one, so that the report can say how
  // to create it.
  if (!fs::exists(goldenPath)) {
    report = "no golden " + goldenPath.string() + " (make golden creates it); actual: " + actualPath.string();
    return false;
  }
  if (!ReadPng(goldenPath, golden, error)) {
    report = error;
    return false;
  }
  // Must come before the pixel loop, which uses one index for both pictures.
  if (actual.width != golden.width || actual.height != golden.height) {
    report = "size " + std::to_string(actual.width) + "x" + std::to_string(actual.height) + ", golden " +
             std::to_string(golden.width) + "x" + std::to_string(golden.height) + "; actual: " + actualPath.string();
    return false;
  }
  const int w = actual.width, h = actual.height;
  std::vector<uint32_t> diff(static_cast<size_t>(w) * h);
  size_t differing = 0;
  // The minima start beyond the picture and the maxima before it, so the first differing pixel
  // sets all four edges.
  int maxDifference = 0, firstX = -1, firstY = -1;
  int minX = w, minY = h, maxX = -1, maxY = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      size_t i = (static_cast<size_t>(y) * w + x) * 3;
      const uint8_t* a = &actual.rgb[i];
      const uint8_t* g = &golden.rgb[i];
      // The largest difference of the three channels counts. Golden (100,100,100) against actual
      // (104,90,100) gives 10, drawn yellow. The colour is only a hint for the reader: a
      // difference of 1 already fails the frame.
      int d = std::max({std::abs(a[0] - g[0]), std::abs(a[1] - g[1]), std::abs(a[2] - g[2])});
      uint32_t& out = diff[static_cast<size_t>(y) * w + x];
      if (d == 0) {
        // The weights add up to 256, so the shift by 8 brings the sum back to 0..255. Halving
        // keeps the background dark behind the marks: white becomes 127.
        uint32_t grey = static_cast<uint32_t>((g[0] * 77 + g[1] * 150 + g[2] * 29) >> 8) / 2;
        out = grey << 16 | grey << 8 | grey;
        continue;
      }
      out = d <= kSmallDifference ? 0xFFFF00u : 0xFF0000u;
      // Rows are scanned from the top and each from the left, so this is the topmost differing
      // pixel, and the leftmost in its row.
      if (differing++ == 0) firstX = x, firstY = y;
      maxDifference = std::max(maxDifference, d);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  }
  if (differing == 0) return true;
  std::ostringstream text;
  size_t first = (static_cast<size_t>(firstY) * w + firstX) * 3;
  text << differing << " of " << static_cast<size_t>(w) * h << " pixels differ in (" << minX << "," << minY << ")-("
       << maxX << "," << maxY << "), by up to " << maxDifference << "; first at (" << firstX << "," << firstY
       << "): golden " << Hex(&golden.rgb[first]) << ", actual " << Hex(&actual.rgb[first]) << "\n"
       << "    actual:     " << actualPath.string() << "\n"
       << "    difference: " << diffPath.string();
  // A difference picture that cannot be written adds a note to the report; the frame has failed
  // either way.
  if (!platform::WritePngXrgb(diffPath, reinterpret_cast<const uint8_t*>(diff.data()), w, h, w * 4, &error))
    text << " (not written: " << error << ")";
  text << "\n    golden:     " << goldenPath.string();
  report = text.str();
  return false;
}

// The number of frames the run played, from the program's closing line.
std::optional<uint64_t> FramesPlayed(const std::string& log) {
  static const std::string kMarker = "nvx: ran ";
  // Searches from the end, so an earlier line with the same words does not count. strtoull stops
  // at the first character that is no digit: "nvx: ran 120 frames" gives 120. Without the marker
  // the result is empty, which main treats as a failed frame check.
  size_t at = log.rfind(kMarker);
  if (at == std::string::npos) return std::nullopt;
  return std::strtoull(log.c_str() + at + kMarker.size(), nullptr, 10);
}

// The lines of the log other than the closing "nvx: ran ..." line.
std::string StrayOutput(const std::string& log) {
  // The closing line is known by its beginning, which has to match the marker in FramesPlayed.
  // Blank lines count as stray output too.
  std::istringstream lines(log);
  std::string line, stray;
  while (std::getline(lines, line))
    if (line.rfind("nvx: ran ", 0) != 0) stray += line + "\n";
  return stray;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  // Made absolute so that the paths given to the program and shown in reports hold from any
  // working folder.
  const fs::path out = fs::absolute(o.out);
  // The dumped frames, their difference pictures and the log sit side by side in `out`.
  const fs::path frames = out, save = out / "save", runtime = out / "runtime";
  std::error_code ec;
  // Deletes everything in the output folder, so it must not contain anything worth keeping, such
  // as the goldens. Frames left by an earlier run could otherwise pass for frames of this one.
  fs::remove_all(out, ec);
  for (const auto& dir : {save, runtime}) {
    // The error code decides, not the result, which is also false when the folder already exists.
    if (fs::create_directories(dir, ec); ec) {
      std::fprintf(stderr, "nvx-e2e: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
      return kFail;
    }
  }

  // Joins the sorted frames with commas, such as "10,30".
  std::string dumpAt;
  for (uint64_t f : o.check) dumpAt += (dumpAt.empty() ? "" : ",") + std::to_string(f);
  std::vector<std::string> args = {o.nvx,           "--headless", "--strict",
                                   "--data",        o.data,       "--save-dir",
                                   save.string(),   "--frames",   std::to_string(o.frames),
                                   "--seed",        o.seed,       "--dump",
                                   frames.string(), "--dump-at",  dumpAt};
  if (!o.config.empty()) args.insert(args.end(), {"--config", o.config});
  if (!o.input.empty()) args.insert(args.end(), {"--input", o.input});
  args.insert(args.end(), o.extra.begin(), o.extra.end());

  const fs::path logPath = out / "nvx.log";
  int signal = 0;
  bool timedOut = false;
  if (o.readFirst > 0) {
    // Played without --strict and without dumping, as only the saves it leaves behind matter.
    // Program, data, seed, config and extra options are the same as in the checked run.
    std::vector<std::string> first = {o.nvx,        "--headless",  "--data",   o.data,
                                      "--save-dir", save.string(), "--frames", std::to_string(o.readFirst),
                                      "--seed",     o.seed};
    if (!o.config.empty()) first.insert(first.end(), {"--config", o.config});
    // A first run played with its own input (a game saved before the run that is checked).
    if (!o.firstInput.empty()) first.insert(first.end(), {"--input", o.firstInput});
    first.insert(first.end(), o.extra.begin(), o.extra.end());
    int status = RunProgram(first, out / "read-first.log", runtime, o.timeout, &signal, &timedOut);
    if (status != 0 || signal != 0 || timedOut) {
      std::fprintf(stderr, "nvx-e2e: the first reading failed (status %d); see %s\n", status,
                   (out / "read-first.log").c_str());
      return kFail;
    }
  }
  // signal and timedOut still have their starting values here, because a first run that changed
  // them has already returned.
  int status = RunProgram(args, logPath, runtime, o.timeout, &signal, &timedOut);
  std::string log;
  // Read before the status is looked at, so that a failed run can show what the program printed.
  platform::ReadWholeFile(logPath, log);
  std::string command;
  for (const auto& a : args) command += (command.empty() ? "" : " ") + a;
  std::printf("%s\n", command.c_str());

  bool passed = true;
  // A timeout also comes back as -1, so it is tested before the signal. Frames of a run that
  // failed here are not compared.
  if (status != 0) {
    if (timedOut)
      std::printf("FAIL: nvx did not finish within %llu seconds:\n", static_cast<unsigned long long>(o.timeout));
    else if (status == 3)
      std::printf("FAIL: the game error log got lines during the run (exit status 3):\n");
    else if (status < 0 && signal)
      std::printf("FAIL: nvx was killed by signal %d (%s):\n", signal, strsignal(signal));
    else
      std::printf("FAIL: nvx exited with status %d:\n", status);
    std::printf("%s", log.c_str());
    return kFail;
  }
  // Anything else the program printed (a message box, a warning) is a problem a player would meet.
  if (auto stray = StrayOutput(log); !stray.empty()) {
    std::printf("FAIL: nvx printed more than its closing line:\n%s", stray.c_str());
    passed = false;
  }
  if (o.expectFrames) {
    auto played = FramesPlayed(log);
    // A log without a readable closing line fails as well, since the count is then unknown.
    if (!played || *played != *o.expectFrames) {
      std::printf("FAIL: the run should have ended after %llu frames, it played %s\n",
                  static_cast<unsigned long long>(*o.expectFrames),
                  played ? std::to_string(*played).c_str() : "an unknown number");
      passed = false;
    }
  }

  if (o.update) {
    if (!passed) return kFail;  // a golden from a run with problems would enshrine them
    fs::create_directories(o.golden, ec);
    // Names of the goldens that stay; the cleanup below goes by this list.
    std::set<std::string> wanted;
    for (uint64_t f : o.check) {
      std::string name = FrameName(f);
      wanted.insert(name);
      std::string bytes;
      if (!platform::ReadWholeFile(frames / name, bytes) ||
          !platform::WriteFileAtomic(fs::path(o.golden) / name, bytes)) {
        std::printf("FAIL: frame %llu was not dumped or cannot be stored in %s\n", static_cast<unsigned long long>(f),
                    o.golden.c_str());
        return kFail;
      }
      std::printf("golden %s\n", (fs::path(o.golden) / name).c_str());
    }
    // Goldens of frames no longer checked would linger in the source tree.
    for (const auto& entry : fs::directory_iterator(o.golden, ec)) {
      std::string name = entry.path().filename().string();
      // Removes each PNG in the folder that this run did not ask for, so two runs with different
      // frames cannot share a golden folder. Files of other types are left alone.
      if (entry.path().extension() == ".png" && !wanted.count(name)) {
        fs::remove(entry.path(), ec);
        std::printf("removed %s\n", entry.path().c_str());
      }
    }
    return kPass;
  }

  for (uint64_t f : o.check) {
    fs::path actual = frames / FrameName(f);
    // Frames that were not dumped are reported and skipped, so that the remaining ones are still
    // compared.
    if (!fs::exists(actual)) {
      std::printf("FAIL: frame %llu was not presented (the run ended before it)\n", static_cast<unsigned long long>(f));
      passed = false;
      continue;
    }
    std::string report;
    if (CompareFrame(actual, fs::path(o.golden) / FrameName(f), out / FrameName(f, "-diff"), report)) {
      std::printf("frame %llu matches\n", static_cast<unsigned long long>(f));
    } else {
      std::printf("FAIL: frame %llu: %s\n", static_cast<unsigned long long>(f), report.c_str());
      passed = false;
    }
  }
  return passed ? kPass : kFail;
}
