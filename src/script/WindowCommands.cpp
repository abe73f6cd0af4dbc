// Message-window commands. The page waits (KW, TW), the current window and WinClear work on the page
// text; the text settings, frames and the renderer are not built yet.
#include <algorithm>

#include "script/GameMain.h"
#include "script/GameShell.h"
#include "script/MessageWindows.h"

// Carries out the message-window tags by changing the game's wait and current-window state or
// clearing a window, and answers each with a stop code; a tag without a case here gets the code of
// its command's table entry. The other methods clear the windows for a new game and toggle their
// hiding together with a shell icon group.
int CGameMain::WindowCommand(Command command, const ParsedTag& tag) {
  switch (command) {
    case Command::kKW:
      m_clickWait = 1;
      m_voiceAtClickWait = IsVoicePlaying() ? 1 : 0;
      return StopCode::kFrame;
    case Command::kTW:
      SetTimedWait(static_cast<uint32_t>(std::max(0, IntArgument(tag.Arg(0)))));
      return StopCode::kFrame;
    case Command::kWinCurrent: {
      int32_t window = IntArgument(tag.Arg(0));
      // A number out of range leaves the current window as it was.
      if (window >= 0 && window < IMessageWindows::kWindowCount) m_currentWindow = window;
      return StopCode::kWindowSettings;
    }
    case Command::kWinClear: {
      int32_t window = tag.Arg(0).empty() ? m_currentWindow : IntArgument(tag.Arg(0));
      if (window >= 0 && window < IMessageWindows::kWindowCount) Windows().Clear(window);
      return StopCode::kContinue;
    }
    default:
      return CommandInfoOf(command).stopCode;
  }
}

void CGameMain::WindowStartGame() {
  for (int window = 0; window < IMessageWindows::kWindowCount; ++window) Windows().Clear(window);
}

void CGameMain::WindowEndGame() {}

void CGameMain::ToggleWindowHidden() {
  m_windowHidden = m_windowHidden ? 0 : 1;
  // Group 1 comes back only while m_systemIconsOn is set.
  if (m_windowHidden)
    Shell().SetGroupVisible(1, 0);
  else if (m_systemIconsOn)
    Shell().SetGroupVisible(1, 1);
}

void CGameMain::ResumeMessageDisplay() {}

void CGameMain::LoadFace() {}
