// The shell around the story as the interpreter and the title see it. Screens not built yet keep the
// defaults of a bare run; each screen's issue fills in its entry point here.
#pragma once

#include <cstdint>
#include <string_view>

#include "game/screens/ShellScreen.h"
#include "game/screens/title/Title.h"
#include "script/GameShell.h"

class CGameApp;

class CShell : public IGameShell, public ITitleHost, public IScreenHost {
 public:
  explicit CShell(CGameApp& app) : m_app(app) {}

  // The return-to-title question (the input action, a screen's item), whose answer the game-main task
  // reads; asked only while a story runs.
  void AskReturnToTitle(int question) override;

  void RestoreFrameRate() override;
  // The screens over the story stop when it is left.
  void StopShellTasks() override;
  void SetFramePacing(bool paced) override;
  // The title with its menu; the story's icons are hidden over it.
  void OpenTitle() override;
  bool IsDialogOpen() override;
  bool DialogAnsweredYes() override;
  void ReloadSystemButtons() override;
  void DeleteSelectionSave() override;
  void WriteOptionFile() override;
  void ResumeSystemButtons() override;

  // The system buttons.
  int IsGroupVisible(int group) override;
  void SetGroupVisible(int group, int visible) override;
  void SetSkipIndicator(int on) override;
  void SetAutoIndicator(int on) override;

  // The extras: the title's items 7 to 11 open their screens; a replay of scene type 1, 2, 4 or 5 goes
  // back to its screen (the paged ones on their page).
  bool OpenExtras(int item, CTask& title) override;
  void OpenExtras(int sceneType) override;
  int ReplayScenePage() override;
  int ReplaySceneNumber() override;

  // The jump map's side trip ends: the story kept in "special.sav" is loaded back.
  void ReturnFromSideTrip() override;

  // The player's options, from the settings record.
  bool StopVoiceOnClick() override;
  bool SkipUnreadText() override;
  bool StopSkipAtChoice() override;
  bool SkipEffects() override;
  int AutoWaitStep(bool voiced) override;

  // The title's side.
  bool StartStory(std::string_view script, std::string_view saveName, int sceneType) override;
  bool OpenLoadScreen(CTask& title) override;
  std::string TakeLoadRequest() override;
  // The story's side of the save screen: SaveRun and the right-click action; a save named at a story's
  // start.
  CTask* OpenSaveScreen() override;
  bool LoadSaveFile(std::string_view name) override;
  void SetVariable(std::string_view name, int32_t value) override;
  void RequestQuit() override;
  bool DialogOpen() override { return IsDialogOpen(); }
  ISystemSound& SystemSound() override;

  // The shell screens' side.
  CDirectDrawSurface* BackBuffer() override;
  CTransitions* Transitions() override;
  CGameMain& Game() override;
  CYesNoManager& Dialog() override;
  GameSettings& Settings() override;
  void OpenTitleMenu() override { OpenTitle(); }
  bool TitleQuestionAnsweredYes() override { return DialogAnsweredYes(); }
  bool WriteOptions() override;
  void PauseEffects(bool paused) override;
  void HoldStoryOverlays(bool held) override;
  void CrossFadeToNextFrame(uint32_t ms, CDirectDrawSurface* from) override;
  void NoteStoryScreen(bool open) override { m_storyScreenOpen = open; }
  int32_t Variable(std::string_view name) override;
  bool SwitchDisplay(bool fullScreen, int wide, int sizeMode, int filter) override;
  void ApplyPlayerSettings() override;

  // The configuration screen over the title.
  bool OpenConfig(CTask& title) override;
  CMovieDxShow* MoviePlayer() override;

 private:
  CGameApp& m_app;
  uint32_t m_titleQuestion = 0;
  // A shell screen holds the story (the game-main task waits for it).
  bool m_storyScreenOpen = false;
};
