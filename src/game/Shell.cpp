// The shell entry points the interpreter calls.
#include "game/Shell.h"

#include "core/DebugLog.h"
#include "game/GameApp.h"

void CShell::RestoreFrameRate() {
  m_app.Draw().SetFrameRate(30);
}

void CShell::SetFramePacing(bool paced) {
  m_app.Draw().SetFrameRate(paced ? 30 : 0);
}

void CShell::OpenTitle() {
  DebugLog().Printf("title screen requested");
}

void CShell::WriteOptionFile() {
  static_cast<void>(m_app.WriteOptionFile());  // a failure is in the game error log
}

void CShell::ReturnFromSideTrip() {
  m_app.SaveFiles().ReturnFromSideTrip();
}

bool CShell::StopVoiceOnClick() {
  return m_app.PlayerSettings().StopVoiceOnClick();
}

bool CShell::SkipUnreadText() {
  return m_app.PlayerSettings().SkipUnreadText();
}

bool CShell::SkipEffects() {
  return m_app.PlayerSettings().EffectsAtOnce();
}

int CShell::AutoWaitStep(bool voiced) {
  return m_app.PlayerSettings().AutoStep(voiced);
}
