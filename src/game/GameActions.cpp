// The game's side of the action dispatcher.
#include "game/GameActions.h"

#include "game/GameApp.h"
#include "script/SceneFamily.h"
#include "script/choice/ChoiceFamily.h"

// ---- State ----

const SceneState& CGameActions::Scene() {
  return m_app.GameMain().Get<CSceneFamily>().State();
}

bool CGameActions::YesNoDialogActive() {
  return m_app.Dialog().IsActive();
}
bool CGameActions::GameMainRunning() {
  return m_app.GameMain().IsRunning();
}
bool CGameActions::InGame() {
  return m_app.GameMain().IsRunning();
}
int CGameActions::SceneType() {
  return m_app.GameMain().State().sceneType;
}
bool CGameActions::DemoReturnActive() {
  return Scene().demoReturn.active != 0;
}
bool CGameActions::ShortcutsSwitchedOff() {
  return Scene().shortcutsOff != 0;
}
bool CGameActions::SystemButtonUnderPointer() {
  return m_app.SystemButtons().ButtonAt(GetMousePosition()) >= 0;
}
bool CGameActions::MessageWindowHidden() {
  return m_app.GameMain().State().windowHidden != 0;
}
bool CGameActions::ChoiceShown() {
  return m_app.GameMain().Get<CChoiceFamily>().State().choiceOpen != 0;
}
int CGameActions::SceneModeVariable() {
  return m_app.Variables().GetInt("g_scene_mode");
}
int CGameActions::HoldToSkipSetting() {
  return m_app.PlayerSettings().HoldToSkip() ? 1 : 0;
}
int CGameActions::WheelSetting() {
  return m_app.PlayerSettings().WheelOn() ? 1 : 0;
}
bool CGameActions::IsFullScreen() {
  return m_app.Draw().IsFullScreen() != 0;
}
bool CGameActions::PanicActive() {
  return m_app.Panic().IsActive();
}

// ---- Interpreter ----

bool CGameActions::SkipMode() {
  return m_app.GameMain().State().skipOn != 0;
}
bool CGameActions::AutoMode() {
  return m_app.GameMain().State().autoOn != 0;
}
void CGameActions::SetSkipMode(bool on) {
  m_app.GameMain().SetSkip(on ? 1 : 0);
}
void CGameActions::SetAutoMode(bool on) {
  m_app.GameMain().SetAuto(on ? 1 : 0);
}
void CGameActions::InterpreterClick() {
  m_app.GameMain().Decide(0);
}
void CGameActions::InterpreterCancel() {
  if (m_app.GameMain().IsRunning()) m_app.GameMain().RightClickAction(m_app.PlayerSettings().RightClickAction());
}
void CGameActions::ShowMessageWindow() {
  if (m_app.GameMain().State().windowHidden) m_app.GameMain().ToggleWindowHidden();
}
void CGameActions::HideMessageWindow() {
  if (!m_app.GameMain().State().windowHidden) m_app.GameMain().ToggleWindowHidden();
}
void CGameActions::EndDemo() {
  m_app.GameMain().Get<CSceneFamily>().DemoEnd();
}
void CGameActions::ReturnToTitle() {
  m_app.GameMain().ReturnToTitle();
}
void CGameActions::SetSceneType(int sceneType) {
  m_app.GameMain().SetSceneType(sceneType);
}
void CGameActions::ReplayVoices() {}

// ---- Screens and saves ----

void CGameActions::OpenFlowChart() {
  static_cast<void>(m_app.FlowChart().OpenFromStory());  // refused while the story cannot hand over
}
void CGameActions::EnterJumpMap(std::string_view script) {
  static_cast<void>(m_app.SaveFiles().EnterJumpMap(script));  // a refusal is in the game error log
}
void CGameActions::OpenSaveScreen() {
  static_cast<void>(m_app.OpenSaveLoad(CSaveLoad::kSave));  // refused while the story cannot be left
}
void CGameActions::OpenLoadScreen() {
  static_cast<void>(m_app.OpenSaveLoad(CSaveLoad::kLoad));
}
void CGameActions::OpenConfig() {
  static_cast<void>(m_app.OpenConfigFromStory());  // refused while the story holds the screens
}
void CGameActions::OpenBacklog() {
  m_app.OpenBacklog();
}
void CGameActions::QuickSave(std::string_view fileName) {
  static_cast<void>(m_app.SaveFiles().WriteSaveFile(fileName));  // a failure is in the game error log
}
void CGameActions::QuickLoad(std::string_view fileName, bool loadFile) {
  // A refused load leaves the game as it was; either way the screen is drawn anew and shown
  // with a cross-fade while the story waits.
  if (m_app.GameMain().IsRunning()) static_cast<void>(m_app.ScreenFade().Begin(m_app.GameMain(), kQuickLoadFadeMs));
  // No quick save yet is nothing to report; a damaged one is logged by the load.
  if (loadFile && m_app.SaveFiles().SaveFileExists(fileName))
    static_cast<void>(m_app.SaveFiles().LoadSaveFile(fileName));
}
void CGameActions::LoadSelectionSave() {
  static_cast<void>(m_app.SaveFiles().LoadSelectionSave());
}
void CGameActions::AskYesNo(int question) {
  m_app.Shell().AskReturnToTitle(question);
}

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
  m_app.PlayerSettings().SetWindowed(windowed != 0);
}
void CGameActions::TogglePanic() {
  m_app.TogglePanic();
}
