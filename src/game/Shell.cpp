// The shell entry points the interpreter calls.
#include "game/Shell.h"

#include <filesystem>

#include "core/DebugLog.h"
#include "game/GameApp.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Sjis.h"
#include "script/message/WindowFamily.h"
#include "script/sound/SoundFamily.h"

// Passes requests from the story interpreter, the title and the shell screens on to the objects
// CGameApp owns. Most calls go straight through; the others add an order of steps or a fallback,
// such as opening the title when an extras screen does not open. The only state kept here is the
// number of the last return-to-title question, which links AskReturnToTitle to DialogAnsweredYes,
// and the flag that a screen is open over the story, which lets that question be asked while the
// story itself is not running.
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
  // Asked in the story, or over it from a screen, which carries the answer out.
  if (!game.IsRunning() && !m_storyScreenOpen) return;
  const uint32_t asked = m_app.Dialog().Open(question);
  // Without a new question, auto, skip and the remembered question number stay as they were.
  if (asked == 0) return;
  // The story does not play on behind the question, as behind the quit question.
  game.SetAuto(0);
  game.SetSkip(0);
  // The yes/no dialog is shared with other questions, so DialogAnsweredYes uses this number to
  // look up the answer to this one alone.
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
  // The error_code overload reports a failed removal in ec instead of throwing, and a file that
  // does not exist is no error.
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
  // Reached only after a successful launch; a failed one has already ended the game and its task
  // above.
  game.SetSceneType(sceneType);
  return true;
}

bool CShell::OpenLoadScreen(CTask& title) {
  // Its end resumes the title, which starts the chosen save or, with none, shows its menu again.
  return m_app.SaveLoadScreen().Open(CSaveLoad::kLoad, title, [&title] { title.Resume(); });
}

std::string CShell::TakeLoadRequest() {
  return m_app.SaveLoadScreen().TakeLoadRequest();
}

CTask* CShell::OpenSaveScreen() {
  // The caller gets the screen itself as a task when it opened, and null when OpenSaveLoad
  // refused.
  return m_app.OpenSaveLoad(CSaveLoad::kSave) ? &m_app.SaveLoadScreen() : nullptr;
}

bool CShell::LoadSaveFile(std::string_view name) {
  return m_app.SaveFiles().LoadSaveFile(name);
}

void CShell::SetVariable(std::string_view name, int32_t value) {
  m_app.Variables().SetInt(name, value);
}

void CShell::RequestQuit() {
  static_cast<void>(m_app.RequestQuitFromTitle());
}

ISystemSound& CShell::SystemSound() {
  return m_app.SystemSound();
}

void CShell::WriteOptionFile() {
  static_cast<void>(m_app.WriteOptionFile());  // a failure is in the game error log
}

// Entered from the title's menu, so the paged screens are opened with fresh set to true; the
// overload for a finished replay passes false.
bool CShell::OpenExtras(int item, CTask& title) {
  switch (item) {
    case CTitle::kItemCgGallery:
      return m_app.OpenPagedExtras(ExtrasScreen::kCgGallery, title, true);
    case CTitle::kItemSceneReplay:
      return m_app.OpenPagedExtras(ExtrasScreen::kSceneReplay, title, true);
    case CTitle::kItemAnimeMode:
      return m_app.OpenPagedExtras(ExtrasScreen::kAnimeMode, title, true);
    case CTitle::kItemSoundRoom:
      return m_app.SoundRoom().Open(title);
    case CTitle::kItemDrama:
      return m_app.DramaMode().Open(title);
    default:
      return false;
  }
}

// The way back from a replay. The title is given as the caller although it did not make this call,
// so that the screen has the same caller as when opened from the menu.
void CShell::OpenExtras(int sceneType) {
  m_app.SystemButtons().SetGroupVisible(1, 0);
  bool opened = false;
  if (sceneType == CModeCg::kSceneType)
    opened = m_app.OpenPagedExtras(ExtrasScreen::kCgGallery, m_app.TitleScreen(), false);
  else if (sceneType == CModeScene::kSceneType)
    opened = m_app.OpenPagedExtras(ExtrasScreen::kSceneReplay, m_app.TitleScreen(), false);
  else if (sceneType == CModeDrama::kSceneType)
    opened = m_app.DramaMode().Open(m_app.TitleScreen());
  else if (sceneType == CModeSound::kSceneType)
    opened = m_app.SoundRoom().Open(m_app.TitleScreen());
  // A scene type without a branch above and a screen that did not open both end here, so the
  // player still gets the title.
  if (!opened) OpenTitle();
}

void CShell::StopShellTasks() {
  m_app.Config().Stop();
  m_app.FlowChart().Stop();
  m_app.DramaMode().Close();
  m_app.SoundRoom().Close();
  m_app.CgGallery().Close();
  m_app.SceneReplay().Close();
  m_app.AnimeMode().Close();
}

int CShell::ReplayScenePage() {
  return m_app.SceneReplay().Page();
}

int CShell::ReplaySceneNumber() {
  return m_app.SceneReplay().ChosenEntry();
}

void CShell::ReturnFromSideTrip() {
  m_app.SaveFiles().ReturnFromSideTrip();
}

// Like the four queries after it, this reads the settings record at each call and keeps no copy,
// so a changed setting counts from the next query on.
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

// Does the same write as WriteOptionFile, but returns the result so that a screen can react to a
// failure.
bool CShell::WriteOptions() {
  return m_app.WriteOptionFile();
}

void CShell::PauseEffects(bool paused) {
  m_app.Effects().SetPaused(paused);
}

CMovieDxShow* CShell::MoviePlayer() {
  return &m_app.Movie();
}

void CShell::CrossFadeToNextFrame(uint32_t ms, CDirectDrawSurface* from) {
  // Begin refuses when ms is 0 or the back buffer has no pixels; the result is dropped because the
  // next frame then simply appears without a fade.
  static_cast<void>(m_app.ScreenFade().Begin(m_app.GameMain(), ms, from));
}

// Suspends or resumes the message drawing task and the system buttons together. A call with true
// needs a later one with false, or both stay suspended.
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

int32_t CShell::Variable(std::string_view name) {
  return m_app.Variables().GetInt(name);
}

bool CShell::SwitchDisplay(bool fullScreen, int wide, int sizeMode, int filter) {
  m_app.SetDisplayMode(fullScreen ? 1 : 0, wide, sizeMode, filter, 1);
  // Tells whether the display is windowed after the switch, not whether the switch succeeded: a
  // request for full screen that takes effect gives false.
  return m_app.Draw().IsFullScreen() == 0;
}

void CShell::ApplyPlayerSettings() {
  CGameMain& game = m_app.GameMain();
  // The volumes are worked out from the settings here and handed over, while the window family is
  // only told to apply the player's look and gets no values.
  game.Get<CSoundFamily>().SetVolumes(SoundVolumesOf(m_app.PlayerSettings()));
  game.Get<CWindowFamily>().ApplyPlayerLook();
}

bool CShell::OpenConfig(CTask& title) {
  return m_app.Config().Open(title);
}
