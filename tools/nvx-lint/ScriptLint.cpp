// nvx-lint's checks. Every script is cut into tokens by the engine's own tokenizer, every tag into its
// name and arguments by the engine's parser, and the arguments are held against the argument table
// (script/CommandArguments.h); files are looked up as the engine looks them up. Then the flow between the
// tokens is followed to find labels nothing reaches and JumpR targets that never return.
#include "ScriptLint.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>

#include "app/InputActionTable.h"
#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "graphics/image/DataFolder.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/Descramble.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"
#include "script/CommandArguments.h"
#include "script/CommandTable.h"
#include "script/ScriptSource.h"
#include "script/VariableStore.h"

namespace {

using platform::SjisEqualNoCase;

std::string U(std::string_view sjisText) {
  return platform::SjisToUtf8(sjisText);
}

// A name in a message: UTF-8 in quotes.
std::string Q(std::string_view sjisText) {
  return "'" + U(sjisText) + "'";
}

// Gives the key under which script, label and checked-file names are compared, so that two
// spellings differing only in letter case meet in the same map or set entry. Anything looked up in
// those containers must be folded first.
std::string Fold(std::string_view name) {
  return platform::SjisLower(name);
}

// Blank covers the ASCII space, tab and line ends and also the full-width space, the Shift-JIS
// pair 81 40. That pair is skipped as two bytes. An empty text counts as blank.
bool IsBlank(std::string_view text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = p[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == 0x81 && i + 1 < text.size() && p[i + 1] == 0x40) {
      ++i;
      continue;
    }
    return false;
  }
  return true;
}

// Whole decimal integers as scripts write them: a sign and digits, nothing else.
bool ParseWholeInt(std::string_view text, long long& value) {
  // A lone sign fails because the index has then reached the end, and so does an empty text.
  // Digits are checked by hand since strtoll would accept leading blanks and stop quietly at
  // "12x". A number too large for long long comes back clamped to its limit, which a range test
  // still rejects.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (size_t k = i; k < text.size(); ++k)
    if (text[k] < '0' || text[k] > '9') return false;
  std::string s(text);
  value = std::strtoll(s.c_str(), nullptr, 10);
  return true;
}

