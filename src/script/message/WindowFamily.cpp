// The message-window commands.
#include "script/message/WindowFamily.h"

#include <algorithm>

#include "script/GameMain.h"
#include "script/MessageWindows.h"
#include "script/SceneFamily.h"

int CWindowFamily::Execute(Command command, const ParsedTag& tag) {
  InterpreterState& state = m_game.EditState();
  switch (command) {
    case Command::kKW:
      state.clickWait = 1;
      // No voice plays until the sound channels are built.
      state.voiceAtClickWait = 0;
      return StopCode::kFrame;
    case Command::kTW:
      m_game.SetTimedWait(static_cast<uint32_t>(std::max(0, m_game.IntArgument(tag.Arg(0)))));
      return StopCode::kFrame;
    case Command::kWinCurrent: {
      int32_t window = m_game.IntArgument(tag.Arg(0));
      if (window >= 0 && window < IMessageWindows::kWindowCount) state.currentWindow = window;
      return StopCode::kWindowSettings;
    }
    case Command::kWinClear: {
      int32_t window = tag.Arg(0).empty() ? state.currentWindow : m_game.IntArgument(tag.Arg(0));
      if (window >= 0 && window < IMessageWindows::kWindowCount) m_game.Windows().Clear(window);
      return StopCode::kContinue;
    }
    case Command::kWinOn:
    case Command::kWinOff:
      m_game.Get<CSceneFamily>().SetSystemIcons(command == Command::kWinOn);
      return CommandInfoOf(command).stopCode;
    default:
      return CommandInfoOf(command).stopCode;
  }
}

void CWindowFamily::StartGame() {
  for (int window = 0; window < IMessageWindows::kWindowCount; ++window) m_game.Windows().Clear(window);
}
