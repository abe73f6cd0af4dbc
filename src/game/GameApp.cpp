// The game's application.
#include "game/GameApp.h"

#include <cstdlib>

#include "core/DebugLog.h"
#include "core/Settings.h"
#include "game/Screenshot.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Sjis.h"
#include "resource/Keys.h"
#include "script/effect/EffectFamily.h"
#include "script/image/ImageFamily.h"
#include "script/movie/MovieFamily.h"

CGameApp::CGameApp(platform::Backend& backend, platform::Clock& clock, const GamePaths& paths)
    : CNVXApp(backend, clock), m_paths(paths) {
  m_title = AppSettings().GetString("title", "NVX");
  CGameErrorLog::SetCurrent(&m_errorLog);
  m_files.SetBaseDirectory(m_paths.dataDir);
  m_files.SetWriteDirectory(m_paths.writeDir);
  CFileSystem::SetCurrent(&m_files);
  m_gameMain.SetVariables(&m_variables);
  m_gameMain.Get<CImageFamily>().SetBackBuffer(&m_draw.BackBuffer());
  // Drawn over the composed scene and the message windows, each frame after them.
  m_effects = std::make_unique<CParticleEffects>(&m_draw.BackBuffer());
  m_gameMain.Get<CEffectFamily>().SetEffects(m_effects.get());
  m_movie.SetFrame(&m_draw.BackBuffer());
  m_gameMain.Get<CMovieFamily>().SetPlayer(&m_movie);
  m_panic.AddMuteHook([this](bool muted) { m_movie.SetMuted(muted); });
  // main checks the name before the game starts; "none" (or nothing) means no key.
  std::string panicKey = AppSettings().GetString("panic_key", "Pause");
  m_panicKey = platform::SjisEqualNoCase(panicKey, "none") ? 0 : platform::VirtualKeyOfName(panicKey);
  m_gameMain.SetShell(&m_shell);
  m_gameMain.SetRandom(&EngineRandom());
  m_inputActions.SetDispatcher(&m_actionDispatcher);
}

CGameApp::~CGameApp() {
  CFileSystem::SetCurrent(nullptr);
  CGameErrorLog::SetCurrent(nullptr);
}

int CGameApp::Run() {
  if (platform::InstanceLock::Exists(kMenuLockName)) {
    platform::ShowMessageBox(m_title,
                             sjis(u8"起動メニューが起動されています、起動メニューを終了して再度起動して下さい。"));
    return kExitStopped;
  }
  std::string lockError;
  auto lock = platform::InstanceLock::Exists(kAppLockName) ? platform::InstanceLock::Result::kHeldElsewhere
                                                           : m_instanceLock.Create(kAppLockName, &lockError);
  if (lock == platform::InstanceLock::Result::kHeldElsewhere) {
    platform::ShowMessageBox(m_title, sjis(u8"既にゲームが起動されています。"));
    return kExitStopped;
  }
  if (lock == platform::InstanceLock::Result::kCannotCreate) {
    platform::ShowMessageBox(
        m_title, platform::Utf8ToSjis("The lock that keeps a second copy from starting cannot be made: " + lockError));
    return kExitStopped;
  }
  AppInitParams params;  // 1024 x 768 in a window, wide full screen 1360 x 768 allowed
  return Init(params) ? kExitRan : kExitStopped;
}