// The whole text has to be consumed by strtod: "1.5" leaves the end pointer on the terminator and
// passes, while "1.5s" stops at the s and fails. The copy supplies the terminator a string_view
// lacks.
bool IsDecimal(std::string_view text) {
  if (text.empty()) return false;
  std::string s(text);
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

// The engine's split of an If condition: blanks and '(' dropped from the left operand, blanks and ')'
// from the right, the operator the run of = ! < > between them.
void SplitCondition(std::string_view text, std::string& left, std::string& op, std::string& right) {
  // The three outputs are appended to, so they must come in empty. "(a >= 10)" gives "a", ">=" and
  // "10". Once the first operator run is over, everything goes to the right side, so "a=b=c"
  // leaves "b=c" there, which then fails as an operand.
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0;
  auto isOperator = [](uint8_t c) { return c == '=' || c == '!' || c == '<' || c == '>'; };
  auto take = [&](std::string& out, uint8_t drop) {
    // Two-byte characters are copied as a pair, so their second byte is never compared with the
    // blanks or the parenthesis. The pair 81 40, a full-width space, is dropped like an ordinary
    // blank.
    if (platform::IsSjisLead(p[i]) && i + 1 < n) {
      if (!(p[i] == 0x81 && p[i + 1] == 0x40)) out.append(text.substr(i, 2));
      i += 2;
    } else {
      if (p[i] != ' ' && p[i] != '\t' && p[i] != '\r' && p[i] != '\n' && p[i] != drop) out += static_cast<char>(p[i]);
      ++i;
    }
  };
  while (i < n && !isOperator(p[i])) take(left, '(');
  while (i < n && isOperator(p[i])) op += static_cast<char>(p[i++]);
  while (i < n) take(right, ')');
}

// A run that begins with '=' is accepted whatever follows, so "=" and "==" both pass. The others
// have to match exactly, and an empty run, meaning the condition had no comparison, fails.
bool KnownOperator(const std::string& op) {
  return (!op.empty() && op[0] == '=') || op == "!=" || op == "<=" || op == ">=" || op == "<" || op == ">";
}

// The optimal string alignment distance: insertions, deletions, changes and swaps of neighbours.
size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i bytes of a and the first j bytes of b. Row and
  // column zero are pure deletions and insertions. The work is done on bytes, so a changed
  // two-byte character can cost two.
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // The swap step looks two rows and columns back: for "jmup" against "jump" the crossed m and
      // u cost 1, where two changes would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

// The command name closest to a misspelt one, when it is close: one slip in four letters.
std::string_view SuggestCommand(std::string_view name) {
  // The table in EditDistance grows with the product of both lengths, so an absurdly long name
  // gets no suggestion. The empty result is what the caller takes as "nothing close".
  if (name.size() > 64) return {};
  std::string folded = Fold(name);
  std::string_view best;
  // The limit is one above the largest distance allowed, because the loop accepts strictly smaller
  // values. A name of 3 letters may be off by 1, one of 8 letters by 2. On a tie the command
  // listed first stays.
  size_t bestDistance = std::max<size_t>(1, folded.size() / 4) + 1;
  for (int i = 0; i < CommandCount(); ++i) {
    std::string_view candidate = CommandInfoOf(static_cast<Command>(i)).name;
    size_t d = EditDistance(folded, Fold(candidate));
    if (d < bestDistance) {
      bestDistance = d;
      best = candidate;
    }
  }
  return best;
}

std::string Plural(long long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// "2", "2 to 4", "2 or 5", "at most 6", "at least 2" from the forms' ranges.
std::string DescribeCounts(const std::vector<CommandForm>& forms) {
  // Sorting by the lower bound lets one pass join ranges that overlap or touch. Forms taking 2 and
  // 3 arguments become one range printed as "2 or 3", while 2 and 5 stay apart and are printed as
  // "2 or 5".
  std::vector<std::pair<int, int>> ranges;
  for (const CommandForm& f : forms) ranges.push_back({f.MinCount(), f.MaxCount()});
  std::sort(ranges.begin(), ranges.end());
  std::vector<std::pair<int, int>> merged;
  for (auto r : ranges) {
    // The sum is made in 64 bits because an open-ended form has INT_MAX as its upper bound, and
    // adding 1 to that as an int would overflow.
    if (!merged.empty() && int64_t(r.first) <= int64_t(merged.back().second) + 1)
      merged.back().second = std::max(merged.back().second, r.second);
    else
      merged.push_back(r);
  }
  std::string out;
  for (size_t i = 0; i < merged.size(); ++i) {
    // The last range is joined with "or" and the earlier ones with commas, so 2, 4 and 6 read "2,
    // 4 or 6". "at most" is used only when a single range starts at 0 and reaches beyond 1. A
    // range of 0 to 1 reads "0 or 1".
    if (i > 0) out += i + 1 == merged.size() ? " or " : ", ";
    auto [lo, hi] = merged[i];
    if (hi == INT_MAX)
      out += "at least " + std::to_string(lo);
    else if (lo == hi)
      out += std::to_string(lo);
    else if (hi == lo + 1)
      out += std::to_string(lo) + " or " + std::to_string(hi);
    else if (lo == 0 && merged.size() == 1)
      out += "at most " + std::to_string(hi);
    else
      out += std::to_string(lo) + " to " + std::to_string(hi);
  }
  return out;
}

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The scripts' engine limits the messages name.
constexpr size_t kMaxSceneTitle = 63;
constexpr size_t kMaxEventCgName = 31;  // longer entries of the event CG list never match
constexpr int kKeySlots = CInputActionTable::kSlotCount;

// Damaged is kept apart from missing so that a message can tell a file whose archive entry is
// there but unusable from one that was never packed.
enum class Presence { kFound, kDamaged, kMissing };

}  // namespace

// ---- the checker's state

struct CScriptLint::Impl {
  // One token of a script, as the step loop sees it.
  struct Token {
    int32_t from = 0;   // where NextToken was asked
    int32_t start = 0;  // the tag's '<' or the text's first byte
    int32_t next = 0;
    int line = 0;
    bool isTag = false;
    bool runs = true;   // a token that ends at the end of the file never runs
    bool ends = false;  // the story stops here (a tag without '>')
    // Stays null for text, for unknown commands and for tags that are too long or unclosed. The
    // argument checks skip such tokens, and the flow treats them as steps that just run on, unless
    // the token ends the story.
    const CommandInfo* info = nullptr;
    int count = 0;  // arguments, trailing empty ones left out
    // Holds the trailing empty arguments too, so its size can exceed count. Checks go by count to
    // decide what is present.
    std::vector<std::string> args;
    const CommandForm* form = nullptr;  // the form the arguments were read by
    // Where the tag may jump: a label, in a script (empty: this one).
    bool hasTarget = false;
    std::string targetFile, targetLabel;
    // Stays -1 until ResolveTargets has found both the script and the label. CheckFlow follows a
    // jump only when this is 0 or more, so a jump already reported as broken adds no edge and no
    // entry.
    int targetScript = -1;  // resolved: script number and token the label leads to
    int targetToken = -1;
    int32_t targetPosition = 0;
  };
  struct Label {
    std::string name;
    int32_t position = 0;
    int line = 0;
    int token = 0;  // the first token that runs from it (== token count: the end)
  };
  struct Script {
    std::string name;  // as found
    bool found = false;
    bool report = false;  // problems of this script are reported
    ScriptSource source;
    std::vector<int32_t> lineStarts;
    std::vector<Token> tokens;
    std::vector<Label> labels;
    int LineOf(int32_t offset) const {
      return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
    }
    std::string Utf8Name() const { return U(name); }
  };

  CFileSystem& files;
  LintOptions options;
  std::vector<LintProblem> problems;
  // The scripts are held by pointer so that references to a Script, and loops over its tokens,
  // stay valid when FindScript appends another one in the middle of ResolveTargets. The position
  // in this vector is the script number used everywhere else.
  std::vector<std::unique_ptr<Script>> scripts;
  std::map<std::string, int> scriptIndex;  // folded name -> number; -1 for a name that is not there
  // Refers to the list owned by the CScriptLint that started the run, so it must outlive this
  // object.
  const std::vector<std::pair<std::string, std::string>>& added;

  VariableStore variables;
  bool haveVariables = false;
  CImageAliasTable aliases;
  bool haveAliases = false;
  std::vector<std::string> preloadKeys;
  bool havePreload = false;
  // Keyed by folded name and shared by CheckAnimationTable and CheckEyeFile. A table used by a
  // hundred tags is read once and its problems are listed once.
  std::set<std::string> checkedFiles;    // tables and eye files checked once
  std::set<std::string> requested;       // folded names of the scripts to report on; empty: all
  int startScript = -1, startToken = 0;  // the start label, an entry like a jump target
  int32_t startPosition = 0;

  Impl(CFileSystem& f, const std::vector<std::pair<std::string, std::string>>& a) : files(f), added(a) {}

  void Report(std::string_view file, int line, LintSeverity severity, std::string message) {
    problems.push_back({std::string(file), line, severity, std::move(message)});
  }
  // Problems of scripts that were not asked for are dropped here. Those scripts are still read and
  // checked, because jumps and labels in them decide what is reachable in the requested ones.
  // Problems without a script behind them go straight to Report.
  void Error(const Script& s, int line, std::string message) {
    if (s.report) Report(s.Utf8Name(), line, LintSeverity::kError, std::move(message));
  }
  void Warning(const Script& s, int line, std::string message) {
    if (s.report) Report(s.Utf8Name(), line, LintSeverity::kWarning, std::move(message));
  }

  // ---- data
  void LoadTables();
  bool ReadData(std::string_view name, int kind, std::string& out);
  Presence Picture(std::string_view name);
  Presence DataFile(std::string_view name);
  bool Sound(std::string_view name) { return files.FindSoundArchive(name) != nullptr; }
  bool Movie(std::string_view name);
  bool IntVariable(std::string_view name) const { return variables.FindInt(name) != nullptr; }
  bool StringVariable(std::string_view name) const { return variables.FindString(name) != nullptr; }
  bool PreloadKey(std::string_view key) const;
  std::string PictureProblem(std::string_view name, Presence presence, const char* what = "picture");
  void CheckAnimationTable(std::string_view name, const Script& s);
  void CheckEyeFile(std::string_view name, const Script& s, int line);
  void CheckDataTables();
  void CheckKeyTable();

  // ---- scripts
  int FindScript(std::string_view name);  // loads on first use; -1 when there is none
  void ListScripts();
  void Tokenize(Script& s);
  void CheckTag(Script& s, Token& t);
  bool CheckArgument(Script& s, Token& t, const ArgumentShape& shape, int index);
  void CheckPlacement(Script& s, Token& t, int first);
  void CheckConditions(Script& s, Token& t, int first);
  std::string Wanted(const ArgumentShape& shape) const;
  bool IsInteger(std::string_view a, const ArgumentShape& shape, std::string& why) const;
  void ResolveTargets();
  void CheckLabels(Script& s);
  void CheckFlow();
  void CheckStart();
};

CScriptLint::CScriptLint(CFileSystem& files) : m_files(files) {}
CScriptLint::~CScriptLint() = default;

// Keeps copies of the name and the bytes, so the caller's buffers may go away. Scripts added here
// take precedence over files of the same name, and when one name is added twice the later one is
// used.
void CScriptLint::AddScript(std::string_view name, std::string_view bytes) {
  m_addedScripts.emplace_back(std::string(name), std::string(bytes));
}

// ---- data

bool CScriptLint::Impl::ReadData(std::string_view name, int kind, std::string& out) {
  FileBuffer buffer;
  if (!files.LoadFile(name, kind, buffer)) return false;
  out.assign(reinterpret_cast<const char*>(buffer.data()), buffer.size());
  return true;
}

// An entry that is listed in an image archive but cannot be opened is called damaged before the
// data folder is looked at, so a loose copy in that folder does not turn the answer into found.
Presence CScriptLint::Impl::Picture(std::string_view name) {
  if (files.FindImageArchive(name)) return Presence::kFound;
  if (files.HasImageEntry(name)) return Presence::kDamaged;
  return FindDataFile(files.BaseDirectory(), name).empty() ? Presence::kMissing : Presence::kFound;
}

// The plain lookup comes first. The archive record is consulted only after it fails, to tell an
// entry marked as damaged from a name that is absent.
Presence CScriptLint::Impl::DataFile(std::string_view name) {
  if (files.FileExists(name, kKindData)) return Presence::kFound;
  const ArchiveRecord* record = files.Slot(kKindData)->FindAny(name);
  return record && record->damage ? Presence::kDamaged : Presence::kMissing;
}

bool CScriptLint::Impl::Movie(std::string_view name) {
  // Movies are played from the data folder's movie folder; a disguised ".bmp" one may have been
  // undisguised into its ".mpg" form already.
  const std::filesystem::path& base = files.BaseDirectory();
  std::string path = "movie\\" + std::string(name);
  if (!FindDataFile(base, path).empty()) return true;
  // For "op.bmp" the second try is "movie\op.mpg". The four bytes cut off are the dot and the
  // three letters the extension test has just matched.
  if (HasExtension(name, "bmp")) {
    std::string stem(name.substr(0, name.size() - 4));
    return !FindDataFile(base, "movie\\" + stem + ".mpg").empty();
  }
  return false;
}

bool CScriptLint::Impl::PreloadKey(std::string_view key) const {
  for (const std::string& k : preloadKeys)
    if (SjisEqualNoCase(k, key)) return true;
  return false;
}

std::string CScriptLint::Impl::PictureProblem(std::string_view name, Presence presence, const char* what) {
  if (presence == Presence::kDamaged) return std::string("the ") + what + " " + Q(name) + " is damaged in its archive";
  return std::string("no archive or data folder holds the ") + what + " " + Q(name);
}

// Has to run before any script is loaded, since the tag checks ask these tables whether a name is
// a variable, an alias or a pre-load key. The have flags let a message say that the whole table is
// absent and not just the one name.
void CScriptLint::Impl::LoadTables() {
  std::string text;
  if (ReadData("variable.csv", kKindData, text)) {
    variables.LoadDefinitionsFromMemory(text);
    haveVariables = true;
  }
  haveAliases = aliases.Load(files, CImageAliasTable::DefaultFileName()) != 0;
  // The pre-load list as the engine reads it: three header lines, then a picture and its key a row.
  if (ReadData(sjis(u8"先読みアニメリスト.csv"), kKindData, text)) {
    havePreload = true;
    size_t position = 0;
    for (int i = 0; i < 3 && position < text.size(); ++i) position += SkipLine(text, position);
    std::string line, key;
    // Rows past the thousandth are not taken in, and keys are cut to 31 bytes, so a key that only
    // matches beyond these limits counts as unknown. Column 1 is the second one, as fields are
    // counted from 0.
    while (position < text.size() && preloadKeys.size() < 1000) {
      position += ReadLine(text, position, line);
      key.clear();
      GetField(line, key, ",", 1);
      preloadKeys.push_back(CutSjis(key, 31));
    }
  }
}

void CScriptLint::Impl::CheckAnimationTable(std::string_view name, const Script& s) {
  // The report test stands first on purpose: a script that is not reported on must not mark the
  // table as checked, or a requested script using it later would find it skipped and its problems
  // would be lost.
  if (!s.report || !checkedFiles.insert(Fold(name)).second) return;
  std::string text;
  if (!ReadData(name, kKindData, text)) return;
  const std::string table = U(name);
  size_t position = SkipLine(text, 0);
  std::string line;
  int lineNumber = 1, frames = 0;
  while (position < text.size()) {
    position += ReadLine(text, position, line);
    ++lineNumber;
    // An empty line ends the table, so whatever follows it is not checked.
    if (line.empty()) break;
    if (++frames > 1000) {
      Report(table, lineNumber, LintSeverity::kError, "more than 1000 frames: the rest are ignored");
      break;
    }
    std::string picture;
    GetField(line, picture, ",", 2);
    picture = CutSjis(picture, 259);
    // A row with no picture still counts towards the limit of 1000 frames but has nothing to look
    // up.
    if (picture.empty()) continue;
    // The extension decides how the name is read: bmp and png are looked up as pictures, anything
    // else has to be a key of the pre-load list. LoadTables must have filled that list by now.
    if (HasExtension(picture, "bmp") || HasExtension(picture, "png")) {
      Presence presence = Picture(picture);
      if (presence != Presence::kFound)
        Report(table, lineNumber, LintSeverity::kError, PictureProblem(picture, presence));
    } else if (!PreloadKey(picture)) {
      Report(table, lineNumber, LintSeverity::kError,
             Q(picture) + " is no picture (bmp, png) and no key of " + U(sjis(u8"先読みアニメリスト.csv")) +
                 ": the frame shows nothing");
    }
  }
}

void CScriptLint::Impl::CheckEyeFile(std::string_view name, const Script& s, int line) {
  // As with animation tables, the report test comes before the name is marked as checked. A fault
  // in an eye file is shown at the first reported tag that names it, because a binary file has no
  // lines of its own to point at.
  if (!s.report || !checkedFiles.insert(Fold(name)).second) return;
  std::string bytes;
  if (!ReadData(name, kKindData, bytes)) return;
  constexpr size_t kEyeSize = 1392, kPictureAt = 1129, kPictureBytes = 260;
  // The size test guards the view taken below: the picture field runs from byte 1129 up to 1389,
  // which lies within 1392. Longer files are let through.
  if (bytes.size() < kEyeSize) {
    Report(s.Utf8Name(), line, LintSeverity::kError,
           "the eye file " + Q(name) + " holds " + std::to_string(bytes.size()) + " bytes, not 1392: it is refused");
    return;
  }
  std::string_view field(bytes.data() + kPictureAt, kPictureBytes);
  // The name ends at its first zero byte. If the field has none, find gives npos and the minimum
  // falls back to the full 260 bytes.
  std::string picture(field.substr(0, std::min(field.find('\0'), field.size())));
  Presence presence = picture.empty() ? Presence::kMissing : Picture(picture);
  if (presence != Presence::kFound)
    Report(s.Utf8Name(), line, LintSeverity::kError,
           "the eye file " + Q(name) + " names a picture that cannot be read: " +
               (picture.empty() ? std::string("none") : PictureProblem(picture, presence)));
}

// The tables read at start-up and when a game starts: every picture they name must be there.
void CScriptLint::Impl::CheckDataTables() {
  // One column to check in a table. The field number counts from 0, and an optional column may be
  // empty without a report.
  struct Column {
    int field;
    bool optional;
    const char* what;
  };
  // How one table is to be read: how many lines to skip, where rows stop counting, how far names
  // are cut, and whether its absence or an empty line means something. A new table needs just
  // another row in the list below.
  struct TableRule {
    std::string name;
    int headerLines;
    size_t maxRows;
    size_t maxName;  // names are cut to this many bytes (0: not cut)
    bool required;   // the engine logs a missing one at start-up
    bool stopAtEmpty;
    std::vector<Column> columns;
  };
  const TableRule rules[] = {
      {CImageAliasTable::DefaultFileName(),
       1,
       CImageAliasTable::kMaxRows,
       259,
       false,
       true,
       {{2, false, "picture"}, {3, true, "part picture"}}},
      {sjis(u8"先読みアニメリスト.csv"), 3, 1000, 31, true, false, {{0, false, "picture"}}},
      {sjis(u8"イベントＣＧリスト.csv"), 3, 2000, 0, true, true, {{0, false, "picture"}}},
      {"highlight.csv", 1, 1024, 31, false, true, {{0, false, "picture"}, {1, false, "overlay picture"}}},
  };
  for (const TableRule& rule : rules) {
    const std::string table = U(rule.name);
    Presence presence = DataFile(rule.name);
    if (presence != Presence::kFound) {
      if (rule.required || presence == Presence::kDamaged)
        Report(table, 0, LintSeverity::kError,
               presence == Presence::kDamaged ? "damaged in dat.arc" : "not in dat.arc (the game logs it at start-up)");
      continue;
    }
    std::string text;
    if (!ReadData(rule.name, kKindData, text)) continue;
    size_t position = 0;
    int lineNumber = 0;
    for (int i = 0; i < rule.headerLines && position < text.size(); ++i, ++lineNumber)
      position += SkipLine(text, position);
    std::string line;
    size_t rows = 0;
    while (position < text.size()) {
      position += ReadLine(text, position, line);
      ++lineNumber;
      if (rule.stopAtEmpty && line.empty()) break;
      // Rows are counted before empty ones are skipped, so in a table that does not stop at an
      // empty line the blank rows use up the limit as well. The first row past it is reported once
      // and ends the check.
      if (++rows > rule.maxRows) {
        Report(table, lineNumber, LintSeverity::kWarning,
               "rows after the " + std::to_string(rule.maxRows) + "th are ignored");
        break;
      }
      if (line.empty()) continue;
      for (const Column& column : rule.columns) {
        std::string name;
        GetField(line, name, ",", column.field);
        if (name.empty()) {
          if (!column.optional) Report(table, lineNumber, LintSeverity::kError, std::string("no ") + column.what);
          continue;
        }
        // Only the event CG list is marked with a name limit of 0. An entry of 32 bytes or more
        // there gets this warning in place of a picture lookup, which would say nothing about why
        // it does not match.
        if (rule.maxName == 0 && name.size() > kMaxEventCgName) {
          Report(table, lineNumber, LintSeverity::kWarning,
                 Q(name) + " is longer than 31 bytes: it is cut and never matches a picture");
          continue;
        }
        if (rule.maxName) name = CutSjis(name, rule.maxName);
        Presence picture = Picture(name);
        if (picture != Presence::kFound)
          Report(table, lineNumber, LintSeverity::kError, PictureProblem(name, picture, column.what));
      }
    }
  }
}

// The key table: a header line, then one line per input slot, "label,action"; everything after the first
// comma names the action.
void CScriptLint::Impl::CheckKeyTable() {
  const std::string name = "system2.lib";
  std::string text;
  if (!files.FileExists(name, kKindSystem) || !ReadData(name, kKindSystem, text)) {
    Report(name, 0, LintSeverity::kError, "not in sys.arc: the game has no keys (it says so at start-up)");
    return;
  }
  // Descrambling works in place, so it gets its own writable copy. The plain view points into this
  // copy, which has to stay alive until the loop is done.
  std::vector<uint8_t> bytes(text.begin(), text.end());
  DescrambleBuffer(bytes.data(), bytes.size(), LibKeySetting());
  std::string_view plain(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  size_t position = SkipLine(plain, 0);
  std::string line, label;
  int slots = 0;
  while (position < plain.size()) {
    position += ReadLine(plain, position, line);
    const int lineNumber = slots + 2;
    // Lines beyond the last slot are not examined, but they are still counted, so the final
    // comparison can say how many there were.
    if (slots++ >= kKeySlots) continue;
    size_t afterComma = ScanUntil(line, 0, label, kTokenBufferSize, ",", nullptr);
    // ScanUntil stops after a comma or at the end of the line, and the byte before the returned
    // offset tells which. For "label,action" the offset is 6 and byte 5 is the comma. A line that
    // runs out first has none.
    bool hasComma = afterComma > 0 && afterComma <= line.size() && line[afterComma - 1] == ',';
    if (!hasComma) {
      Report(name, lineNumber, LintSeverity::kError, "no comma (slot " + std::to_string(slots - 1) + ")");
      continue;
    }
    std::string_view action = std::string_view(line).substr(afterComma);
    // An empty action is accepted as a slot without one. Any other text must have a code, and 0 is
    // the code of an unknown name.
    if (!action.empty() && CInputActionTable::ActionCodeOf(action) == 0)
      Report(name, lineNumber, LintSeverity::kError,
             "unknown action " + Q(action) + " (slot " + std::to_string(slots - 1) + ")");
  }
  // Runs after the slot checks because a wrong key yields garbage with an arbitrary number of
  // lines. The odd count is then the best hint that the individual errors above have a common
  // cause.
  if (slots != kKeySlots)
    Report(
        name, 0, LintSeverity::kError,
        Plural(slots, "slot line", "slot lines") + ", want " + std::to_string(kKeySlots) + " (is the .lib key right?)");
}

// ---- scripts

int CScriptLint::Impl::FindScript(std::string_view name) {
  // The gate for every script lookup. The index is asked first, so each name is loaded, tokenized
  // and checked once, and later calls just return its number. Names that are empty or over the
  // length limit give -1 without being recorded.
  if (name.empty() || name.size() > ScriptSource::kMaxName) return -1;
  std::string key = Fold(name);
  if (auto it = scriptIndex.find(key); it != scriptIndex.end()) return it->second;
  auto script = std::make_unique<Script>();
  script->name = std::string(name);
  bool loaded = false;
  // The scripts given in memory are tried before the archives. The loop runs to its end, so the
  // last one with a matching name is kept. The files are asked only if none of them could be
  // loaded.
  for (const auto& [addedName, bytes] : added)
    if (Fold(addedName) == key) {
      script->name = addedName;
      loaded = script->source.LoadFromMemory(addedName, bytes);
    }
  if (!loaded) {
    FileBuffer buffer;
    if (files.FileExists(name, kKindScript) && files.LoadFile(name, kKindScript, buffer))
      loaded = script->source.LoadFromMemory(name, AsText(buffer));
  }
  if (!loaded) {
    // A failed lookup is remembered too, so that a missing script named by many jumps is searched
    // for once.
    scriptIndex[key] = -1;
    return -1;
  }
  script->found = true;
  int number = static_cast<int>(scripts.size());
  scriptIndex[key] = number;
  // With no scripts requested, every one is reported on. Otherwise a script that is loaded only
  // because it exists or a jump names it stays silent.
  script->report = requested.empty() || requested.count(key) != 0;
  scripts.push_back(std::move(script));
  Script& s = *scripts.back();
  Tokenize(s);
  // Tokens come first, then the tags, then the labels. Tags that never run are left out, as
  // Tokenize has already said so. Targets are only noted here and not followed, so loading one
  // script never loads another from within.
  for (Token& t : s.tokens)
    if (t.info && t.runs) CheckTag(s, t);
  CheckLabels(s);
  return number;
}

// Every script of the game: the ".txt" entries of msg.arc and of the override folder (but ver.txt, the
// data version) and the ones given in memory.
void CScriptLint::Impl::ListScripts() {
  // The names are gathered first and loaded afterwards. A name found both in the archive and in
  // the override folder appears twice here, but FindScript loads it once.
  std::vector<std::string> names;
  auto take = [&](CArchive* archive) {
    if (!archive) return;
    for (const ArchiveRecord& record : archive->Entries()) {
      // An archive can hold several entries of one name. Only the entry that a lookup by name
      // returns is taken, since the others cannot be reached.
      if (archive->FindAny(record.name) != &record || !HasExtension(record.name, "txt")) continue;
      if (SjisEqualNoCase(record.name, "ver.txt")) continue;
      // Damage is reported directly and not through a Script, as none can be made, so it appears
      // even when other scripts were requested.
      if (record.damage) {
        Report(U(record.name), 0, LintSeverity::kError, std::string("damaged in its archive: ") + record.damage);
        continue;
      }
      names.push_back(record.name);
    }
  };
  take(files.Slot(kKindScript));
  take(files.Override());
  for (const auto& [name, bytes] : added) names.push_back(name);
  for (const std::string& name : names) FindScript(name);
}

void CScriptLint::Impl::Tokenize(Script& s) {
  const std::string_view bytes = s.source.Bytes();
  const int32_t size = s.source.Size();
  s.lineStarts.clear();
  // Line starts are kept as offsets, with the first at 0 and one after each '\n', in rising order
  // as LineOf's binary search needs. A "\r\n" pair counts as one line end.
  s.lineStarts.push_back(0);
  for (int32_t i = 0; i < size; ++i)
    if (bytes[i] == '\n') s.lineStarts.push_back(i + 1);

  ScriptToken token;
  int32_t position = 0;
  while (position < size) {
    // The window is taken to hold text, so a chunk is as long as it can be.
    ScriptSource::NextToken(bytes, position, true, token);
    if (token.Empty()) break;
    Token t;
    t.from = position;
    t.start = token.start;
    t.next = token.next;
    // A text chunk is placed at its first visible byte: the line end after the last tag does not count.
    int32_t shown = token.start;
    if (!token.isTag)
      while (shown < token.next &&
             (bytes[shown] == '\r' || bytes[shown] == '\n' || bytes[shown] == ' ' || bytes[shown] == '\t'))
        ++shown;
    // If a chunk is nothing but blanks, the search has run to its end and the chunk is placed at
    // its own start.
    t.line = s.LineOf(shown < token.next ? shown : token.start);
    t.isTag = token.isTag;
    // A token that reaches the last byte never runs, and the same test decides below which message
    // it gets. In a script of 100 bytes, a tag ending at 100 is dead and one ending at 99 runs.
    t.runs = token.next < size;
    t.ends = token.isTag && token.unterminated;
    if (t.isTag && !token.unterminated && !token.tooLong) {
      ParsedTag parsed;
      ScriptSource::ParseTag(token.View(), parsed);
      t.info = FindCommand(parsed.name);
      for (int i = 0; i < parsed.count; ++i) t.args.emplace_back(parsed.Arg(i));
      t.count = static_cast<int>(t.args.size());
      while (t.count > 0 && t.args[t.count - 1].empty()) --t.count;
      if (parsed.excessArguments) Error(s, t.line, "more than 50 arguments: the rest are ignored");
      // A tag that cannot run is not also reported for an unknown name. The message about the end
      // of the file covers it.
      if (!t.info && t.runs) {
        std::string message = "unknown command " + Q(parsed.name);
        if (std::string_view near = SuggestCommand(parsed.name); !near.empty())
          message += " (did you mean " + Q(near) + "?)";
        Error(s, t.line, message + ": the tag is skipped");
      }
    }
    if (t.isTag) {
      if (token.unterminated)
        Error(s, t.line, "tag without its closing '>': the story ends here");
      else if (token.tooLong)
        Error(s, t.line, "tag longer than 259 bytes: it is skipped");
      else if (!t.runs)
        Error(s, t.line, "the last tag ends the file: it never runs (end the file with a line break)");
    } else {
      std::string_view text = token.View();
      if (token.overflow) Error(s, t.line, "text longer than 1023 bytes between two tags: it is cut");
      if (!t.runs) {
        // Trailing line ends after the last tag are normal and stay silent. Visible text there
        // gets a warning.
        if (!IsBlank(text)) Warning(s, t.line, "text after the last tag is never shown");
      } else if (text.substr(0, 2) == sjis(u8"【") && text.find(sjis(u8"】")) == std::string_view::npos) {
        Warning(s, t.line, "a speaker line without its closing 】 is shown as ordinary text");
      }
      if (t.runs && platform::SjisToUtf8(text).find('>') != std::string::npos)
        Warning(s, t.line, "'>' outside a tag is shown as text");
    }
    s.tokens.push_back(std::move(t));
    // An unclosed tag is stored before the loop ends, so it is the last token and the flow stops
    // at it. Labels further on then have no token of their own and lead to the end.
    if (token.isTag && token.unterminated) break;
    position = token.next;
  }

  // Labels, as the engine indexes them, and the token each one leads to.
  for (const LabelEntry& entry : s.source.Labels()) {
    Label label;
    // The stored name may fill its array without a terminator, so the length is bounded by the
    // array.
    label.name.assign(entry.name, strnlen(entry.name, sizeof entry.name));
    label.position = entry.position;
    // A label's position is the byte after its closing ']', so stepping back one gives the line of
    // the label itself.
    label.line = s.LineOf(entry.position - 1);
    // Finds the first token that ends after the label. With tokens ending at 40 and 55, a label at
    // position 40 belongs to the second one. The search relies on the ends rising from token to
    // token.
    auto it = std::upper_bound(s.tokens.begin(), s.tokens.end(), entry.position,
                               [](int32_t p, const Token& t) { return p < t.next; });
    label.token = static_cast<int>(it - s.tokens.begin());
    s.labels.push_back(std::move(label));
  }
}

// Joins what the shape allows into one phrase for the messages. Three words read "a, b or c", and
// different kinds are joined with "or". Kinds that report with their own message, such as files,
// are not named here.
std::string CScriptLint::Impl::Wanted(const ArgumentShape& shape) const {
  std::vector<std::string> parts;
  if (shape.Allows(ArgumentKind::kInteger)) parts.push_back("a number or an integer variable");
  if (shape.Allows(ArgumentKind::kIntegerOrKeep)) parts.push_back("a number, an integer variable or -");
  if (shape.Allows(ArgumentKind::kDecimal)) parts.push_back("a decimal number");
  if (shape.Allows(ArgumentKind::kSwitch)) parts.push_back("ON or OFF");
  if (!shape.words.empty()) {
    std::string words;
    for (size_t i = 0; i < shape.words.size(); ++i)
      words += (i == 0 ? "" : i + 1 == shape.words.size() ? " or " : ", ") + U(shape.words[i]);
    parts.push_back(words);
  }
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : " or ") + parts[i];
  return out;
}

bool CScriptLint::Impl::IsInteger(std::string_view a, const ArgumentShape& shape, std::string& why) const {
  // A variable is looked for before the text is read as a number, and it passes without a range
  // test because its value is known only when the game runs.
  if (IntVariable(a)) return true;
  long long value = 0;
  if (ParseWholeInt(a, value)) {
    // A shape whose minimum is above its maximum sets no range. In a shape from 0 to 255, the
    // number 300 fails and the reason names both limits.
    if (shape.min <= shape.max && (value < shape.min || value > shape.max)) {
      why = std::to_string(value) + " is outside " + std::to_string(shape.min) + " to " + std::to_string(shape.max);
      return false;
    }
    return true;
  }
  if (StringVariable(a)) why = Q(a) + " is a string variable, not a number";
  return false;
}

// True when the argument fits; otherwise reports why.
bool CScriptLint::Impl::CheckArgument(Script& s, Token& t, const ArgumentShape& shape, int index) {
  // The kinds are tried from the loosest to the most specific. The words and number kinds fall
  // through when they do not match, because the shape may allow another kind. The later ones give
  // their own message and return, and what is left over gets the general message at the end.
  const std::string& a = t.args[index];
  const std::string where = std::string(t.info->name) + ": argument " + std::to_string(index + 1) + " ";
  if (shape.HasWord(a)) return true;
  if (shape.Allows(ArgumentKind::kText)) return true;
  std::string why;
  if (shape.Allows(ArgumentKind::kInteger) && (a.empty() || IsInteger(a, shape, why))) return true;
  if (shape.Allows(ArgumentKind::kIntegerOrKeep) && (a.empty() || a == "-" || IsInteger(a, shape, why))) return true;
  if (shape.Allows(ArgumentKind::kDecimal) && IsDecimal(a)) return true;
  if (shape.Allows(ArgumentKind::kSwitch) && (a.empty() || SjisEqualNoCase(a, "ON") || SjisEqualNoCase(a, "OFF")))
    return true;
  if (shape.Allows(ArgumentKind::kValue)) {
    // What a value may be depends on the first argument: a string variable takes any text, while
    // an integer variable needs a number or another integer variable. An empty value is accepted
    // for both.
    if (StringVariable(t.args[0]) || a.empty() || IsInteger(a, shape, why)) return true;
    Error(s, t.line,
          where + Q(a) + " is neither a number nor an integer variable" + (why.empty() ? "" : " (" + why + ")"));
    return false;
  }
  // The kinds are a bit mask with one bit per ArgumentKind. An empty name is caught here for all
  // the file kinds together, before any lookup would report that a file named '' is missing.
  const bool fileKinds =
      shape.kinds &
      ((1u << static_cast<unsigned>(ArgumentKind::kPicture)) |
       (1u << static_cast<unsigned>(ArgumentKind::kPictureOrTable)) |
       (1u << static_cast<unsigned>(ArgumentKind::kEye)) | (1u << static_cast<unsigned>(ArgumentKind::kSound)) |
       (1u << static_cast<unsigned>(ArgumentKind::kMovie)) | (1u << static_cast<unsigned>(ArgumentKind::kAlias)));
  if (fileKinds && a.empty()) {
    Error(s, t.line, where + "is empty: no file is named");
    return false;
  }
  // For an argument that may be either, the extension csv selects the animation table. Any other
  // name goes on to the picture check below.
  if (shape.Allows(ArgumentKind::kPictureOrTable) && HasExtension(a, "csv")) {
    Presence presence = DataFile(a);
    if (presence == Presence::kFound) {
      CheckAnimationTable(a, s);
      return true;
    }
    Error(s, t.line,
          presence == Presence::kDamaged ? "the animation table " + Q(a) + " is damaged in dat.arc"
                                         : "no animation table " + Q(a) + " in dat.arc");
    return false;
  }
  if (shape.Allows(ArgumentKind::kPicture) || shape.Allows(ArgumentKind::kPictureOrTable)) {
    Presence presence = Picture(a);
    if (presence == Presence::kFound) return true;
    Error(s, t.line, PictureProblem(a, presence));
    return false;
  }
  if (shape.Allows(ArgumentKind::kEye)) {
    Presence presence = DataFile(a);
    if (presence == Presence::kFound) {
      CheckEyeFile(a, s, t.line);
      return true;
    }
    Error(s, t.line,
          presence == Presence::kDamaged ? "the eye file " + Q(a) + " is damaged in dat.arc"
                                         : "no eye file " + Q(a) + " in dat.arc");
    return false;
  }
  if (shape.Allows(ArgumentKind::kSound)) {
    if (Sound(a)) return true;
    Error(s, t.line, "no sound archive (bgm.arc, se.arc, vo.arc) holds " + Q(a));
    return false;
  }
  if (shape.Allows(ArgumentKind::kMovie)) {
    if (Movie(a)) return true;
    Error(s, t.line, "no movie " + Q(a) + " in the data folder's movie folder");
    return false;
  }
  if (shape.Allows(ArgumentKind::kAlias)) {
    if (const ImageAlias* alias = aliases.FindAlias(a)) {
      // An alias stands for a picture and a part picture laid with it. Only the part may be left
      // empty. Both are checked, so a single tag can give two messages.
      for (const std::string* picture : {&alias->picture, &alias->part}) {
        if (picture->empty() && picture == &alias->part) continue;
        Presence presence = picture->empty() ? Presence::kMissing : Picture(*picture);
        if (presence != Presence::kFound)
          Error(s, t.line,
                "the alias " + Q(a) + " shows nothing: " +
                    PictureProblem(*picture, presence, picture == &alias->part ? "part picture" : "picture"));
      }
      // The argument itself is a known key and therefore fits, even if one of its pictures has
      // just been reported.
      return true;
    }
    std::string message = Q(a) + " is no key of " + U(CImageAliasTable::DefaultFileName());
    if (!haveAliases) message += " (dat.arc has no such table)";
    // Adds a hint when a key differs only in letter case. The lookup above is exact, so such a key
    // is near enough to puzzle the writer but does not match.
    for (const ImageAlias& row : aliases.Rows())
      if (SjisEqualNoCase(row.alias, a)) message += " (keys are compared exactly: " + Q(row.alias) + " is one)";
    Error(s, t.line, message + ": the tag does nothing");
    return false;
  }
  if (shape.Allows(ArgumentKind::kIntVariable) || shape.Allows(ArgumentKind::kVariable)) {
    if (IntVariable(a) || (shape.Allows(ArgumentKind::kVariable) && StringVariable(a))) return true;
    std::string message =
        where + (shape.Allows(ArgumentKind::kVariable) ? "names no variable " : "names no integer variable ") + Q(a);
    if (StringVariable(a)) message += " (it is a string variable)";
    if (!haveVariables) message += " (dat.arc has no variable.csv)";
    Error(s, t.line, message);
    return false;
  }
  if (shape.Allows(ArgumentKind::kLabel) || shape.Allows(ArgumentKind::kScript) ||
      shape.Allows(ArgumentKind::kScriptByName))
    return true;  // checked with the jump targets
  Error(s, t.line, where + "is " + Q(a) + ", not " + Wanted(shape) + (why.empty() ? "" : " (" + why + ")"));
  return false;
}

// Placement from argument `first`: a placement word and the stacking position, or x, y and the stacking
// position; "-" keeps a value, and STOP stands in for x where an animation table is loaded.
void CScriptLint::Impl::CheckPlacement(Script& s, Token& t, int first) {
  // Arguments past the count read as empty, and an empty one passes, so a shortened placement
  // needs no tests of its own.
  auto arg = [&](int i) -> std::string_view { return i < t.count ? std::string_view(t.args[i]) : std::string_view(); };
  const std::string name(t.info->name);
  auto position = [&](int i, bool stop) {
    std::string_view a = arg(i);
    std::string why;
    ArgumentShape any;
    if (a.empty() || a == "-" || IsInteger(a, any, why) || (stop && SjisEqualNoCase(a, "STOP"))) return;
    Error(s, t.line,
          name + ": argument " + std::to_string(i + 1) + " is " + Q(a) + ", not " +
              (i == first ? U(sjis(u8"a placement word (左, 中, 右), ")) : std::string()) +
              "a number, an integer variable or -" + (why.empty() ? "" : " (" + why + ")"));
  };
  std::string_view pos = arg(first);
  // Without a first value there is no telling which of the two layouts was meant, so the rest is
  // left unchecked.
  if (pos.empty()) return;
  if (pos == sjis(u8"左") || pos == sjis(u8"中") || pos == sjis(u8"右")) {
    position(first + 1, false);
    // A placement word is followed by the stacking position and no more. With the word as argument
    // 3, the stacking position is argument 4 and argument 5 is reported as ignored.
    if (t.count > first + 2)
      Error(s, t.line, name + ": argument " + std::to_string(first + 3) + " is ignored after a placement word");
    return;
  }
  // STOP is accepted for x only when the placement starts at the third argument, the second names
  // a csv table, and the command is not Image. It is never accepted for y or the stacking
  // position.
  const bool table = first == 2 && HasExtension(arg(1), "csv") && t.info->command != Command::kImage;
  position(first, table);
  position(first + 1, false);
  position(first + 2, false);
}

// If's conditions from argument `first`: condition, connective, condition, ...
void CScriptLint::Impl::CheckConditions(Script& s, Token& t, int first) {
  ArgumentShape any;
  // Conditions sit at first, first + 2 and so on, with the connectives between them. In "a=1",
  // "&", "b=2" the loop runs twice, and the second round finds no connective to check.
  for (int i = first; i < t.count; i += 2) {
    std::string left, op, right, why;
    SplitCondition(t.args[i], left, op, right);
    const std::string where = "If: condition " + Q(t.args[i]);
    if (!KnownOperator(op)) {
      Error(s, t.line, where + " has no comparison (=, ==, !=, <, <=, >, >=): it never holds");
    } else {
      for (const std::string* operand : {&left, &right})
        if (!IsInteger(*operand, any, why))
          Error(s, t.line,
                where + ": " + Q(*operand) + " is neither a number nor an integer variable" +
                    (why.empty() ? "" : " (" + why + ")"));
    }
    if (i + 1 < t.count) {
      const std::string& connective = t.args[i + 1];
      if (connective != "&" && connective != "|")
        Error(s, t.line, "If: " + Q(connective) + " stands where & or | joins two conditions");
      else if (i + 2 >= t.count)
        Error(s, t.line, "If: the conditions end with " + Q(connective) + ": the last group never jumps");
    }
  }
}

void CScriptLint::Impl::CheckTag(Script& s, Token& t) {
  const std::vector<CommandForm>& forms = CommandForms(t.info->command);
  // A command with no entry in the argument table is not checked, and it gets no jump target
  // either.
  if (forms.empty()) return;
  const std::string name(t.info->name);
  // The form is picked as the engine picks it: by its words (Update's kind, SoundRun's Play) and script
  // names (If), then by the count. A form whose words the arguments name decides even when the count is
  // wrong, so the message says what that form wants.
  struct Fit {
    // How one form of the command fares against the tag. The choice needs both facts separately:
    // whether the number of arguments fits, and whether the words that tell the forms apart match.
    const CommandForm* form;
    bool fits;
    int selectors = 0;  // selector arguments present, all matching
    int failed = -1;    // the first selector argument that does not match
  };
  std::vector<Fit> fits;
  for (const CommandForm& form : forms) {
    Fit f{&form, t.count >= form.MinCount() && t.count <= form.MaxCount()};
    for (int i = 0; i < t.count && i < static_cast<int>(form.arguments.size()); ++i) {
      const ArgumentShape& shape = form.arguments[i];
      // Only arguments that tell forms apart are looked at: fixed words, and script names that
      // must end in .txt. A wrong number or a missing file says nothing about which form was meant
      // and is left to CheckArgument.
      if (!shape.IsWordsOnly() && !shape.Allows(ArgumentKind::kScriptByName)) continue;
      bool ok = shape.IsWordsOnly() ? shape.HasWord(t.args[i]) : HasExtension(t.args[i], "txt") != 0;
      if (!ok) {
        f.failed = i;
        break;
      }
      ++f.selectors;
    }
    fits.push_back(f);
  }
  auto countError = [&](const std::string& what, const std::vector<CommandForm>& of) {
    std::string counts = DescribeCounts(of);
    Error(s, t.line,
          what +
              (counts == "0" ? " takes no arguments"
                             : " takes " + counts + (counts == "1" ? " argument" : " arguments")) +
              ", not " + std::to_string(t.count));
  };
  const Fit* chosen = nullptr;
  // The first pass wants a form named by at least one matching word and with the right count, so
  // it wins over a form without such words that would also accept the count.
  for (const Fit& f : fits)
    if (!chosen && f.failed < 0 && f.selectors > 0 && f.fits) chosen = &f;
  // If words matched but the count did not, the message is about that form alone and repeats its
  // words. Listing the counts of the other forms would mislead someone who plainly meant this one.
  if (!chosen) {
    for (const Fit& f : fits) {
      if (f.failed >= 0 || f.selectors == 0 || f.fits) continue;
      std::string what = name;
      for (int i = 0; i < t.count && i < static_cast<int>(f.form->arguments.size()); ++i)
        if (f.form->arguments[i].IsWordsOnly() || f.form->arguments[i].Allows(ArgumentKind::kScriptByName))
          what += " " + U(t.args[i]);
      countError(what, {*f.form});
      return;
    }
  }
  // The second pass admits forms without any selecting words. The first form in the table with a
  // fitting count wins, so the order of the forms matters.
  for (const Fit& f : fits)
    if (!chosen && f.failed < 0 && f.fits) chosen = &f;
  if (!chosen) {
    const Fit* first = nullptr;
    // Reaching this point means that each form of the right count has a word that did not match.
    // If no form has the right count, the number of arguments is what gets reported.
    for (const Fit& f : fits)
      if (!first && f.fits) first = &f;
    if (!first) {
      countError(name, forms);
      return;
    }
    // Say what the argument could have been in any form.
    const int failed = first->failed;
    ArgumentShape wanted;
    bool script = false, otherCounts = false;
    for (const Fit& f : fits) {
      // A form of another count that takes something else there: the count may be what is wrong.
      const bool here = failed < static_cast<int>(f.form->arguments.size());
      const ArgumentShape* at = here ? &f.form->arguments[failed] : nullptr;
      if (!f.fits && at && !at->IsWordsOnly() && !at->Allows(ArgumentKind::kScriptByName)) otherCounts = true;
      if (!here) continue;
      const ArgumentShape& shape = *at;
      if (shape.IsWordsOnly())
        for (const std::string& w : shape.words)
          if (!wanted.HasWord(w)) wanted.words.push_back(w);
      if (shape.Allows(ArgumentKind::kScriptByName)) script = true;
    }
    std::string want = Wanted(wanted);
    if (script) want = want.empty() ? "a script (a name ending in .txt)" : want + " or a script (.txt)";
    std::string counts = otherCounts ? " (" + name + " takes " + DescribeCounts(forms) + " arguments)" : "";
    Error(s, t.line,
          name + ": argument " + std::to_string(failed + 1) + " is " + Q(t.args[failed]) + ", not " + want + counts);
    return;
  }
  t.form = chosen->form;
  const CommandForm& form = *t.form;
  // A placement or a list of conditions takes up the rest of the arguments, so the loop ends
  // there. Elsewhere it goes on after a bad argument, and one tag can give several messages.
  for (int i = 0; i < static_cast<int>(form.arguments.size()) && i < t.count; ++i) {
    const ArgumentShape& shape = form.arguments[i];
    if (shape.Allows(ArgumentKind::kPlacement)) {
      CheckPlacement(s, t, i);
      break;
    }
    if (shape.Allows(ArgumentKind::kConditions)) {
      CheckConditions(s, t, i);
      break;
    }
    CheckArgument(s, t, shape, i);
  }

  // Texts the engine cuts.
  if (t.info->command == Command::kSceneSet && t.count > 0 && t.args[0].size() > kMaxSceneTitle)
    Warning(s, t.line, "the scene title is longer than 63 bytes: it is cut");
  // Only literal text can be too long here: the first argument has to be a string variable, and
  // the second must not name a variable, whose content is not known yet.
  if ((t.info->command == Command::kMov || t.info->command == Command::kAdd) && t.count > 1 &&
      StringVariable(t.args[0]) && !StringVariable(t.args[1]) && !IntVariable(t.args[1]) &&
      t.args[1].size() > VariableStore::kMaxString)
    Warning(s, t.line, "the text is longer than 255 bytes: the variable keeps the first 255");

  // The jump target: a label of the script the form names, else of this one.
  int scriptArg = -1, labelArg = -1;
  // The label and the script can stand in any place of the form, so both are searched for. A form
  // without a script argument, or with an empty one, leaves targetFile empty, which ResolveTargets
  // reads as this same script.
  for (int i = 0; i < static_cast<int>(form.arguments.size()); ++i) {
    if (form.arguments[i].Allows(ArgumentKind::kScript) || form.arguments[i].Allows(ArgumentKind::kScriptByName))
      scriptArg = i;
    if (form.arguments[i].Allows(ArgumentKind::kLabel)) labelArg = i;
  }
  if (labelArg >= 0 && labelArg < t.count) {
    t.hasTarget = true;
    t.targetFile = scriptArg >= 0 ? t.args[scriptArg] : std::string();
    t.targetLabel = t.args[labelArg];
  }
}

// Finds the script and label of every jump; reports what is not there.
void CScriptLint::Impl::ResolveTargets() {
  for (size_t n = 0; n < scripts.size(); ++n) {  // scripts named by jumps are added as they are found
    for (Token& t : scripts[n]->tokens) {
      if (!t.hasTarget) continue;
      Script& s = *scripts[n];
      const std::string name(t.info->name);
      int target = static_cast<int>(n);
      if (!t.targetFile.empty()) {
        if (t.targetFile.size() > ScriptSource::kMaxName) {
          Error(s, t.line,
                name + ": the script name " + Q(t.targetFile) + " is longer than 31 bytes: it cannot be loaded");
          continue;
        }
        target = FindScript(t.targetFile);
        if (target < 0) {
          Error(s, t.line, name + ": no script " + Q(t.targetFile) + " in msg.arc or the override folder");
          continue;
        }
      }
      Script& other = *scripts[target];
      int32_t position = other.source.FindLabel(t.targetLabel);
      if (position < 0) {
        Error(*scripts[n], t.line, name + ": no label " + Q(t.targetLabel) + " in " + other.Utf8Name());
        continue;
      }
      // The engine's lookup gives a position, and the flow needs a token, so the label at that
      // position is searched for. If none is found the target is the end of the script.
      auto it = std::find_if(other.labels.begin(), other.labels.end(),
                             [&](const Label& l) { return l.position == position; });
      t.targetScript = target;
      t.targetToken = it != other.labels.end() ? it->token : static_cast<int>(other.tokens.size());
      t.targetPosition = position;
    }
  }
}

// Works on the raw bytes because an unclosed '[' leaves no label behind to look at. Comments are
// skipped first, since brackets in them do not count, and the labels found by the engine are
// checked afterwards.
void CScriptLint::Impl::CheckLabels(Script& s) {
  // An unclosed '[' defines nothing, and the text after it up to the next tag is never shown.
  const auto* p = reinterpret_cast<const uint8_t*>(s.source.Bytes().data());
  const size_t n = s.source.Bytes().size();
  for (size_t i = 0; i < n;) {
    if (p[i] == '/' && i + 1 < n && (p[i + 1] == '*' || p[i + 1] == '/')) {
      bool block = p[i + 1] == '*';
      i += 2;
      while (i < n) {
        if (block && p[i] == '*' && i + 1 < n && p[i + 1] == '/') {
          i += 2;
          break;
        }
        if (!block && (p[i] == '\n' || (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n'))) break;
        i += platform::IsSjisLead(p[i]) && i + 1 < n ? 2 : 1;
      }
    } else if (platform::IsSjisLead(p[i])) {
      i += 2;
    } else if (p[i] == '[') {
      // A ']' between parentheses does not close the label, so "[a(b])]" ends at the last bracket.
      // The flag does not count nesting: the first ')' ends it.
      bool paren = false;
      size_t j = i + 1;
      for (; j < n; ++j) {
        if (platform::IsSjisLead(p[j])) {
          ++j;
          continue;
        }
        if (p[j] == '(') paren = true;
        if (p[j] == ')') paren = false;
        if (p[j] == ']' && !paren) break;
      }
      if (j >= n) {
        Error(
            s, s.LineOf(static_cast<int32_t>(i)),
            "'[' without its closing ']': no label after it is defined, and the text up to the next tag is not shown");
        break;
      }
      i = j + 1;
    } else {
      ++i;
    }
  }
  std::map<std::string, int> seen;
  for (const Label& label : s.labels) {
    if (label.name.find_first_of("\r\n") != std::string::npos)
      Warning(s, label.line,
              "the label " + Q(label.name.substr(0, label.name.find_first_of("\r\n"))) +
                  " runs over a line end: is a ']' missing?");
    std::string key = Fold(label.name);
    // The first definition stays in the map, as emplace does not replace, so a third one is also
    // measured against the first line. Names are compared folded.
    auto [it, fresh] = seen.emplace(key, label.line);
    if (!fresh)
      Warning(s, label.line,
              "the label " + Q(label.name) + " is defined again (first at line " + std::to_string(it->second) +
                  "): jumps go to the first");
  }
  for (const LabelEntry& entry : s.source.Labels()) {
    size_t length = strnlen(entry.name, sizeof entry.name);
    // A name that fills its array was either exactly that long or cut, and the stored form cannot
    // tell which. The script is therefore read backwards from the closing bracket to the opening
    // one to measure what was written.
    if (length == sizeof entry.name) {
      // The stored name is cut: is the written one longer?
      int32_t end = entry.position - 1;
      int32_t begin = end - 1;
      while (begin >= 0 && s.source.Bytes()[begin] != '[') --begin;
      // With '[' at 100 and ']' at 170, the name is 69 bytes long and gets the warning. One of
      // exactly 64 does not.
      if (end - begin - 1 > static_cast<int32_t>(ScriptSource::kMaxLabel))
        Warning(s, s.LineOf(end), "the label name is longer than 64 bytes: only the first 64 count");
    }
  }
}

// The flow between tokens. Every jump and choice target counts as an entry, wherever its tag is, and so
// does the start of each file: a label is reported only when nothing can lead to it. A JumpR is checked
// for a Return on some path from its label, following jumps into other scripts and stepping over nested
// calls.
void CScriptLint::Impl::CheckFlow() {
  // All tokens of all scripts share one numbering, with an extra node per script for its end.
  // Scripts of 3 and 5 tokens give bases 0, 4 and 10: node 3 is the end of the first, and node 6
  // is token 2 of the second. No script may be added after this point.
  std::vector<int> base(scripts.size() + 1, 0);
  for (size_t n = 0; n < scripts.size(); ++n) base[n + 1] = base[n] + static_cast<int>(scripts[n]->tokens.size()) + 1;
  const int nodes = base.back();
  // The two modes answer different questions: kReach asks where the story can go at all, kCall
  // what can follow within one subroutine until it returns.
  enum Mode { kReach, kCall };
  // Successors of a token in either mode; -1 marks a Return in call mode.
  struct Edge {
    int to;     // a node, or -1: a Return (call mode)
    bool fall;  // into the next token, rather than a jump to a label
  };
  auto successors = [&](int n, int i, Mode mode, std::vector<Edge>& out) {
    out.clear();
    const Script& s = *scripts[n];
    if (i >= static_cast<int>(s.tokens.size())) return;
    const Token& t = s.tokens[i];
    if (!t.runs || t.ends) return;
    const Edge fall{base[n] + i + 1, true};
    const int target = t.targetScript >= 0 ? base[t.targetScript] + t.targetToken : -1;
    if (!t.info) {
      out.push_back(fall);
      return;
    }
    switch (t.info->command) {
      case Command::kJump:
        // A jump whose label was not found is treated as running on. It has been reported already,
        // and cutting the flow here would add false reports about the labels after it.
        out.push_back(target >= 0 ? Edge{target, false} : fall);
        return;
      case Command::kJumpR:
        // The token after a JumpR follows in both modes. In call mode the called label is not
        // entered, as its own Return would otherwise count as the return of the outer call.
        out.push_back(fall);
        if (mode == kReach && target >= 0) out.push_back({target, false});
        return;
      case Command::kReturn:
        // In reach mode a Return leads nowhere, since the way back is already covered by the edge
        // from the JumpR to its next token.
        if (mode == kCall) out.push_back({-1, false});
        return;
      case Command::kTitleReturn:
      case Command::kDemoEnd:
        return;
      default:
        // Commands such as If may jump or may not, so both ways are kept. Tags without a target
        // only run on.
        out.push_back(fall);
        if (target >= 0) out.push_back({target, false});
        return;
    }
  };

  // Labels nothing leads to. entry[node]: the earliest position at which the token is entered.
  std::vector<int32_t> entry(nodes, INT32_MAX);
  std::deque<int> queue;
  auto enter = [&](int node, int32_t position) {
    // A position per token is needed because several labels can lie within one text chunk. A node
    // is queued once only: its successors do not depend on where it was entered, so a lower
    // position needs no second visit.
    if (position < entry[node]) {
      bool fresh = entry[node] == INT32_MAX;
      entry[node] = position;
      if (fresh) queue.push_back(node);
    }
  };
  for (size_t n = 0; n < scripts.size(); ++n) enter(base[n], 0);
  for (size_t n = 0; n < scripts.size(); ++n)
    for (const Token& t : scripts[n]->tokens)
      if (t.targetScript >= 0) enter(base[t.targetScript] + t.targetToken, t.targetPosition);
  if (startScript >= 0) enter(base[startScript] + startToken, startPosition);
  std::vector<Edge> next;
  while (!queue.empty()) {
    int node = queue.front();
    queue.pop_front();
    // Finds the script a node belongs to: the last base that is not above it. With bases 0, 4 and
    // 10, node 6 belongs to script 1. The end nodes keep the bases strictly rising.
    int n = static_cast<int>(std::upper_bound(base.begin(), base.end(), node) - base.begin()) - 1;
    successors(n, node - base[n], kReach, next);
    for (const Edge& edge : next) {
      // A fall-through enters at the start of the next token; a jump at its label, entered already.
      if (!edge.fall) continue;
      int toToken = edge.to - base[n];
      const auto& tokens = scripts[n]->tokens;
      // The end node has no token to take a position from. Any value other than INT32_MAX marks it
      // as entered, and labels at the end are tested for no more than that.
      enter(edge.to, toToken < static_cast<int>(tokens.size()) ? tokens[toToken].from : INT32_MIN + 1);
    }
  }
  for (size_t n = 0; n < scripts.size(); ++n) {
    Script& s = *scripts[n];
    for (const Label& label : s.labels) {
      int32_t reached = entry[base[n] + label.token];
      bool atEnd = label.token >= static_cast<int>(s.tokens.size());
      // Take a chunk that starts at 10 with labels at 20 and 40. If only a jump to 40 enters it,
      // the label at 20 is reported. If the token before runs into it, the entry is 10 and both
      // are reached.
      if (reached != INT32_MAX && (atEnd || reached <= label.position)) continue;
      Warning(s, label.line,
              "the label " + Q(label.name) + " is never reached: no tag jumps to it and the story cannot run into it");
    }
  }

  // JumpR: a Return on some path from the label. canReturn is found backwards from every Return.
  std::vector<std::vector<int>> predecessors(nodes);
  // Searching backwards from the Returns marks each token once and serves every JumpR together. A
  // forward search would have to be repeated for each call. The queue is empty again after the
  // first part and is reused.
  std::vector<char> canReturn(nodes, 0);
  for (size_t n = 0; n < scripts.size(); ++n) {
    for (int i = 0; i < static_cast<int>(scripts[n]->tokens.size()); ++i) {
      const int node = base[n] + i;
      successors(static_cast<int>(n), i, kCall, next);
      for (const Edge& edge : next) {
        if (edge.to < 0) {
          // The node is queued before it is marked, and the test keeps it from being queued twice.
          // Marking it first would leave the queue empty, and nothing before a Return would be
          // found.
          if (!canReturn[node]) queue.push_back(node);
          canReturn[node] = 1;
        } else {
          predecessors[edge.to].push_back(node);
        }
      }
    }
  }
  while (!queue.empty()) {
    int node = queue.front();
    queue.pop_front();
    for (int from : predecessors[node])
      if (!canReturn[from]) {
        canReturn[from] = 1;
        queue.push_back(from);
      }
  }
  for (size_t n = 0; n < scripts.size(); ++n) {
    Script& s = *scripts[n];
    for (const Token& t : s.tokens) {
      // A call that never runs, or whose label is missing, is passed over. The others need the
      // token at their label to be marked; a label at the end of a script is never marked, as
      // nothing follows it.
      if (!t.info || t.info->command != Command::kJumpR || !t.runs || t.targetScript < 0) continue;
      if (canReturn[base[t.targetScript] + t.targetToken]) continue;
      Error(s, t.line,
            "JumpR: no path from the label " + Q(t.targetLabel) + " of " + scripts[t.targetScript]->Utf8Name() +
                " reaches a Return: the call never comes back");
    }
  }
}

void CScriptLint::Impl::CheckStart() {
  // The start is "script" or "script:label", split at the first colon. "main.txt:opening" gives
  // the script main.txt and the label opening. Without a label the story starts at the top, which
  // CheckFlow counts as an entry anyway.
  std::string start = options.start.empty() ? std::string("main.txt") : options.start;
  size_t colon = start.find(':');
  std::string name = start.substr(0, colon);
  std::string label = colon == std::string::npos ? std::string() : start.substr(colon + 1);
  int n = FindScript(name);
  if (n < 0) {
    Report(U(name), 0, LintSeverity::kError,
           "the story starts here, but there is no such script in msg.arc or the override folder");
    return;
  }
  if (label.empty()) return;
  int32_t position = scripts[n]->source.FindLabel(label);
  if (position < 0) {
    Report(U(name), 0, LintSeverity::kError, "the story starts at the label " + Q(label) + ", which is not there");
    return;
  }
  auto& labels = scripts[n]->labels;
  auto it = std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.position == position; });
  // Set only once the label is found, so a start that was reported as missing leaves the -1 that
  // CheckFlow tests for.
  startScript = n;
  startToken = it != labels.end() ? it->token : static_cast<int>(scripts[n]->tokens.size());
  startPosition = position;
}

// ---- the run

std::vector<LintProblem> CScriptLint::Run(const LintOptions& options) {
  // The engine's loaders report to the game error log; here only the checks report.
  CGameErrorLog quiet;
  quiet.Setup(1, nullptr, "");
  // The engine code reads its log and file system from these globals, so the previous ones are
  // remembered here and put back after the last check. No check may run after that point.
  CGameErrorLog* previousLog = &CGameErrorLog::Current();
  CGameErrorLog::SetCurrent(&quiet);
  CFileSystem* previousFiles = &CFileSystem::Current();
  CFileSystem::SetCurrent(&m_files);

  Impl impl(m_files, m_addedScripts);
  impl.options = options;
  // Has to be filled before the first script is loaded, because FindScript decides at that moment
  // whether a script is reported on.
  for (const std::string& name : options.scripts) impl.requested.insert(Fold(name));
  impl.LoadTables();
  // The whole game is loaded even when a few scripts are requested. Otherwise a label that is only
  // reached from another script would be reported as unreachable.
  impl.ListScripts();
  for (const std::string& name : options.scripts)
    if (impl.FindScript(name) < 0)
      impl.Report(U(name), 0, LintSeverity::kError, "no such script in msg.arc or the override folder");
  impl.CheckStart();
  // Comes after CheckStart and before CheckFlow: following the jumps can still add scripts, and
  // the flow needs the complete set with its targets resolved.
  impl.ResolveTargets();
  impl.CheckFlow();
  // The tables belong to the whole game, so a run limited to named scripts leaves them out.
  if (options.tables && options.scripts.empty()) {
    impl.CheckDataTables();
    impl.CheckKeyTable();
  }

  CFileSystem::SetCurrent(previousFiles);
  CGameErrorLog::SetCurrent(previousLog);
  std::stable_sort(impl.problems.begin(), impl.problems.end(), [](const LintProblem& a, const LintProblem& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  // A member is not moved on return by itself, so without std::move the whole list would be
  // copied.
  return std::move(impl.problems);
}

// Gives "file:12: message", or "file: message" when the line is 0. Only warnings carry a word for
// their severity, so a line without one is an error. Names from scripts can hold control bytes, so
// the finished line is escaped as a whole.
std::string FormatProblem(const LintProblem& problem) {
  std::string out = problem.file;
  if (problem.line > 0) out += ":" + std::to_string(problem.line);
  out += ": ";
  if (problem.severity == LintSeverity::kWarning) out += "warning: ";
  out += problem.message;
  return platform::EscapeForTerminal(out);
}

// Builds one object per problem. The line is written even when it is 0, so a reader of the output
// has to treat 0 as the whole file. The texts must be UTF-8, as JsonString does not convert them.
std::string FormatProblemJson(const LintProblem& problem) {
  return "{\"file\": " + JsonString(problem.file) + ", \"line\": " + std::to_string(problem.line) +
         ", \"severity\": " + (problem.severity == LintSeverity::kError ? "\"error\"" : "\"warning\"") +
         ", \"message\": " + JsonString(problem.message) + "}";
}
