// What the interpreter needs from the shell around the story: the screens it opens, the system buttons,
// the yes/no dialog and the player's options. The game implements it; the defaults are those of a bare
// headless run (no screens, the icon bar visible, every option off).
#pragma once

#include <string_view>

class CTask;

class IGameShell {
 public:
  virtual ~IGameShell() = default;

  // Leaving the story (ReturnToTitle runs these around EndGame).
  virtual void RestoreFrameRate() {}
  virtual void StopShellTasks() {}
  virtual void OpenTitle() {}
  // Starting a story (LaunchStory): a save loaded over the new story, false when there is none or it
  // cannot be read; the system-button table read again; the save of the last choice removed.
  virtual bool LoadSaveFile(std::string_view /*name*/) { return false; }
  virtual void ReloadSystemButtons() {}
  virtual void DeleteSelectionSave() {}
  // The extras screen a replay of this scene type was started from (1, 2, 4 or 5), on its page.
  virtual void OpenExtras(int /*sceneType*/) {}
  virtual void WriteOptionFile() {}
  virtual void ResumeSystemButtons() {}

  // System buttons.
  virtual int IsGroupVisible(int /*group*/) { return 1; }
  virtual void SetGroupVisible(int /*group*/, int /*visible*/) {}
  virtual void SetSkipIndicator(int /*on*/) {}
  virtual void SetAutoIndicator(int /*on*/) {}
  // Frame pacing at 30 frames per second, off while skipping.
  virtual void SetFramePacing(bool /*paced*/) {}

  // The yes/no dialog of the title question.
  virtual bool IsDialogOpen() { return false; }
  virtual bool DialogAnsweredYes() { return false; }

  // Opens the save screen and returns its task (the interpreter hands the screen over), or null.
  virtual CTask* OpenSaveScreen() { return nullptr; }
  // The end of a side trip to the jump map: the game saved before it is loaded back and shown.
  virtual void ReturnFromSideTrip() {}

  // The scene-replay screen's current page and scene number.
  virtual int ReplayScenePage() { return 0; }
  virtual int ReplaySceneNumber() { return 0; }

  // Options of the settings record.
  virtual bool StopVoiceOnClick() { return false; }
  virtual bool SkipUnreadText() { return false; }
  virtual bool SkipEffects() { return false; }
  // Skip mode stays off after a choice (the settings record's default).
  virtual bool StopSkipAtChoice() { return true; }
  // Auto wait in steps 0..9, for pages with or without a voice.
  virtual int AutoWaitStep(bool /*voiced*/) { return 0; }
};
