// The shapes of the commands' arguments, where they are known: how many a command takes and what each
// must be (a number, ON or OFF, a placement word, a file of some kind, ...). A side table to the command
// table, read by tools that check scripts without running them; the interpreter does not use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/CommandTable.h"

// What an argument may be. One argument may allow several kinds and words (`int|ALL`).
enum class ArgumentKind : uint8_t {
  kText,            // taken as written
  kInteger,         // an integer argument: an integer variable's name, or a decimal number
  kIntegerOrKeep,   // the same, or "-" (keep the current value)
  kDecimal,         // a decimal number written out, such as -0.5
  kSwitch,          // ON or OFF, any case
  kIntVariable,     // the name of an integer variable
  kVariable,        // the name of an integer or a string variable
  kValue,           // text when the first argument names a string variable, else an integer argument
  kLabel,           // a label of the script the form names (else of the resident one)
  kScript,          // a script file
  kScriptByName,    // a script file, told apart from a label by its extension "txt" (If, SltMaskAdd)
  kPicture,         // a picture (PNG or BMP) in the image archives or the data folder
  kPictureOrTable,  // an animation table (a name ending in "csv") in dat.arc, else a picture
  kEye,             // an eye-animation file in dat.arc
  kSound,           // a file in the sound archives
  kMovie,           // a movie file in the data folder's movie folder
  kAlias,           // a key of the alias table 省略.csv
  kPlacement,       // the rest: a placement word and the stacking position, or x, y and the stacking position
  kConditions,      // the rest: conditions of If joined by & and |
  kCount,
};

struct ArgumentShape {
  uint32_t kinds = 0;              // bits 1 << ArgumentKind
  std::vector<std::string> words;  // Shift_JIS; matched whole, ASCII case ignored
  // A literal number must lie in [min, max] when min <= max (a variable's value is not checked).
  int32_t min = 1;
  int32_t max = 0;

  bool Allows(ArgumentKind kind) const { return (kinds >> static_cast<unsigned>(kind)) & 1u; }
  // Only words: the argument picks the form (Update's kind, SoundRun's Play, Pause or Stop).
  bool IsWordsOnly() const { return kinds == 0 && !words.empty(); }
  bool HasWord(std::string_view argument) const;
  // The shape as the table writes it, for messages: "int|ALL", "ON|OFF".
  std::string Describe() const;
};

// One way of writing a command: its arguments in order, the first `required` of them needed. A last
// argument of kind kPlacement or kConditions stands for all the arguments from there on.
struct CommandForm {
  std::vector<ArgumentShape> arguments;
  int required = 0;

  bool HasRest() const;
  int MinCount() const { return required; }
  // The most arguments the form reads (placement: three; conditions: unlimited).
  int MaxCount() const;
};

// The forms of a command, in the order they are tried; empty when its arguments are not described.
const std::vector<CommandForm>& CommandForms(Command command);
// The table's text for a command (UTF-8), empty when none; for messages and tests.
std::string_view CommandArgumentText(Command command);
// False when a row of the table does not read: a test keeps the table well-formed.
bool CommandArgumentTableIsValid(std::string* problem = nullptr);
