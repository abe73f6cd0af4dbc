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
  void AskReturnToTitle(int question);

  void RestoreFrameRate() override;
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
  void SetVariable(std::string_view name, int32_t value) override;
  void RequestQuit() override;
  bool DialogOpen() override { return IsDialogOpen(); }
  ISystemSound& SystemSound() override;
  // The title's extras items that open a screen (the sound room, the drama mode).
  bool OpenExtras(int item, CTask& title) override;
  // A replay's return: the extras screen it was started from.
  void OpenExtras(int sceneType) override;
  void StopShellTasks() override;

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
  CMovieDxShow* MoviePlayer() override;

 private:
  CGameApp& m_app;
  uint32_t m_titleQuestion = 0;
};
