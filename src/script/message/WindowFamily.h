// The message-window commands. The page waits (KW, TW), the current window and WinClear work on the
// message windows the interpreter is wired to; the text settings, frames and the renderer are not built
// yet and return the stop codes of the command table.
#pragma once

#include "script/CommandFamily.h"

class CWindowFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kWindow;

  explicit CWindowFamily(CGameMain& game) : m_game(game) {}
  int Execute(Command command, const ParsedTag& tag) override;
  // Every window starts empty.
  void StartGame() override;

 private:
  CGameMain& m_game;
};
