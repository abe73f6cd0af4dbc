// Update (screen transitions) and the zoom-window commands. Not built yet: Update stops the step loop
// for the frame, as a transition would; the zoom commands do nothing.
#include "script/GameMain.h"

int CGameMain::TransitionCommand(Command command, const ParsedTag&) {
  return CommandInfoOf(command).stopCode;
}

void CGameMain::TransitionStartGame() {}

void CGameMain::TransitionEndGame() {}
