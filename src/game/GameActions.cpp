// The game's side of the action dispatcher.
#include "game/GameActions.h"

#include "game/GameApp.h"

// ---- State ----
// The yes/no dialog, the interpreter and the system buttons answer these once they exist; until then
// there is no story running, so the in-game actions do nothing.

bool CGameActions::YesNoDialogActive() {
  return false;
}
bool CGameActions::GameMainRunning() {
  return false;
}
bool CGameActions::InGame() {
  return false;
}
int CGameActions::SceneType() {
  return 0;
}
bool CGameActions::DemoReturnActive() {
  return false;
}
bool CGameActions::ShortcutsSwitchedOff() {
  return false;
}
bool CGameActions::SystemButtonUnderPointer() {
  return false;
}
bool CGameActions::MessageWindowHidden() {
  return false;
}
bool CGameActions::ChoiceShown() {
  return false;
}
int CGameActions::SceneModeVariable() {
  return 0;
}
// The settings record's defaults until the option file is read.
int CGameActions::HoldToSkipSetting() {
  return 1;
}
int CGameActions::WheelSetting() {
  return 1;
}
bool CGameActions::IsFullScreen() {
  return m_app.Draw().IsFullScreen() != 0;
}

// ---- Interpreter ----

void CGameActions::SetSkipMode(bool on) {
  m_skip = on;
}
void CGameActions::SetAutoMode(bool on) {
  m_auto = on;
}
void CGameActions::InterpreterClick() {}
void CGameActions::InterpreterCancel() {}
void CGameActions::ShowMessageWindow() {}
void CGameActions::HideMessageWindow() {}
void CGameActions::EndDemo() {}
void CGameActions::ReturnToTitle() {}
void CGameActions::SetSceneType(int) {}
void CGameActions::ReplayVoices() {}

// ---- Screens and saves ----

void CGameActions::OpenFlowChart() {}
void CGameActions::EnterJumpMap(std::string_view) {}
void CGameActions::OpenSaveScreen() {}
void CGameActions::OpenLoadScreen() {}
void CGameActions::OpenConfig() {}
void CGameActions::OpenBacklog() {}
void CGameActions::QuickSave(std::string_view) {}
void CGameActions::QuickLoad(std::string_view, bool) {}
void CGameActions::LoadSelectionSave() {}
void CGameActions::AskYesNo(int) {}

// ---- Application ----

void CGameActions::RequestQuit() {
  m_app.RequestQuit();
}
void CGameActions::SetDisplayMode(int fullScreen, int wide, int sizeMode, int filter, int force) {
  m_app.SetDisplayMode(fullScreen, wide, sizeMode, filter, force);
}
void CGameActions::MinimizeWindow() {
  m_app.MinimizeWindow();
}
void CGameActions::SetWindowedOption(int windowed) {
  m_app.Display().windowed = windowed;
}
