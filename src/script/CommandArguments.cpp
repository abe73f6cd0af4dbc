// The argument table: one row per command whose arguments are known, in a small notation read once.
#include "script/CommandArguments.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "platform/Sjis.h"

namespace {

// A row gives the command's forms separated by " / ", each a list of arguments separated by blanks. An
// argument is one or more alternatives separated by '|': a kind below, a kind with a range of literal
// numbers (`int(0..1)`), or a word the argument must be. `[` before an argument makes it and the rest
// optional. A command with no arguments has an empty form.
struct ArgumentRow {
  // The key of the row: its numeric value is the slot in Table where the forms are stored, so the
  // rows may stand in any order, but each command may have only one.
  Command command;
  // UTF-8 rather than Shift_JIS, because the notation is split at single bytes: in UTF-8 no byte
  // of a Japanese word equals '|' or '[', while a Shift_JIS trail byte can.
  std::u8string_view forms;
};

// Forms keep the order written here. An empty form can stand beside others: the text of kUpdate
// begins with " /", so its first form takes no arguments. A command without a row has no forms at
// all, which differs from a row with empty text, whose one form has no arguments. Any name that is
// not in kKindNames is read as a literal word.
constexpr ArgumentRow kRows[] = {
    // variables
    {Command::kMov, u8"var value"},
    {Command::kAdd, u8"var value"},
    {Command::kSub, u8"intvar int"},
    {Command::kMul, u8"intvar int"},
    {Command::kDiv, u8"intvar int"},
    {Command::kMod, u8"intvar int"},
    {Command::kInc, u8"intvar"},
    {Command::kDec, u8"intvar"},
    {Command::kRnd, u8"intvar int int"},
    // flow
    {Command::kIf, u8"txt label cond / label cond"},
    {Command::kJump, u8"label / script label"},
    {Command::kJumpR, u8"label / script label"},
    {Command::kJumpClear, u8""},
    {Command::kReturn, u8""},
    // image objects
    {Command::kImageCreate, u8"int"},
    {Command::kImageInit, u8"int|ALL"},
    {Command::kBgInit, u8""},
    {Command::kChrInit, u8""},
    {Command::kImage, u8"int alias [place"},
    {Command::kImageLoad, u8"int picture|table [place"},
    {Command::kImageLoadInit, u8"int picture|table [place"},
    {Command::kImageLoadEye, u8"int OFF / int eye [int- int-"},
    {Command::kImagePos, u8"int place"},
    {Command::kImageVisible, u8"int sw"},
    {Command::kImageRGBA, u8"int OFF / int int- int- int- int-"},
    {Command::kImageReverse, u8"int sw"},
    {Command::kImageNegaposi, u8"int sw"},
    {Command::kImageMono, u8"int sw"},
    {Command::kImageRate, u8"int int"},
    {Command::kImageMove, u8"int int int- int- [sw text text"},
    {Command::kImageMoveRate, u8"int int int [sw text"},
    {Command::kImageFade, u8"int int sw [sw"},
    {Command::kImageShake, u8"int int int int [sw"},
    {Command::kImageShake2, u8"int int int int int int [sw"},
    {Command::kImagePry, u8"int int-"},
    {Command::kImageParts, u8"int picture int int"},
    {Command::kImagePartsDel, u8"int"},
    {Command::kImageMoveRotate, u8"int 右|左|振り子|OFF [int int int int text"},
    {Command::kImageScroll, u8"int OFF / int ON real real"},
    // transitions
    {Command::kUpdate,
     u8" / Cross|Waip|Circle|Blind|Water|NoiseC [int / MaskCross|MaskCrossR|ImageBlind int picture"
     u8" / ImageCross int picture [text / Pattern int picture [int int int"},
    // zoom windows
    {Command::kZoomCreate, u8"int"},
    {Command::kZoomInit, u8"int|ALL"},
    {Command::kZoomVisible, u8"int sw"},
    {Command::kZoomDst, u8"int int int int int"},
    {Command::kZoomSrc, u8"int int int int int"},
    {Command::kZoomMove, u8"int int SrcPos|DstPos|SrcSize|DstSize int int [sw text text"},
    {Command::kZoomFade, u8"int int sw [sw"},
    // movies
    {Command::kImageMovieLoad, u8"movie [text picture"},
    {Command::kImageMovieStop, u8""},
    {Command::kImageMoviePause, u8"sw"},
    // particle effects
    {Command::kEasyRain, u8"OFF / ON [text"},
    {Command::kEasyRainPow, u8"int"},
    {Command::kEasyRainSpeed, u8"int"},
    {Command::kEasyRainAngle, u8"int"},
    {Command::kEasyRainRand, u8"int"},
    {Command::kEasySnow, u8"OFF / ON [text"},
    {Command::kEasySnowPow, u8"int"},
    {Command::kEasySnowSpeed, u8"int"},
    {Command::kEasySnowAngle, u8"int"},
    {Command::kEasySnowRand, u8"int"},
    {Command::kEasyLeaf, u8"OFF / ON [text"},
    {Command::kEasyLeafPow, u8"int"},
    {Command::kEasyLeafSpeed, u8"int"},
    {Command::kEasyLeafAngle, u8"int"},
    {Command::kEasyLeafRand, u8"int"},
    // sound
    {Command::kSoundInit, u8"int(0..37)|ALL"},
    {Command::kSoundLoad, u8"int(0..37) sound"},
    {Command::kSoundPlay, u8"int(0..37) sound [sw int"},
    {Command::kBgm, u8"int(0..1) sound [sw int"},
    {Command::kSe, u8"int(0..1) sound [sw int"},
    {Command::kVoice, u8"int(0..33) sound [sw int"},
    {Command::kSysSoundPlay, u8"sound [sw int"},
    {Command::kSoundRun, u8"int(0..37) Pause / int(0..37) Play|Stop [sw int"},
    {Command::kSoundLoop, u8"int(0..37) [text"},
    {Command::kSoundDir, u8"int(0..37) [text"},
    {Command::kSoundMute, u8"int(0..37) sw"},
    {Command::kSoundVolume, u8"int(0..37) int [int"},
    {Command::kSoundLoopPos, u8"int(0..37) int"},
    {Command::kSoundFade, u8"int(0..37) text int"},
    // message windows
    {Command::kWinCurrent, u8"int(0..2)"},
    {Command::kWinImage, u8"picture"},
    {Command::kWinMsgLength, u8"sw"},
    {Command::kWinDefFontColor, u8"int int int"},
    {Command::kWinDefFontSize, u8"int"},
    {Command::kWinFrame, u8"sw [sw"},
    {Command::kWinPos, u8"int int"},
    {Command::kWinMsgHome, u8"int int"},
    {Command::kWinClear, u8"[int(0..2)"},
    {Command::kWinFontColor, u8"int int int"},
    {Command::kEndWinFontColor, u8""},
    {Command::kWinFontSize, u8"int"},
    {Command::kEndWinFontSize, u8""},
    {Command::kWinNumber, u8"intvar [text text"},
    {Command::kWinString, u8"var"},
    {Command::kWinRubi, u8"text text"},
    {Command::kWinEmo, u8"text"},
    {Command::kWinAlign, u8"左|中|右"},
    {Command::kWinOn, u8"[sw"},
    {Command::kWinOff, u8"[sw"},
    {Command::kKW, u8""},
    {Command::kTW, u8"int"},
    // choices
    {Command::kSltAdd, u8"int(0..4) label text / int(0..4) script label text"},
    {Command::kSltDel, u8"[int(0..4)"},
    {Command::kSltRun, u8""},
    {Command::kSltRunCD3, u8"label / script label"},
    {Command::kSltRunCD5, u8"label / script label"},
    {Command::kSltMaskHitSet, u8"picture"},
    {Command::kSltMaskOverSet, u8"int(0..19) picture"},
    {Command::kSltMaskDel, u8"[int(0..19)"},
    {Command::kSltMaskAdd, u8"int(0..19) label int int int / int(0..19) txt label int int int"},
    {Command::kSltMaskRun, u8""},
    {Command::kZapAdd, u8"int(0..2) int sw label / int(0..2) int sw script label"},
    {Command::kZapDel, u8"[int(0..2)"},
    {Command::kZapRun, u8""},
    {Command::kZapEnd, u8""},
    // scene and system
    {Command::kSceneSet, u8"text"},
    {Command::kTitleReturn, u8""},
    {Command::kSystemIcon, u8"sw"},
    {Command::kDemoRun, u8"label / script label"},
    {Command::kDemoEnd, u8""},
    {Command::kRkoScope, u8"sw [sw"},
    {Command::kFace, u8"OFF / [picture"},
    {Command::kSaveRun, u8""},
    {Command::kWebJump, u8"text"},
    {Command::kSystemR, u8"sw"},
    {Command::kSystemUseCut, u8"ショートカット|右クリック sw"},
};

// Ties a word of the notation to its kind, in both directions: ParseArgument looks up the name,
// and Describe writes it back.
struct KindName {
  std::string_view name;
  ArgumentKind kind;
};

// Names are compared whole, so "int" and "int-" do not get in each other's way, and the order
// matters only to Describe, which lists kinds in this order. A new ArgumentKind needs an entry
// here, or its name in a row would be taken for a literal word.
constexpr KindName kKindNames[] = {
    {"text", ArgumentKind::kText},
    {"int", ArgumentKind::kInteger},
    {"int-", ArgumentKind::kIntegerOrKeep},
    {"real", ArgumentKind::kDecimal},
    {"sw", ArgumentKind::kSwitch},
    {"intvar", ArgumentKind::kIntVariable},
    {"var", ArgumentKind::kVariable},
    {"value", ArgumentKind::kValue},
    {"label", ArgumentKind::kLabel},
    {"script", ArgumentKind::kScript},
    {"txt", ArgumentKind::kScriptByName},
    {"picture", ArgumentKind::kPicture},
    {"table", ArgumentKind::kPictureOrTable},
    {"eye", ArgumentKind::kEye},
    {"sound", ArgumentKind::kSound},
    {"movie", ArgumentKind::kMovie},
    {"alias", ArgumentKind::kAlias},
    {"place", ArgumentKind::kPlacement},
    {"cond", ArgumentKind::kConditions},
};

// The kinds of an argument are kept as a set in 32 bits, so ArgumentKind must stay at 32 values or
// fewer. kInteger, for example, has value 1 and gives the mask 2.
constexpr uint32_t Bit(ArgumentKind kind) {
  return 1u << static_cast<unsigned>(kind);
}

// The kinds that stand for a run of arguments instead of one. ParseForm accepts them only at the
// end of a form, and HasRest and MaxCount rely on that.
constexpr uint32_t kRestKinds = Bit(ArgumentKind::kPlacement) | Bit(ArgumentKind::kConditions);

// Gives at least one part, even for empty text, and keeps empty parts: "a||b" gives "a", "" and
// "b". The callers decide what an empty part means: ParseArgument rejects it, ParseForm skips it.
// The parts are views into `text`, which must outlive them, and the separator must not be empty,
// or start would not advance.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t at = text.find(separator, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + separator.size();
  }
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads the inside of the parentheses: "0..37" gives min 0 and max 37. Equal bounds are allowed,
// but a reversed pair is refused because min > max is how a shape says it has no range. The
// outputs are written only on success.
bool ParseRange(std::string_view text, int32_t& min, int32_t& max) {
  size_t dots = text.find("..");
  if (dots == std::string_view::npos) return false;
  // strtol needs terminated text, which a view into the row does not give, so both halves are
  // copied.
  std::string a(text.substr(0, dots)), b(text.substr(dots + 2));
  char* end = nullptr;
  long lo = std::strtol(a.c_str(), &end, 10);
  // *end catches anything left after the number. The empty test is needed as well: for empty text
  // strtol stops at the terminator, which would look like a fully read number.
  if (a.empty() || *end) return false;
  long hi = std::strtol(b.c_str(), &end, 10);
  if (b.empty() || *end || lo > hi) return false;
  min = static_cast<int32_t>(lo);
  max = static_cast<int32_t>(hi);
  return true;
}

