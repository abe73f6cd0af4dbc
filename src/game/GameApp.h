// The game's application: everything specific to this game on top of the engine's base application —
// its start-up sequence, frame loop, quit question, window messages and the objects it owns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/NVXApp.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "game/ActionDispatcher.h"
#include "game/GameActions.h"
#include "game/MovieIni.h"
#include "game/Shell.h"
#include "game/screens/panic/PanicManager.h"
#include "graphics/image/AnimePreloadList.h"
#include "movie/MovieDxShow.h"
#include "platform/InstanceLock.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"

class CParticleEffects;

// Where the game reads and writes, decided by the command line before the application starts.
struct GamePaths {
  std::filesystem::path dataDir;   // archives and nvx.ini
  std::filesystem::path writeDir;  // sys/, save/, GameErrorLog.txt, movie.ini
};

class CGameApp : public CNVXApp {
 public:
  static constexpr const char* kAppLockName = "Tarnex_T_app";
  static constexpr const char* kMenuLockName = "Tarnex_T_menu";

  CGameApp(platform::Backend& backend, platform::Clock& clock, const GamePaths& paths);
  ~CGameApp() override;

  // The process exit statuses Run gives.
  static constexpr int kExitRan = 0;
  static constexpr int kExitStopped = 1;  // another copy runs, or the start-up stopped the game

  // The program's entry sequence after construction: single-instance check, then Init. Returns the
  // process exit status.
  [[nodiscard]] int Run();

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // False when the start-up stopped the game (an archive that cannot be opened, no usable pixel format).
  [[nodiscard]] bool MainLoop() override;

  // Asks whether to quit; 0 when the request is dropped.
  int RequestQuit();
  // Quit after this many frames (0: only when the player quits).
  void SetFrameLimit(uint64_t frames) { m_frameLimit = frames; }

  const std::string& ProductTitle() const { return m_title; }
  CGameErrorLog& ErrorLog() { return m_errorLog; }
  CFileSystem& FileSystem() { return m_files; }
  DisplayOptions& Display() { return m_display; }
  const GamePaths& Paths() const { return m_paths; }
  // The action dispatcher (input slots and system buttons reach the game through it).
  CActionDispatcher& Actions() { return m_actionDispatcher; }
  // Print Screen: the frame as a PNG beside the saves, its path in the title bar.
  void TakeScreenshot();
  int32_t DataVersion() const { return m_dataVersion; }
  bool QuitRequested() const { return m_quitRequested != 0; }
  CGameMain& GameMain() { return m_gameMain; }
  VariableStore& Variables() { return m_variables; }
  const CImageAliasTable& ImageAliases() const { return m_imageAliases; }
  CAnimePreloadList& AnimePreload() { return m_animePreload; }
  CEventCgList& EventCgs() { return m_eventCgs; }
  // The weather effects, drawn into the back buffer (made once, with the application).
  CParticleEffects& Effects() { return *m_effects; }
  CPanicManager& Panic() { return m_panic; }
  // The movie player: the script's movies, and full-screen movies for the screens (PlayFullScreen).
  CMovieDxShow& Movie() { return m_movie; }
  // The panic switch (the key `panic_key` and the input action): covers the game, or uncovers it.
  void TogglePanic();

 private:
  [[nodiscard]] bool StartupSequence();
  void InitialiseGameState();
  void LoadDataVersion();
  void StartFirstScreen();
  // The panic-mode task with the back buffer and its cover picture.
  void StartPanicMode();
  // Until the title screen exists, the game starts at the script the setting "start" names.
  void OpenTitleScreen();
  void SaveOptionsAndDisplaySettings();
  void Shutdown();
  // A key, button or wheel message through the input slots to the action dispatcher.
  intptr_t DispatchInput(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Step 7.4 of the frame loop: act on the quit question's answer once it is given. True to leave.
  bool HandleQuitAnswer();

  GamePaths m_paths;
  CMovieIni m_movieIni;
  DisplayOptions m_display;
  int32_t m_dataVersion = -1;
  int32_t m_quitRequested = 0;
  // The answer to the quit question: 1 quit, 2 return to the title, 0 none yet.
  int32_t m_quitAnswer = 0;
  platform::InstanceLock m_instanceLock;
  int32_t m_archiveMode = 0;
  uint64_t m_frameLimit = 0;

  CGameErrorLog m_errorLog;
  CFileSystem m_files;
  CGameActions m_gameActions{*this};
  CActionDispatcher m_actionDispatcher{m_gameActions, m_inputActions};
  VariableStore m_variables;
  CImageAliasTable m_imageAliases;
  CAnimePreloadList m_animePreload;
  CEventCgList m_eventCgs;
  CShell m_shell{*this};
  // Before the game-main task, which drives them, so that they outlive it.
  std::unique_ptr<CParticleEffects> m_effects;
  CMovieDxShow m_movie;
  CDirectDrawSurface m_panicCover;
  CPanicManager m_panic;
  uint32_t m_panicKey = 0;  // virtual-key code; 0 none
  CGameMain m_gameMain;
};
