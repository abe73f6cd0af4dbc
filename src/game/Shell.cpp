// The shell entry points the interpreter calls.
#include "game/Shell.h"

#include "core/DebugLog.h"
#include "game/GameApp.h"

void CShell::RestoreFrameRate() {
  m_app.Draw().SetFrameRate(30);
}

void CShell::SetFramePacing(bool paced) {
  m_app.Draw().SetFrameRate(paced ? 30 : 0);
}

void CShell::OpenTitle() {
  DebugLog().Printf("title screen requested");
}
