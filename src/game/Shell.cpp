// The shell entry points the interpreter calls.
#include "game/Shell.h"

#include <filesystem>

#include "core/DebugLog.h"
#include "game/GameApp.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Sjis.h"
#include "script/message/WindowFamily.h"

void CShell::RestoreFrameRate() {
  m_app.Draw().SetFrameRate(30);
}

void CShell::SetFramePacing(bool paced) {
  m_app.Draw().SetFrameRate(paced ? 30 : 0);
}

void CShell::OpenTitle() {
  m_app.SystemButtons().SetGroupVisible(1, 0);
  m_app.TitleScreen().Open(true);
}

void CShell::AskReturnToTitle(int question) {
  CGameMain& game = m_app.GameMain();
  if (!game.IsRunning()) return;
  const uint32_t asked = m_app.Dialog().Open(question);
  if (asked == 0) return;
  m_titleQuestion = asked;
  game.EditState().titleConfirm = 1;
}

bool CShell::IsDialogOpen() {
  return m_app.Dialog().IsActive();
}

bool CShell::DialogAnsweredYes() {
  return m_app.Dialog().AnswerTo(m_titleQuestion) == CYesNoManager::Answer::kYes;
}

void CShell::ReloadSystemButtons() {
  if (m_app.SystemButtons().LoadTableFile() == CSystemButtonManager::LoadResult::kMissing)
    platform::ShowMessageBox("ERROR", sjis(u8"system1.lib がありません。"));
}

void CShell::DeleteSelectionSave() {
  std::error_code ec;
  std::filesystem::remove(m_app.Paths().writeDir / "save" / "save_sel.sav", ec);
}

bool CShell::StartStory(std::string_view script, std::string_view saveName, int sceneType) {
  CGameMain& game = m_app.GameMain();
  if (!game.LaunchStory(script, saveName)) {
    // Nothing to play: the shell stays where it was.
    game.EndGame();
    game.End();
    return false;
  }
  game.SetSceneType(sceneType);
  return true;
}

void CShell::SetVariable(std::string_view name, int32_t value) {
  m_app.Variables().SetInt(name, value);
}

void CShell::RequestQuit() {
  static_cast<void>(m_app.RequestQuitFromTitle());
}

bool CShell::OpenExtras(int item, CTask& title) {
  switch (item) {
    case CTitle::kItemSoundRoom:
      return m_app.SoundRoom().Open(title);
    case CTitle::kItemDrama:
      return m_app.DramaMode().Open(title);
    default:
      return false;
  }
}

void CShell::OpenExtras(int sceneType) {
  // The story's icons are hidden over the screen, as over the title it goes back to.
  m_app.SystemButtons().SetGroupVisible(1, 0);
  bool opened = false;
  if (sceneType == CModeDrama::kSceneType) opened = m_app.DramaMode().Open(m_app.TitleScreen());
  if (sceneType == CModeSound::kSceneType) opened = m_app.SoundRoom().Open(m_app.TitleScreen());
  if (!opened) OpenTitle();
}

void CShell::StopShellTasks() {
  m_app.DramaMode().Close();
  m_app.SoundRoom().Close();
}

ISystemSound& CShell::SystemSound() {
  return m_app.SystemSound();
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

bool CShell::StopSkipAtChoice() {
  return m_app.PlayerSettings().StopSkipAtChoice();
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

// ---- the shell screens' side

CDirectDrawSurface* CShell::BackBuffer() {
  return &m_app.Draw().BackBuffer();
}

CTransitions* CShell::Transitions() {
  return &m_app.TransitionRunner();
}

CGameMain& CShell::Game() {
  return m_app.GameMain();
}

CYesNoManager& CShell::Dialog() {
  return m_app.Dialog();
}

GameSettings& CShell::Settings() {
  return m_app.PlayerSettings();
}

bool CShell::WriteOptions() {
  return m_app.WriteOptionFile();
}

void CShell::PauseEffects(bool paused) {
  m_app.Effects().SetPaused(paused);
}

CMovieDxShow* CShell::MoviePlayer() {
  return &m_app.Movie();
}

void CShell::HoldStoryOverlays(bool held) {
  CDrawMessage& draw = m_app.GameMain().Get<CWindowFamily>().DrawTask();
  if (held) {
    draw.Suspend();
    m_app.SystemButtons().Suspend();
  } else {
    draw.Resume();
    m_app.SystemButtons().Resume();
  }
}
