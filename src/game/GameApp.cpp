// The game's application.
#include "game/GameApp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/DebugLog.h"
#include "core/Settings.h"
#include "game/Screenshot.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/Keys.h"
#include "script/choice/ChoiceFamily.h"
#include "script/effect/EffectFamily.h"
#include "script/image/ImageFamily.h"
#include "script/message/WindowFamily.h"
#include "script/movie/MovieFamily.h"
#include "script/sound/SoundFamily.h"
#include "script/transition/TransitionFamily.h"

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
  m_gameMain.Get<CSoundFamily>().SetSoundManager(&Sound());
  m_panic.AddMuteHook([this](bool muted) { m_gameMain.Get<CSoundFamily>().SetPanicMute(muted); });
  m_movie.SetFrame(&m_draw.BackBuffer());
  m_gameMain.Get<CMovieFamily>().SetPlayer(&m_movie);
  m_panic.AddMuteHook([this](bool muted) { m_movie.SetMuted(muted); });
  // main checks the name before the game starts; "none" (or nothing) means no key.
  std::string panicKey = AppSettings().GetString("panic_key", "Pause");
  m_panicKey = platform::SjisEqualNoCase(panicKey, "none") ? 0 : platform::VirtualKeyOfName(panicKey);
  m_gameMain.Get<CTransitionFamily>().SetRunner(&m_transitions, &m_draw.BackBuffer());
  m_history.SetTarget(&m_draw.BackBuffer(), &m_transitions);
  // The backlog keeps each page's voices and replays them on the shell's voice channels.
  m_history.SetVoiceReplay(&m_historyVoices);
  m_gameMain.Get<CSoundFamily>().SetVoiceNote(
      [this](int channel, std::string_view file) { m_gameMain.Get<CWindowFamily>().NoteVoice(channel, file); });
  CWindowFamily& windows = m_gameMain.Get<CWindowFamily>();
  windows.SetTarget(&m_draw.BackBuffer());
  // Text speed, opacity, tint and the read-text style come from the player's settings record.
  windows.SetSettings(&m_messageOptions);
  m_gameMain.SetShell(&m_shell);
  m_gameMain.SetRandom(&EngineRandom());
  m_gameMain.SetReadFlags(&m_readFlags);
  m_gameMain.Get<CChoiceFamily>().pointer = [this] {
    MousePoint p = GetMousePosition();
    return ChoicePointer{p.x, p.y, Mouse().LeftDown()};
  };
  m_optionFile.SetWriteDirectory(m_paths.writeDir);
  m_readFlags.SetWriteDirectory(m_paths.writeDir);
  m_readFlags.SetSettings(&m_settings);
  m_inputActions.SetDispatcher(&m_actionDispatcher);
  m_dialog.SetTarget(&m_draw.BackBuffer());
  m_dialog.SetConfirmationsOption([this] { return m_settings.ConfirmationsOn(); });
  m_systemButtons.SetHost(&m_systemButtonHost);
  m_titleScreen.SetHost(&m_shell);
  m_screenFade.SetTarget(&m_draw.BackBuffer());
  m_config.SetHost(&m_shell);
  m_flow.SetHost(&m_shell);
  m_titleScreen.SetTarget(&m_draw.BackBuffer());
  m_titleScreen.SetTransitions(&m_transitions);
  m_saveLoad.SetHost(&m_shell);
  m_saveLoad.SetSaveFiles(&m_saveFiles);
  for (CPagedScreen* screen : {static_cast<CPagedScreen*>(&m_cgGallery), static_cast<CPagedScreen*>(&m_sceneReplay),
                               static_cast<CPagedScreen*>(&m_animeMode)}) {
    screen->SetHost(&m_shell);
    screen->SetUnlockSources(&m_variables, &m_eventCgs);
    screen->SetSiblingOpener(
        [this](ExtrasScreen sibling, CTask& caller) { return OpenPagedExtras(sibling, caller, true); });
  }
  m_dramaMode.SetHost(&m_shell);
  m_soundRoom.SetHost(&m_shell);
  m_dramaMode.SetSibling(&m_soundRoom);
  m_soundRoom.SetSibling(&m_dramaMode);
  m_saveFiles.SetWriteDirectory(m_paths.writeDir);
  m_saveFiles.SetReadFlags(&m_readFlags);
  CSaveFiles::Hooks hooks;
  hooks.writeOptionFile = [this] { return WriteOptionFile(); };
  hooks.readOptionFile = [this] { static_cast<void>(m_optionFile.ReadOptionFile()); };
  // The game screen as it stands: a quick save opens no shell screen whose kept picture could serve.
  // The image objects' overlays of highlight.csv go over it, on a copy.
  // The save screen's saves show the game screen it keeps, not the screen itself.
  hooks.captureScreen = [this](std::vector<uint8_t>& xrgb, int& width, int& height) {
    const CDirectDrawSurface* kept = m_saveLoad.KeptGameScreen();
    CDirectDrawSurface& back = kept ? const_cast<CDirectDrawSurface&>(*kept) : m_draw.BackBuffer();
    width = std::min(GetLogicalWidth(), back.GetWidth());
    height = std::min(GetLogicalHeight(), back.GetHeight());
    CDirectDrawSurface shot;
    if (width <= 0 || height <= 0 || !back.HasPixelMemory() ||
        shot.Create(width, height, DDSCAPS_SYSTEMMEMORY, back.GetPixelFormat()) != 0)
      return false;
    shot.BitBlt(0, 0, width, height, &back, 0, 0, 0);
    m_gameMain.Get<CImageFamily>().DrawThumbnailOverlays(shot);
    xrgb.assign(size_t(width) * size_t(height) * 4, 0);
    return shot.CopyToXrgb(xrgb.data(), width * 4) == 0;  // 0 is success
  };
  hooks.resetVariables = [this] {
    for (const IntVariable& v : m_variableDefaults.Ints())
      if (IntVariable* now = m_variables.FindInt(VariableStore::NameOf(v.name))) now->value = v.value;
    for (const StringVariable& v : m_variableDefaults.Strings())
      if (StringVariable* now = m_variables.FindString(VariableStore::NameOf(v.name)))
        std::memcpy(now->value, v.value, sizeof now->value);
  };
  m_saveFiles.SetHooks(std::move(hooks));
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
        m_settings.SetDisplay({1, 0, 0, 0, 0});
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
      // The arrow keys move the cursor of an open choice.
      if ((wParam == VK_UP || wParam == VK_DOWN) && m_gameMain.IsRunning() && !m_panic.IsActive())
        m_gameMain.EditState().directionKey = wParam == VK_UP ? 3 : 4;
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
  // The open backlog reads its keys, buttons and wheel before the input actions do.
  if (!covered && m_history.IsRunning() && m_history.OnWindowMessage(nullptr, message, wParam, lParam)) return 1;
  // A press in the story stops skip and auto, but not one on a system button: the skip and auto buttons
  // switch their own modes off with their click.
  if (message == platform::WM_LBUTTONDOWN && !covered && m_gameMain.IsRunning() && !m_dialog.IsActive() &&
      m_systemButtons.ButtonAt(GetMousePosition()) < 0)
    m_gameMain.PressButton();
  intptr_t result = m_inputActions.OnInputMessage(m_queue, message, wParam, lParam);
  // The input that switched the panic cover goes no further: a click that uncovers is no click for the
  // screen beneath.
  return covered != m_panic.IsActive() ? 1 : result;
}

