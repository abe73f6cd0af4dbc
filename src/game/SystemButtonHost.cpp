// The game's side of the system buttons.
#include "game/SystemButtonHost.h"

#include "game/GameApp.h"
#include "script/choice/ChoiceFamily.h"
#include "script/message/WindowFamily.h"

// Answers the system buttons' questions by asking the application's objects afresh at each call,
// so no copy can go stale here, and passes their clicks to the action dispatcher.
bool CSystemButtonHost::DialogOpen() {
  return m_app.Dialog().IsActive();
}

bool CSystemButtonHost::ChoiceWaiting() {
  return m_app.GameMain().Get<CChoiceFamily>().IsOpen();
}

// With the setting that tells read pages apart switched off, IsPageRead returns 1 for every page,
// so no text counts as unread then.
bool CSystemButtonHost::TextUnread() {
  return m_app.ReadFlags().IsPageRead() == 0;
}

bool CSystemButtonHost::SkipUnreadAllowed() {
  return m_app.PlayerSettings().SkipUnreadText();
}

bool CSystemButtonHost::BacklogEmpty() {
  return m_app.GameMain().Get<CWindowFamily>().Backlog().Count() == 0;
}

int CSystemButtonHost::SceneType() {
  return m_app.GameMain().State().sceneType;
}

void CSystemButtonHost::RunAction(int action) {
  static_cast<void>(m_app.Actions().DoAction(action, 0));
}
