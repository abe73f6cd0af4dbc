// Movie and particle-effect commands. Not built yet: ImageMovieLoad reports a movie that has already
// ended, so the story goes on in the next frame.
#include "script/GameMain.h"

int CGameMain::MovieCommand(Command command, const ParsedTag&) {
  return CommandInfoOf(command).stopCode;
}

void CGameMain::MovieStartGame() {}

void CGameMain::MovieEndGame() {}

bool CGameMain::IsMovieRunning() const {
  return false;
}

bool CGameMain::IsLoopingMovie() const {
  return false;
}
