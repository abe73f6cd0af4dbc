// Sound-channel commands and the voice state the interpreter asks about. Not built yet: no channel ever
// plays.
#include "script/GameMain.h"

int CGameMain::SoundCommand(Command command, const ParsedTag&) {
  return CommandInfoOf(command).stopCode;
}

void CGameMain::SoundStartGame() {}

void CGameMain::SoundEndGame() {}

bool CGameMain::IsVoicePlaying() const {
  return false;
}

void CGameMain::StopVoices() {}

void CGameMain::RestoreVoiceDucking() {}

void CGameMain::StopVoiceReplays() {}