// Adds each alternative to the shape, as a kind bit or as a word. "int(0..37)|ALL" sets the
// kInteger bit, min 0 and max 37, and adds the word ALL. On failure the shape may be half filled,
// and `problem` says why; the caller drops it.
bool ParseArgument(std::string_view text, ArgumentShape& shape, std::string& problem) {
  for (std::string_view alternative : Split(text, "|")) {
    if (alternative.empty()) {
      problem = "empty alternative in '" + std::string(text) + "'";
      return false;
    }
    std::string_view name = alternative;
    // The reversed pair means that no range was written, the same convention as the defaults of
    // ArgumentShape.
    int32_t min = 1, max = 0;
    // back() is valid here because empty alternatives have been refused above. In "int(0..1)" the
    // bracket is at 3, so the name is "int" and the inner text is the 4 characters "0..1".
    if (size_t open = alternative.find('('); open != std::string_view::npos && alternative.back() == ')') {
      name = alternative.substr(0, open);
      if (!ParseRange(alternative.substr(open + 1, alternative.size() - open - 2), min, max)) {
        problem = "bad range in '" + std::string(alternative) + "'";
        return false;
      }
    }
    auto kind =
        std::find_if(std::begin(kKindNames), std::end(kKindNames), [&](const KindName& k) { return k.name == name; });
    if (kind != std::end(kKindNames)) {
      shape.kinds |= Bit(kind->kind);
      // The bounds belong to the whole shape, not to one alternative: a second alternative with a
      // range would replace those of the first.
      if (min <= max) {
        shape.min = min;
        shape.max = max;
      }
    } else if (name.find_first_of("()[ ") != std::string_view::npos) {
      problem = "bad word '" + std::string(name) + "'";
      return false;
    } else {
      // Words are converted once, here, so that HasWord can compare them with Shift_JIS arguments
      // directly.
      shape.words.push_back(platform::Utf8ToSjis(name));
    }
  }
  return true;
}

