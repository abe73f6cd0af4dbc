// The shell around the story as the interpreter sees it. Screens not built yet keep the defaults of a
// bare run; each screen's issue fills in its entry point here.
#pragma once

#include "script/GameShell.h"

class CGameApp;

class CShell : public IGameShell {
 public:
  explicit CShell(CGameApp& app) : m_app(app) {}

  void RestoreFrameRate() override;
  void SetFramePacing(bool paced) override;
  // The title screen: until it exists, leaving the story leaves the game idle on a black screen.
  void OpenTitle() override;
  void WriteOptionFile() override;
  // The jump map's side trip ends: the story kept in "special.sav" is loaded back.
  void ReturnFromSideTrip() override;

  // The player's options, from the settings record.
  bool StopVoiceOnClick() override;
  bool SkipUnreadText() override;
  bool SkipEffects() override;
  int AutoWaitStep(bool voiced) override;

 private:
  CGameApp& m_app;
};