intptr_t CGameApp::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  using namespace platform;
  switch (message) {
    case WM_ACTIVATEAPP:
      if (wParam == 0 && m_draw.IsFullScreen()) {
        m_display.windowed = 1;
        m_display.wide = 0;
        m_display.windowSizeMode = 0;
        m_display.filter = 0;
        // Plain full screen; the presentation object, later in the hook list, then returns to the window.
        SetDisplayMode(1, 0, 0, 0, 0);
      }
      return 0;
    case WM_KEYUP:
      if (m_panicKey && wParam == m_panicKey) {
        TogglePanic();
        return 1;
      }
      if (wParam == VK_SNAPSHOT && !m_panic.IsActive()) TakeScreenshot();
      return DispatchInput(message, wParam, lParam);
    case WM_KEYDOWN:
      if (m_panicKey && wParam == m_panicKey) return 1;
      return DispatchInput(message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      return DispatchInput(message, wParam, lParam);
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) {
        RequestQuit();
        return 1;
      }
      return wParam == SC_SCREENSAVE ? 1 : 0;
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

intptr_t CGameApp::DispatchInput(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool covered = m_panic.IsActive();
  intptr_t result = m_inputActions.OnInputMessage(m_queue, message, wParam, lParam);
  // The input that switched the panic cover goes no further: a click that uncovers is no click for the
  // screen beneath.
  return covered != m_panic.IsActive() ? 1 : result;
}

int CGameApp::RequestQuit() {
  if (m_gameMain.IsRunning()) {
    m_gameMain.SetAuto(0);
    m_gameMain.SetSkip(0);
  }
  m_quitRequested = 1;
  if (m_panic.IsActive()) {
    // Under the cover the question is the one a text editor asks; only No quits.
    auto answer = platform::ShowMessageBox(sjis(u8"メモ帳"),
                                           sjis(u8"ファイル 無題 の内容は変更されています。\r\n変更を保存しますか?"),
                                           platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::YesNoCancel);
    m_quitAnswer = answer == platform::MessageBoxResult::No ? 1 : 0;
    return 1;
  }
  // Until the yes/no dialog exists, the question is answered as with confirmations switched off.
  m_quitAnswer = 1;
  return 1;
}

void CGameApp::TogglePanic() {
  // The story must not go on unseen under the cover.
  if (!m_panic.IsActive() && m_gameMain.IsRunning()) {
    m_gameMain.SetAuto(0);
    m_gameMain.SetSkip(0);
  }
  m_panic.Toggle();
}

void CGameApp::StartPanicMode() {
  // A game without "panic.bmp" gets a grey cover; a damaged one is reported.
  static_cast<void>(CPanicManager::MakeCover(m_panicCover, m_draw.BackBuffer()));
  m_panic.SetWindow(WindowHandle());
  m_panic.SetEffects(m_effects.get());
  m_panic.Start(&m_draw.BackBuffer(), &m_panicCover);
}

bool CGameApp::HandleQuitAnswer() {
  if (m_quitRequested != 1) return false;
  m_quitRequested = 0;
  int answer = m_quitAnswer;
  m_quitAnswer = 0;
  return answer == 1;
}

bool CGameApp::StartupSequence() {
  std::srand(static_cast<unsigned>(Now()));
  EngineRandom().SeedFrom(AppSettings(), Now());
  m_archiveMode = 1;
  m_errorLog.Setup(1, WindowHandle(), (m_paths.writeDir / "GameErrorLog.txt").string());
  m_files.SetKeys(ArchiveKeySetting(), SystemKeySetting());
  if (!m_files.OpenArchives()) return false;
  m_draw.Manager().SetReloadArchive(m_files.Slot(1));
  if (!m_inputActions.LoadKeyTableFile("system2.lib"))
    platform::ShowMessageBox("ERROR", sjis(u8"system2.lib がありません。"));
  m_imageAliases.Load(m_files, CImageAliasTable::DefaultFileName());
  m_eventCgs.Load(CEventCgList::DefaultFileName());
  m_animePreload.Load(sjis(u8"先読みアニメリスト.csv").c_str());
  m_gameMain.Get<CImageFamily>().SetTables({&m_imageAliases, &m_animePreload, &m_eventCgs});
  m_quitRequested = 0;
  m_draw.SetFrameRate(30);
  m_tasks.Sweep();
  m_tasks.Insert(&m_draw, TaskPriority::kPresent);
  m_draw.BackBuffer().FillRect(0, 0, GetLogicalWidth(), GetLogicalHeight(), 0, 0, 0);
  return true;
}

void CGameApp::InitialiseGameState() {
  m_variables.LoadDefinitions("variable.csv");
  m_display.animeSkip = m_variables.GetInt("g_anime_skip");
  m_movieIni.Read(m_paths.writeDir / "movie.ini", m_display);
  m_movie.SetMoviesOff(m_movieIni.MovieMode() == 2);
  m_variables.SetInt("g_anime_skip", m_display.animeSkip);
  m_gameMain.ApplySettings(AppSettings());
  // The command line (--window-size, --fullscreen) wins over the saved display options.
  if (AppSettings().Has("window_size")) {
    long long mode = AppSettings().GetInt("window_size", 0);
    if (mode >= 0 && mode <= 2) m_display.windowSizeMode = static_cast<int32_t>(mode);
  }
  if (AppSettings().GetBool("fullscreen")) m_display.windowed = 0;
  SetDisplayMode(m_display.windowed ? 0 : 1, m_display.wide, m_display.windowSizeMode, m_display.filter, 0);
}

void CGameApp::LoadDataVersion() {
  FileBuffer buffer;
  if (m_files.LoadFile("ver.txt", kKindScript, buffer) && !buffer.empty()) m_dataVersion = buffer[0];
}

void CGameApp::StartFirstScreen() {
  OpenTitleScreen();
}

void CGameApp::OpenTitleScreen() {
  std::string start = AppSettings().GetString("start");
  if (start.empty()) {
    m_shell.OpenTitle();
    return;
  }
  // A missing start label is in the game error log; the story then runs from the start of its script.
  static_cast<void>(m_gameMain.StartAt(platform::Utf8ToSjis(start)));
  m_gameMain.Start(TaskPriority::kDefault);
}

void CGameApp::SaveOptionsAndDisplaySettings() {
  m_display.animeSkip = m_variables.GetInt("g_anime_skip");
  std::filesystem::path path = m_paths.writeDir / "movie.ini";
  if (!m_movieIni.Write(path, m_display))
    m_errorLog.ReportDetail("the display options cannot be written", path.string());
}

void CGameApp::Shutdown() {
  m_filter = 1;
  int previousSizeMode = m_windowSizeMode;
  m_windowSizeMode = 0;
  if (m_draw.IsFullScreen() || previousSizeMode != 0) m_draw.SetFullScreen(0);
  m_instanceLock.Release();
  m_gameMain.EndGame();
  m_gameMain.End();
  m_movie.Stop(false);
  m_panic.End();
  m_gameMain.SetTraceFile({});
  m_window.Destroy();
  PostQuitMessage();
}

void CGameApp::TakeScreenshot() {
  std::string error;
  std::filesystem::path path = SaveScreenshot(m_draw, m_paths.writeDir, &error);
  if (platform::Window* window = WindowHandle())
    window->SetTitle(
        m_title + "  " +
        platform::Utf8ToSjis(path.empty() ? "screenshot failed: " + error : "screenshot " + path.string()));
}

bool CGameApp::MainLoop() {
  if (!StartupSequence()) return false;
  if (m_draw.BackBuffer().GetPixelFormat() == 0) {
    platform::ShowMessageBox("ERROR", sjis(u8"DirectDrawに対応していません。"));
    m_draw.SetFullScreen(0);
    return false;
  }
  InitialiseGameState();
  LoadDataVersion();
  // Before the first screen, so that its hook stops input ahead of every screen's.
  StartPanicMode();
  StartFirstScreen();
  while (PumpMessage()) {
    RunFrame();
    m_clock.Sleep(1);
    if (HandleQuitAnswer()) break;
    if (m_frameLimit && FrameCount() >= m_frameLimit) break;
  }
  SaveOptionsAndDisplaySettings();
  for (const char* name : {"g_scene_mode", "g_scene_page", "g_scene_no"}) m_variables.SetInt(name, 0);
  Shutdown();
  return true;
}