// Turns one form into shapes and the count of needed arguments. "int picture|table [place" gives
// three shapes and required 2. An empty form is valid and gives no shapes and required 0.
bool ParseForm(std::string_view text, CommandForm& form, std::string& problem) {
  text = Trim(text);
  // -1 means that no '[' has been met yet. It cannot be 0, which is a real count: in "[sw" every
  // argument is optional.
  form.required = -1;
  if (!text.empty()) {
    for (std::string_view part : Split(text, " ")) {
      // Two blanks in a row give an empty part, which is no argument.
      if (part.empty()) continue;
      if (part.front() == '[') {
        if (form.required >= 0) {
          problem = "two '[' in one form";
          return false;
        }
        // The shape has not been added yet, so the size is the number of arguments before the
        // bracket, which are the needed ones.
        form.required = static_cast<int>(form.arguments.size());
        part.remove_prefix(1);
      }
      ArgumentShape shape;
      if (!ParseArgument(part, shape, problem)) return false;
      // The check looks at the argument added before this one: a placement or a condition list
      // takes everything after it, so a later argument could never be reached.
      if (!form.arguments.empty() && (form.arguments.back().kinds & kRestKinds)) {
        problem = "an argument after place or cond";
        return false;
      }
      form.arguments.push_back(std::move(shape));
    }
  }
  // Without a bracket all arguments are needed. A closing placement then lowers the count by one:
  // "int place" goes from 2 to 1, while "int picture|table [place" already has 2 of 3 and stays
  // so.
  if (form.required < 0) form.required = static_cast<int>(form.arguments.size());
  // A placement may be left out altogether; conditions may not.
  if (form.HasRest() && form.arguments.back().Allows(ArgumentKind::kPlacement))
    form.required = std::min(form.required, static_cast<int>(form.arguments.size()) - 1);
  return true;
}