int CGameApp::RequestQuit() {
  if (m_dialog.IsActive()) return 0;
  if (m_gameMain.IsRunning()) {
    m_gameMain.SetAuto(0);
    m_gameMain.SetSkip(0);
  }
  return RequestQuitFromTitle();
}

int CGameApp::RequestQuitFromTitle() {
  m_quitRequested = 1;
  m_quitAnswer = 0;
  m_quitQuestion = 0;
  if (m_panic.IsActive()) {
    // Under the cover the question is the one a text editor asks; only No quits.
    auto answer = platform::ShowMessageBox(sjis(u8"メモ帳"),
                                           sjis(u8"ファイル 無題 の内容は変更されています。\r\n変更を保存しますか?"),
                                           platform::MessageBoxIcon::Warning, platform::MessageBoxButtons::YesNoCancel);
    m_quitAnswer = answer == platform::MessageBoxResult::No ? 1 : 0;
    return 1;
  }
  const int sceneType = m_gameMain.State().sceneType;
  m_quitQuestion = m_dialog.Open(sceneType == 2 || sceneType == 5 ? CYesNoManager::kQuitReplay : CYesNoManager::kQuit);
  if (m_quitQuestion == 0) m_quitRequested = 0;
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
  if (m_quitRequested != 1 || m_dialog.IsActive()) return false;
  m_quitRequested = 0;
  int answer = m_quitAnswer;
  if (m_quitQuestion != 0) answer = m_dialog.AnswerTo(m_quitQuestion) == CYesNoManager::Answer::kYes ? 1 : 0;
  m_quitAnswer = 0;
  m_quitQuestion = 0;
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
  // Data always comes from the archives here, so the read-text flags are in use.
  m_readFlags.SetKeyByte(ReadFlagKeyByte());
  if (CArchive* scripts = m_files.Slot(kKindScript)) m_readFlags.BuildTable(*scripts);
  static_cast<void>(m_readFlags.Load());  // a damaged file is logged; the table then starts unread
  // The text renderer's face; without one the game goes on and its text shows no glyphs.
  (void)m_gameMain.Get<CWindowFamily>().LoadFont(AppSettings().GetString("font"));
  if (std::string textLog = AppSettings().GetString("text_log"); !textLog.empty()) {
    if (m_textLog.Open(textLog))
      m_gameMain.Get<CWindowFamily>().onPageShown = [this](const std::string& line) { m_textLog.Write(line); };
    else
      m_errorLog.ReportDetail("the text log cannot be written", textLog);
  }
  if (!m_inputActions.LoadKeyTableFile("system2.lib"))
    platform::ShowMessageBox("ERROR", sjis(u8"system2.lib がありません。"));
  if (m_systemButtons.LoadTableFile() == CSystemButtonManager::LoadResult::kMissing)
    platform::ShowMessageBox("ERROR", sjis(u8"system1.lib がありません。"));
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
  m_optionFile.ResetSettings();
  m_variables.LoadDefinitions("variable.csv");
  m_variableDefaults = m_variables;
  // A missing file leaves the defaults; a damaged one is logged and set aside (movie.ini is read either way).
  static_cast<void>(m_optionFile.ReadOptionFile());
  m_gameMain.Get<CSoundFamily>().SetVolumes(SoundVolumesOf(m_settings));
  m_movie.SetMoviesOff(m_movieIni.MovieMode() == 2);
  m_gameMain.ApplySettings(AppSettings());
  // The command line (--window-size, --fullscreen) wins over the saved display options.
  DisplayOptions display = m_settings.Display(m_variables.GetInt("g_anime_skip"));
  if (AppSettings().Has("window_size")) {
    long long mode = AppSettings().GetInt("window_size", 0);
    if (mode >= 0 && mode <= 2) display.windowSizeMode = static_cast<int32_t>(mode);
  }
  if (AppSettings().GetBool("fullscreen")) display.windowed = 0;
  m_settings.SetDisplay(display);
  SetDisplayMode(display.windowed ? 0 : 1, display.wide, display.windowSizeMode, display.filter, 0);
}

