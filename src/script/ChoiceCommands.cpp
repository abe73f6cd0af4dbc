// Choice, mask-choice and zap-bar commands. Not built yet: SltRun and the others return their stop codes
// without opening anything, so the story goes on after them.
#include "script/GameMain.h"

int CGameMain::ChoiceCommand(Command command, const ParsedTag&) {
  return CommandInfoOf(command).stopCode;
}

void CGameMain::ChoiceStartGame() {
  m_maskChoiceOpen = 0;
}

void CGameMain::ChoiceEndGame() {
  m_choiceOpen = 0;
  m_maskChoiceOpen = 0;
  m_zapOpen = 0;
}

void CGameMain::UpdateZapBar() {}

void CGameMain::HandleChoiceInput() {}

void CGameMain::HitTestMask() {}

bool CGameMain::IsCountdownRunning() const {
  return false;
}

void CGameMain::RevealChoiceWindow() {}