// The parsed rows, with both arrays indexed by the value of Command. `problem` is empty while
// every row has read well; otherwise it holds the last problem met, since a later one overwrites
// it.
struct Table {
  std::array<std::vector<CommandForm>, static_cast<size_t>(Command::kCount)> forms;
  std::array<std::string_view, static_cast<size_t>(Command::kCount)> text;
  std::string problem;
};

// Built on the first call and never changed afterwards, so the references and views that the
// functions below hand out stay valid while the program runs.
const Table& TheTable() {
  static const Table table = [] {
    Table t;
    for (const ArgumentRow& row : kRows) {
      const size_t index = static_cast<size_t>(row.command);
      // Only changes the character type from char8_t to char; the bytes remain UTF-8 and still
      // belong to the literal in kRows.
      std::string_view text(reinterpret_cast<const char*>(row.forms.data()), row.forms.size());
      // Both tests are needed to notice an earlier row. One with empty text still left a form
      // without arguments, and one that failed to read has no forms but left its text. The first
      // row stays in force.
      if (!t.text[index].empty() || !t.forms[index].empty()) {
        t.problem = std::string(CommandInfoOf(row.command).name) + ": a second row";
        continue;
      }
      t.text[index] = text;
      // Splits at the bare slash; ParseForm trims the blanks around it. Empty text gives one empty
      // part and so one form without arguments.
      for (std::string_view formText : Split(text, "/")) {
        CommandForm form;
        std::string problem;
        if (!ParseForm(formText, form, problem)) {
          t.problem = std::string(CommandInfoOf(row.command).name) + ": " + problem;
          // Drops the forms already read from this row, so that a command has all its forms or
          // none. The remaining rows are still read.
          t.forms[index].clear();
          break;
        }
        t.forms[index].push_back(std::move(form));
      }
    }
    return t;
  }();
  return table;
}

}  // namespace

