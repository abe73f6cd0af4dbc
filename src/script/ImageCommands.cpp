// Image-object commands (ImageCreate … ImageScroll). The image objects are not built yet: every command
// is accepted and returns its usual stop code.
#include "script/GameMain.h"

int CGameMain::ImageCommand(Command command, const ParsedTag&) {
  return CommandInfoOf(command).stopCode;
}

void CGameMain::ImageStartGame() {}

void CGameMain::ImageEndGame() {}
