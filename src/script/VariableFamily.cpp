// The variable commands.
#include "script/VariableFamily.h"

#include <cstring>

#include "core/Random.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"

// Runs the variable commands on the game's VariableStore. Execute takes the target's name from
// argument 0 and reads its integer value up front. Arithmetic is done in 64 bits and stored
// through SetIntWrapped. Mov and Add first look for a string variable of that name and, if there
// is one, build the new text with StringOperand.
std::string CVariableFamily::StringOperand(std::string_view argument) const {
  VariableStore& vars = m_game.Vars();
  if (const StringVariable* s = vars.FindString(argument))
    return std::string(s->value, strnlen(s->value, sizeof s->value));
  if (const IntVariable* i = vars.FindInt(argument)) return std::to_string(i->value);
  return std::string(argument);
}

// The casts keep the low 32 bits: 2147483647 + 1 becomes -2147483648, which SetInt then clamps to
// the variable's range.
void CVariableFamily::SetIntWrapped(std::string_view name, int64_t value) {
  m_game.Vars().SetInt(name, static_cast<int32_t>(static_cast<uint32_t>(value)));
}

int CVariableFamily::Execute(Command command, const ParsedTag& tag) {
  VariableStore& vars = m_game.Vars();
  std::string_view a = tag.Arg(0);
  int64_t current = vars.GetInt(a);
  auto argument = [&](int i) -> int64_t { return m_game.IntArgument(tag.Arg(i)); };
  switch (command) {
    case Command::kMov:
      if (vars.FindString(a))
        vars.SetString(a, StringOperand(tag.Arg(1)));
      else
        vars.SetInt(a, m_game.IntArgument(tag.Arg(1)));
      break;
    case Command::kAdd:
      if (vars.FindString(a))
        vars.SetString(a, vars.GetString(a) + StringOperand(tag.Arg(1)));
      else
        SetIntWrapped(a, current + argument(1));
      break;
    case Command::kSub:
      SetIntWrapped(a, current - argument(1));
      break;
    case Command::kMul:
      SetIntWrapped(a, current * argument(1));
      break;
    case Command::kDiv: {
      int64_t b = argument(1);
      // A zero divisor leaves the variable as it was. In 64 bits -2147483648 / -1 is defined, and
      // it wraps back to -2147483648.
      if (b != 0) SetIntWrapped(a, current / b);
      break;
    }
    case Command::kMod: {
      int64_t b = argument(1);
      // The result takes the sign of the dividend: -7 % 3 gives -1.
      if (b != 0) SetIntWrapped(a, current % b);
      break;
    }
    case Command::kInc:
      SetIntWrapped(a, current + 1);
      break;
    case Command::kDec:
      SetIntWrapped(a, current - 1);
      break;
    case Command::kRnd: {
      int64_t low = argument(1), high = argument(2);
      if (high < low) {
        m_game.ReportAtTag("Rnd with high below low ignored", a);
        break;
      }
      int64_t r = m_game.Random().Next();
      // Both ends are included: for low 1 and high 6, a drawn 8 gives 1 + 8 % 6 = 3. The check
      // above keeps the divisor at 1 or more.
      vars.SetInt(a, static_cast<int32_t>(low + r % (high - low + 1)));
      break;
    }
    default:
      break;
  }
  return StopCode::kContinue;
}