// The argument must be in Shift_JIS, as the stored words are; Describe is the one that converts
// them back to UTF-8.
bool ArgumentShape::HasWord(std::string_view argument) const {
  for (const std::string& word : words)
    if (platform::SjisEqualNoCase(word, argument)) return true;
  return false;
}

// Kinds come first, in the order of kKindNames, and words after them, so the result can differ in
// order from the row: "ALL|int" would come out as "int|ALL". The range is written only after int.
std::string ArgumentShape::Describe() const {
  std::string out;
  for (const KindName& k : kKindNames) {
    if (!Allows(k.kind)) continue;
    if (!out.empty()) out += '|';
    out += k.name;
    if (k.kind == ArgumentKind::kInteger && min <= max)
      out += "(" + std::to_string(min) + ".." + std::to_string(max) + ")";
  }
  for (const std::string& word : words) {
    if (!out.empty()) out += '|';
    out += platform::SjisToUtf8(word);
  }
  return out;
}

// Looking at the last argument is enough, because ParseForm refuses a form in which anything
// follows a placement or condition list.
bool CommandForm::HasRest() const {
  return !arguments.empty() && (arguments.back().kinds & kRestKinds) != 0;
}

// The closing shape of a placement is replaced by the three arguments it can stand for: "int
// picture|table [place" has 3 shapes and gives 3 - 1 + 3 = 5.
int CommandForm::MaxCount() const {
  if (!HasRest()) return static_cast<int>(arguments.size());
  if (arguments.back().Allows(ArgumentKind::kConditions)) return INT_MAX;
  return static_cast<int>(arguments.size()) - 1 + 3;  // x, y and the stacking position
}

// A value outside the table, such as Command::kCount, gives the shared empty list, the same answer
// as for a command without a row.
const std::vector<CommandForm>& CommandForms(Command command) {
  static const std::vector<CommandForm> none;
  const size_t index = static_cast<size_t>(command);
  return index < TheTable().forms.size() ? TheTable().forms[index] : none;
}

// Empty text does not tell a command that takes no arguments from one without a row; CommandForms
// does, with one empty form against none. The text is there even when the row failed to read.
std::string_view CommandArgumentText(Command command) {
  const size_t index = static_cast<size_t>(command);
  return index < TheTable().text.size() ? TheTable().text[index] : std::string_view();
}

// `problem` may be null. When given it is always assigned, so it becomes empty if the table is
// valid.
bool CommandArgumentTableIsValid(std::string* problem) {
  if (problem) *problem = TheTable().problem;
  return TheTable().problem.empty();
}
