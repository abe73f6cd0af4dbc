// The variable commands (Mov, Add, Sub, Mul, Div, Mod, Inc, Dec, Rnd) on the interpreter's variable store.
// The store keeps their state; it is saved whole by the save files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/CommandFamily.h"

class CVariableFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kVariable;

  explicit CVariableFamily(CGameMain& game) : m_game(game) {}
  int Execute(Command command, const ParsedTag& tag) override;

 private:
  // A string operand: the string variable's text, an integer variable's value, else the argument itself.
  std::string StringOperand(std::string_view argument) const;
  // Arithmetic wraps at 32 bits as on the machines the scripts were written for; then SetInt clamps.
  void SetIntWrapped(std::string_view name, int64_t value);

  CGameMain& m_game;
};
