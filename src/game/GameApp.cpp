// The game's application.
#include "game/GameApp.h"

#include <cstdlib>

#include "app/DebugLog.h"
#include "app/Settings.h"
#include "platform/Sjis.h"
#include "resource/Keys.h"

CGameApp::CGameApp(platform::Backend& backend, platform::Clock& clock, const GamePaths& paths)
    : CNVXApp(backend, clock), m_paths(paths) {
  m_title = AppSettings().GetString("title", "NVX");
  CGameErrorLog::SetCurrent(&m_errorLog);
  m_files.SetBaseDirectory(m_paths.dataDir);
  m_files.SetWriteDirectory(m_paths.writeDir);
  CFileSystem::SetCurrent(&m_files);
}

CGameApp::~CGameApp() {
  CFileSystem::SetCurrent(nullptr);
  CGameErrorLog::SetCurrent(nullptr);
}

int CGameApp::Run() {
  if (platform::InstanceLock::Exists(kMenuLockName)) {
    platform::ShowMessageBox(m_title,
                             sjis(u8"起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"));
    return 1;
  }
  if (platform::InstanceLock::Exists(kAppLockName) || !m_instanceLock.Create(kAppLockName)) {
    platform::ShowMessageBox(m_title, sjis(u8"既にゲームが起動されています。"));
    return 1;
  }
  Init(1024, 768, 0x800, 0, 0, 1, 1360, 768);
  return 0;
}

intptr_t CGameApp::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  using namespace platform;
  switch (message) {
    case WM_ACTIVATEAPP:
      if (wParam == 0 && WindowHandle() && WindowHandle()->IsFullScreen()) {
        m_display.windowed = 1;
        m_display.wide = 0;
        m_display.windowSizeMode = 0;
        m_display.filter = 0;
      }
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      // A click makes queued key presses and releases stale.
      m_queue.RemoveKinds({WM_KEYDOWN, WM_LBUTTONUP, WM_RBUTTONUP});
      return 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) {
        RequestQuit();
        return 1;
      }
      return wParam == SC_SCREENSAVE ? 1 : 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      (void)lParam;
      return 0;
  }
}

int CGameApp::RequestQuit() {
  m_quitRequested = 1;
  // Until the yes/no dialog exists, the question is answered as with confirmations switched off.
  m_quitAnswer = 1;
  return 1;
}

bool CGameApp::HandleQuitAnswer() {
  if (m_quitRequested != 1) return false;
  m_quitRequested = 0;
  int answer = m_quitAnswer;
  m_quitAnswer = 0;
  return answer == 1;
}

int CGameApp::StartupSequence() {
  std::srand(static_cast<unsigned>(Now()));
  m_archiveMode = 1;
  m_errorLog.Setup(1, WindowHandle(), (m_paths.writeDir / "GameErrorLog.txt").string());
  m_files.SetKeys(ArchiveKeySetting(), SystemKeySetting());
  if (!m_files.OpenArchives()) return 0;
  m_quitRequested = 0;
  m_draw.SetFrameRate(30);
  m_tasks.Sweep();
  m_tasks.Insert(&m_draw, TaskPriority::kPresent);
  return 1;
}

void CGameApp::InitialiseGameState() {
  m_movieIni.Read(m_paths.writeDir / "movie.ini", m_display);
}

void CGameApp::LoadDataVersion() {
  FileBuffer buffer;
  if (m_files.LoadFile("ver.txt", kKindScript, buffer) && !buffer.empty()) m_dataVersion = buffer[0];
}

void CGameApp::StartFirstScreen() {}

void CGameApp::SaveOptionsAndDisplaySettings() {
  m_movieIni.Write(m_paths.writeDir / "movie.ini", m_display);
}

void CGameApp::Shutdown() {
  m_filter = 1;
  m_windowSizeMode = 0;
  if (WindowHandle() && WindowHandle()->IsFullScreen()) WindowHandle()->SetFullScreen(false);
  m_instanceLock.Release();
  m_window.Destroy();
  PostQuitMessage();
}

int CGameApp::MainLoop() {
  if (!StartupSequence()) return 0;
  InitialiseGameState();
  LoadDataVersion();
  StartFirstScreen();
  while (PumpMessage()) {
    RunFrame();
    m_clock.Sleep(1);
    if (HandleQuitAnswer()) break;
    if (m_frameLimit && FrameCount() >= m_frameLimit) break;
  }
  SaveOptionsAndDisplaySettings();
  Shutdown();
  return 0;
}
