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

void CShell::ResumeSystemButtons() {
  m_app.SystemButtons().Resume();
}

int CShell::IsGroupVisible(int group) {
  return m_app.SystemButtons().IsGroupVisible(group);
}

void CShell::SetGroupVisible(int group, int visible) {
  m_app.SystemButtons().SetGroupVisible(group, visible);
}

void CShell::SetSkipIndicator(int on) {
  m_app.SystemButtons().SetSkipIndicator(on);
}

void CShell::SetAutoIndicator(int on) {
  m_app.SystemButtons().SetAutoIndicator(on);
}