void CGameApp::LoadDataVersion() {
  FileBuffer buffer;
  if (m_files.LoadFile("ver.txt", kKindScript, buffer) && !buffer.empty()) m_dataVersion = buffer[0];
}

void CGameApp::StartFirstScreen() {
  std::string start = AppSettings().GetString("start");
  if (start.empty()) {
    m_titleScreen.Open(false);
    return;
  }
  // The author's shortcut past the title: the story at once, with nothing to fade from.
  start = platform::Utf8ToSjis(start);
  const size_t colon = start.find(':');
  const std::string script = start.substr(0, colon);
  static_cast<void>(m_gameMain.LaunchStory(script, {}, CGameMain::LaunchFade::kNone));
  // A missing start label is in the game error log; the story then runs from the start of its script.
  if (colon != std::string::npos) static_cast<void>(m_gameMain.JumpToLabel(start.substr(colon + 1)));
}

bool CGameApp::WriteOptionFile() {
  bool written = m_optionFile.WriteOptionFile();
  static_cast<void>(m_readFlags.SaveFile());  // logged when it fails
  return written;
}

bool CGameApp::OpenPagedExtras(ExtrasScreen screen, CTask& caller, bool fresh) {
  switch (screen) {
    case ExtrasScreen::kCgGallery:
      return m_cgGallery.Open(caller, {}, fresh);
    case ExtrasScreen::kSceneReplay:
      return m_sceneReplay.Open(caller, {}, fresh);
    case ExtrasScreen::kAnimeMode:
      return m_animeMode.Open(caller, {}, fresh);
  }
  return false;
}

void CGameApp::Shutdown() {
  m_filter = 1;
  int previousSizeMode = m_windowSizeMode;
  m_windowSizeMode = 0;
  if (m_draw.IsFullScreen() || previousSizeMode != 0) m_draw.SetFullScreen(0);
  m_instanceLock.Release();
  m_systemChannelDump = m_systemSound.Dump();
  // The screen's end must not start the story again.
  m_saveLoad.SetEndCallback({});
  m_saveLoad.SetOwner(nullptr);
  m_saveLoad.End();
  m_flow.Stop();
  m_gameMain.EndGame();
  m_gameMain.End();
  m_dialog.End();
  m_titleScreen.End();
  m_screenFade.End();
  m_config.Stop();
  m_cgGallery.Close();
  m_sceneReplay.Close();
  m_animeMode.Close();
  m_dramaMode.End();
  m_soundRoom.End();
  m_systemButtons.End();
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
  m_systemButtons.Start(&m_draw.BackBuffer());
  StartFirstScreen();
  while (PumpMessage()) {
    RunFrame();
    m_clock.Sleep(1);
    if (HandleQuitAnswer()) break;
    if (m_frameLimit && FrameCount() >= m_frameLimit) break;
  }
  static_cast<void>(WriteOptionFile());  // a failure is in the game error log
  for (const char* name : {"g_scene_mode", "g_scene_page", "g_scene_no"}) m_variables.SetInt(name, 0);
  Shutdown();
  return true;
}

bool CGameApp::OpenSaveLoad(CSaveLoad::Face face) {
  if (!CShellScreen::StoryAcceptsScreen(m_gameMain)) return false;
  return m_saveLoad.Open(face, m_gameMain);
}

bool CGameApp::OpenConfigFromStory() {
  if (!CShellScreen::StoryAcceptsScreen(m_gameMain)) return false;
  return m_config.Open(m_gameMain);
}

void CGameApp::HistoryVoices::PlayVoice(int channel, std::string_view file) {
  game.Get<CSoundFamily>().PlaySystemVoice(channel, file);
}

void CGameApp::HistoryVoices::StopVoices() {
  game.Get<CSoundFamily>().StopSystemVoices();
}
