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
#include "game/ScreenCrossFade.h"
#include "game/Shell.h"
#include "game/SystemButtonHost.h"
#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/save/OptionFile.h"
#include "game/save/OptionViews.h"
#include "game/save/ReadFlagTable.h"
#include "game/save/SaveFiles.h"
#include "game/screens/config/Config.h"
#include "game/screens/dialog/YesNoManager.h"
#include "game/screens/extras/AnimeMode.h"
#include "game/screens/extras/CgGallery.h"
#include "game/screens/extras/DramaMode.h"
#include "game/screens/extras/SceneReplay.h"
#include "game/screens/extras/SoundRoom.h"
#include "game/screens/flow/Flow.h"
#include "game/screens/history/History.h"
#include "game/screens/panic/PanicManager.h"
#include "game/screens/saveload/SaveLoad.h"
#include "game/screens/sysbutton/SystemButtonManager.h"
#include "game/screens/title/Title.h"
#include "graphics/image/AnimePreloadList.h"
#include "graphics/transition/Transitions.h"
#include "movie/MovieDxShow.h"
#include "platform/InstanceLock.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"
#include "script/message/TextLog.h"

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

  // Asks whether to quit (the close button, the quit action); 0 when the request is dropped because a
  // question is open already.
  int RequestQuit();
  // The title's quit item: the same question, asked without those first checks.
  int RequestQuitFromTitle();
  // Quit after this many frames (0: only when the player quits).
  void SetFrameLimit(uint64_t frames) { m_frameLimit = frames; }

  const std::string& ProductTitle() const { return m_title; }
  CGameErrorLog& ErrorLog() { return m_errorLog; }
  CFileSystem& FileSystem() { return m_files; }
  // The player's settings (the option file's record) and the read-text flags.
  GameSettings& PlayerSettings() { return m_settings; }
  ReadFlagTable& ReadFlags() { return m_readFlags; }
  // The option file with movie.ini, and the read-text flags with it: every screen that writes the
  // option file calls this (the save and load screens, the configuration screen and the flow chart when
  // they close, the return to the title, the exit). False when the option file could not be written.
  [[nodiscard]] bool WriteOptionFile();
  const GamePaths& Paths() const { return m_paths; }
  // The save files (save/), over the running game.
  CSaveFiles& SaveFiles() { return m_saveFiles; }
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
  // The yes/no question of the shell.
  CYesNoManager& Dialog() { return m_dialog; }
  // The icons over the story.
  CSystemButtonManager& SystemButtons() { return m_systemButtons; }
  CTitle& TitleScreen() { return m_titleScreen; }
  // The cross-fade of the whole frame after a load (the quick load, the load screen over the story).
  CScreenCrossFade& ScreenFade() { return m_screenFade; }
  // The ten transition tasks the story and the screens run their cross-fades on.
  CTransitions& TransitionRunner() { return m_transitions; }
  CShell& Shell() { return m_shell; }
  // The shell's sound channels (the sound family's system channels).
  ISystemSound& SystemSound() { return m_systemSound; }
  // The system channels as Shutdown found them (the channel dump at exit).
  const std::string& SystemChannelDump() const { return m_systemChannelDump; }
  // The movie player: the script's movies, and full-screen movies for the screens (PlayFullScreen).
  CMovieDxShow& Movie() { return m_movie; }
  // The panic switch (the key `panic_key` and the input action): covers the game, or uncovers it.
  void TogglePanic();
  // The backlog over the story (the input action, later the system button); nothing when empty.
  void OpenBacklog() { (void)m_history.Open(m_gameMain); }
  CHistory& History() { return m_history; }
  // The save and load screen over the story (input actions, the right-click action, SaveRun, the system
  // buttons): refused (false) while a timed choice counts down, a movie holds the scene, the scene type
  // is not 0 or the story does not run.
  bool OpenSaveLoad(CSaveLoad::Face face);
  CSaveLoad& SaveLoadScreen() { return m_saveLoad; }
  // The configuration screen (the title's item, the input action and the CONFIG system button).
  CConfig& Config() { return m_config; }
  // The configuration screen over the story, refused as the save screen is; false when refused.
  bool OpenConfigFromStory();
  // The flow chart (input action 5).
  CFlow& FlowChart() { return m_flow; }
  // The paged extras screens.
  CModeCg& CgGallery() { return m_cgGallery; }
  CModeScene& SceneReplay() { return m_sceneReplay; }
  CModeAnime& AnimeMode() { return m_animeMode; }
  // Opens a paged extras screen with `caller` (the title); false when it could not open.
  bool OpenPagedExtras(ExtrasScreen screen, CTask& caller, bool fresh);
  // The extras' drama mode and sound room (opened from the title's extras page).
  CModeDrama& DramaMode() { return m_dramaMode; }
  CModeSound& SoundRoom() { return m_soundRoom; }

 private:
  [[nodiscard]] bool StartupSequence();
  void InitialiseGameState();
  void LoadDataVersion();
  // The title with the demo first, or the story --start names.
  void StartFirstScreen();
  // The panic-mode task with the back buffer and its cover picture.
  void StartPanicMode();
  void Shutdown();
  // A key, button or wheel message through the input slots to the action dispatcher.
  intptr_t DispatchInput(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Step 7.4 of the frame loop: act on the quit question's answer once it is given. True to leave.
  bool HandleQuitAnswer();

  GamePaths m_paths;
  CMovieIni m_movieIni;
  int32_t m_dataVersion = -1;
  int32_t m_quitRequested = 0;
  // The answer to the quit question under the panic cover: 1 quit, 0 go on.
  int32_t m_quitAnswer = 0;
  // The quit question asked of the yes/no dialog (0 none).
  uint32_t m_quitQuestion = 0;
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
  GameSettings m_settings;
  CMessageOptions m_messageOptions{m_settings};
  COptionFile m_optionFile{m_variables, m_settings, m_eventCgs, m_movieIni};
  ReadFlagTable m_readFlags;
  CShell m_shell{*this};
  // Before the game-main task, which drives them, so that they outlive it.
  std::unique_ptr<CParticleEffects> m_effects;
  CMovieDxShow m_movie;
  CDirectDrawSurface m_panicCover;
  CPanicManager m_panic;
  uint32_t m_panicKey = 0;  // virtual-key code; 0 none
  CYesNoManager m_dialog;
  CSystemButtonHost m_systemButtonHost{*this};
  CSystemButtonManager m_systemButtons;
  CTitle m_titleScreen;
  // The ten transition tasks, made once and lent to the story's Update.
  CTransitions m_transitions;
  CScreenCrossFade m_screenFade;
  CTextLog m_textLog;
  CGameMain m_gameMain;
  CSystemChannels m_systemSound{m_gameMain};
  std::string m_systemChannelDump;
  CHistory m_history;
  CConfig m_config;
  CFlow m_flow;
  CModeCg m_cgGallery;
  CModeScene m_sceneReplay;
  CModeAnime m_animeMode;
  CModeDrama m_dramaMode;
  CModeSound m_soundRoom;
  // The backlog's voice replay on the sound family's system channels.
  struct HistoryVoices final : IVoiceReplay {
    explicit HistoryVoices(CGameMain& game) : game(game) {}
    void PlayVoice(int channel, std::string_view file) override;
    void StopVoices() override;
    CGameMain& game;
  } m_historyVoices{m_gameMain};
  CSaveFiles m_saveFiles{m_gameMain};
  CSaveLoad m_saveLoad;
  // The variables as variable.csv defines them, for a load to start from.
  VariableStore m_variableDefaults;
};
