// The game's side of the system buttons: what they ask of the story and the player's settings, and the
// action dispatcher their clicks go through.
#pragma once

#include "game/screens/sysbutton/SystemButtonManager.h"

class CGameApp;

class CSystemButtonHost : public ISystemButtonHost {
 public:
  explicit CSystemButtonHost(CGameApp& app) : m_app(app) {}

  bool DialogOpen() override;
  bool ChoiceWaiting() override;
  bool TextUnread() override;
  bool SkipUnreadAllowed() override;
  // The backlog ring of the message windows holds no page yet.
  bool BacklogEmpty() override;
  int SceneType() override;
  void RunAction(int action) override;

 private:
  CGameApp& m_app;
};
