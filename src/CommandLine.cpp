// The command line of nvx and the checks of its settings, apart from main so that the fuzz target of the
// command line and the settings files runs the same code.
#include "CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "graphics/image/ImageLimits.h"
#include "platform/CalendarTime.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/InputScript.h"
#include "resource/Keys.h"

namespace {

// Each row of the option table drives both the usage text and the parser, so an option added to
// kOptions is recognised and listed without further code. The parser only stores text under the
// row's settings key. CheckSettings judges the values afterwards by key, so a value gets the same
// check whatever its origin.
struct OptionInfo {
  const char* name;     // without the leading dashes
  // It can differ from the option's name: --save-dir sets save_dir, and --seed sets random_seed.
  const char* setting;  // the settings key it sets
  // When false, the option stores "1" and refuses an inline "=value"; when true, it takes the
  // inline value or else the next argument.
  bool takesValue;
  // PrintUsage prints this one space after the name, so a text starts with the placeholder of the
  // value, or with blanks that keep the column for a switch.
  const char* help;
};

// A new row that takes a number or is a switch also needs its key in kNumberSettings or
// kFlagSettings, or its value reaches the game unchecked. --help has no row because the parser
// handles it before the lookup.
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

// The numbers among the settings and what each may be. Every one is checked before the game starts, so
// a mistyped value stops the run instead of being replaced by a default without a word.
struct NumberSetting {
  const char* key;
  long long min;
  long long max;
  // The range is tested first, so min and max must span this list. For display_format, 600 lies
  // within 0 to 8888 but is refused because it is not listed.
  std::initializer_list<long long> only;  // when not empty, the values allowed
};
// Keys are settings keys, not option names. max_image_size and simd have no row in kOptions, so no
// option sets them, yet they are checked here like the rest.
const NumberSetting kNumberSettings[] = {
    {"frames", 0, platform::kMaxFrameNumber, {}},          {"window_size", 0, 2, {}},
    {"display_format", 0, 8888, {0, 555, 565, 888, 8888}}, {"random_seed", 0, 0xFFFFFFFFll, {}},
    {"max_image_size", 1, ImageLimits::kHardMaxSize, {}},  {"simd", 0, 1, {}},
    {keys::kEntryLimitSetting, 1, 0xFFFFFFFFll, {}},
};
// These are the keys of the options without a value. The command line stores nothing but "1" for
// them, so this check matters for values that come from elsewhere.
const char* const kFlagSettings[] = {"headless", "realtime", "print_paths", "strict", "fullscreen"};

}  // namespace

void PrintUsage(FILE* out) {
  std::fprintf(out, "usage: nvx [options]\n\nPlays a visual novel from its data folder.\n\noptions:\n");
  for (const auto& o : kOptions) std::fprintf(out, "  --%s %s\n", o.name, o.help);
  std::fprintf(out, "  --help          show this text\n");
}

// Parses the command line into `settings`; false (after a message) on a bad option.
bool ParseCommandLine(int argc, char** argv, Settings& settings, bool& help) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Parsing goes on after --help, so a bad option later on the line still fails. `help` is set
    // but never cleared here: the caller has to start it at false.
    if (arg == "--help" || arg == "-h") {
      help = true;
      continue;
    }
    std::string value;
    bool hasInlineValue = false;
    // Splits at the first '=', so a value may contain more of them: --title=A=B gives the title
    // "A=B". The separate flag keeps "--title=" an explicit empty value instead of making the
    // parser take the next argument.
    if (auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      hasInlineValue = true;
    }
    const OptionInfo* option = nullptr;
    // Names must match in full, with both dashes; there are no abbreviations, and a bare word ends
    // up as an unknown option.
    for (const auto& o : kOptions)
      if (arg == std::string("--") + o.name) option = &o;
    if (!option) {
      // Prints argv[i] rather than `arg`, which may have lost its "=value" part by now.
      std::fprintf(stderr, "nvx: unknown option '%s' (see --help)\n", Shown(argv[i]).c_str());
      return false;
    }
    if (!option->takesValue && hasInlineValue) {
      std::fprintf(stderr, "nvx: option --%s takes no value\n", option->name);
      return false;
    }
    // Stored with the value so that CheckSettings can name the source, as in "--seed wants a whole
    // number ...".
    std::string origin = std::string("--") + option->name;
    if (option->takesValue) {
      if (!hasInlineValue) {
        if (i + 1 >= argc) {
          std::fprintf(stderr, "nvx: option --%s needs a value\n", option->name);
          return false;
        }
        // Takes the next argument whatever it looks like, which lets "--text-log -" work.
        // Advancing i keeps the loop from reading the value as an option.
        value = argv[++i];
      }
      settings.Set(option->setting, value, origin);
    } else {
      settings.Set(option->setting, "1", origin);
    }
  }
  return true;
}

// A name that stays one folder below its parent: not empty, no separators, not "." or "..".
bool IsPlainName(const std::string& name) {
  // Both kinds of slash are refused on every platform.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// "1,5,30" -> {1, 5, 30}; false on anything else.
bool ParseFrameList(const std::string& text, std::set<uint64_t>& frames) {
  size_t start = 0;
  // The <= lets the loop see the empty item after a trailing comma: for "1," start becomes 2, the
  // size of the text, and the empty item fails. An empty text fails in the same way.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Digits only, so signs and blanks are refused here, before ParseInt is asked about the range.
    if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) return false;
    auto frame = Settings::ParseInt(item, 1, platform::kMaxFrameNumber);
    if (!frame) return false;
    // The set sorts the numbers and drops repeats: "5,1,5" gives {1, 5}. Numbers before a bad item
    // stay in `frames` even though the result is false.
    frames.insert(static_cast<uint64_t>(*frame));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

// Checks every number and switch in `settings`; false after a message naming the option or file line.
bool CheckSettings(const Settings& settings) {
  for (const auto& rule : kNumberSettings) {
    auto value = settings.Get(rule.key);
    // A setting that is absent passes. The first bad one ends the whole check, so a run reports
    // one error at a time.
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
      // "one of" is six characters long, so the first value follows a space and later ones a
      // comma: "one of 0, 555, 565, 888, 8888".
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
  // An empty value and "none" in any letter case pass without a key lookup.
  if (auto key = settings.Get("panic_key");
      key && !key->empty() && !platform::SjisEqualNoCase(*key, "none") && !platform::VirtualKeyOfName(*key)) {
    std::fprintf(stderr, "nvx: %s wants a key name (Pause, F1 to F12, a letter, a digit, Esc, ...) or none, not '%s'\n",
                 Shown(settings.Origin("panic_key")).c_str(), Shown(*key).c_str());
    return false;
  }
  // The parsed time is dropped: only its validity counts here, and the setting stays text. The
  // frame list below is treated the same way.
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
