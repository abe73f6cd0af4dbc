// The flow commands: If, Jump, JumpR, JumpClear and Return. The read position and the return points they
// change are the interpreter's own state (InterpreterState).
#pragma once

#include "script/CommandFamily.h"

class CFlowFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kFlow;

  explicit CFlowFamily(CGameMain& game) : m_game(game) {}
  int Execute(Command command, const ParsedTag& tag) override;

 private:
  int If(const ParsedTag& tag);

  CGameMain& m_game;
};
