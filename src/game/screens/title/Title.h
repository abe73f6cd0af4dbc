// CTitle: the title screen. At start-up it runs the demo first; then it shows the title picture and its
// menu (start, review, load, the extras page, configuration, quit), chosen by mouse or arrow keys, with
// the title music on system channel 1 and the demo again after three minutes without input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "game/DefinitionFile.h"
#include "graphics/DirectDrawSurface.h"
#include "script/transition/TransitionFamily.h"

class CTransitions;
class ISystemSound;

// What the title asks of the game.
class ITitleHost {
 public:
  virtual ~ITitleHost() = default;
  // LaunchStory with the script (and a save to load over it), then the scene type; false when the script
  // could not be loaded.
  virtual bool StartStory(std::string_view script, std::string_view saveName, int sceneType) = 0;
  virtual void SetVariable(std::string_view name, int32_t value) = 0;
  // The quit question, asked as the title asks it.
  virtual void RequestQuit() = 0;
  virtual bool DialogOpen() = 0;
  virtual ISystemSound& SystemSound() = 0;
  // The screens the menu opens with the title as their caller: the save/load screen in its load face,
  // the configuration screen, an extras screen (items 7 to 11). False while the screen does not exist;
  // its item then does nothing.
  virtual bool OpenLoadScreen(CTask& /*title*/) { return false; }
  virtual bool OpenConfig(CTask& /*title*/) { return false; }
  virtual bool OpenExtras(int /*item*/, CTask& /*title*/) { return false; }
  // The save a confirmed load from the title chose; empty when the load was cancelled.
  virtual std::string TakeLoadRequest() { return {}; }
};

class CTitle : public CTask {
 public:
  static constexpr const char* kDefinitionFile = "system4.lib";
  static constexpr const char* kPictureFile = "title_trial.BMP";
  static constexpr const char* kPartsFile = "title_parts.bmp";
  static constexpr const char* kMusicFile = "title.ogg";
  static constexpr const char* kDemoScript = "demo.txt";
  static constexpr int kMusicChannel = 1;
  static constexpr int kItemLimit = 13;  // items 1 to 12
  static constexpr uint32_t kPageFadeMs = 500;
  static constexpr uint32_t kStoryFadeMs = 1000;
  static constexpr uint32_t kIdleMs = 180000;
  static constexpr uint32_t kIdleFadeMs = 2000;
  static constexpr int kSceneStory = 0;
  static constexpr int kSceneDemo = 6;

  // The states.
  static constexpr int kDemo = 4;
  static constexpr int kShowMenu = 7;
  static constexpr int kStartMusic = 8;
  static constexpr int kMenu = 9;
  static constexpr int kStartStory = 10;
  static constexpr int kStartReview = 11;
  static constexpr int kLoadScreen = 12;
  static constexpr int kLoaded = 13;

  // The items of system4.lib.
  static constexpr int kItemStart = 1;
  static constexpr int kItemReview = 2;
  static constexpr int kItemLoad = 3;
  static constexpr int kItemExtras = 4;
  static constexpr int kItemConfig = 5;
  static constexpr int kItemQuit = 6;
  static constexpr int kItemCgGallery = 7;
  static constexpr int kItemSceneReplay = 8;
  static constexpr int kItemAnimeMode = 9;
  static constexpr int kItemSoundRoom = 10;
  static constexpr int kItemDrama = 11;
  static constexpr int kItemBack = 12;

  CTitle();
  ~CTitle() override;

  void SetHost(ITitleHost* host) { m_host = host; }
  // The back buffer it draws on and the transitions its cross-fades run on.
  void SetTarget(CDirectDrawSurface* target) { m_target = target; }
  void SetTransitions(CTransitions* transitions) { m_transitions = transitions; }

  // Starts the title: with the menu cross-faded in over 500 ms, or (at start-up) with the demo first.
  void Open(bool showMenu);

  int State() const { return m_state; }
  int Page() const { return m_page; }
  int Hovered() const { return m_hovered; }
  const ItemRecord& Item(int n) const { return m_items[n]; }

  // Hover, keys and clicks of the menu; every key and mouse message counts as input for the idle timer.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t Draw();
  void StartDemo();
  void Menu(uint32_t now);
  void Choose(int item);
  void StartStory(const char* script, std::string_view saveName);
  void FadeChannels(uint32_t ms);
  void MoveHover(int step);
  bool MenuTakesInput() const;
  int FirstItem() const { return m_page == 0 ? 1 : 7; }
  // The title picture and the current page's items (the hovered one lit) onto `target`.
  void ComposeFrame(CDirectDrawSurface& target, bool withHover);
  // From what the screen shows to the title picture and its menu; the title waits for it.
  void CrossFade(uint32_t ms);
  bool PrepareSurfaces();

  ITitleHost* m_host = nullptr;
  CDirectDrawSurface* m_target = nullptr;
  CTransitions* m_transitions = nullptr;
  int m_state = kDemo;
  int m_page = 0;
  int m_hovered = 0;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_mouseMoved = false;
  uint32_t m_lastInput = 0;
  ItemRecord m_items[kItemLimit] = {};
  CDirectDrawSurface m_picture;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_newFrame;
  CDirectDrawSurface m_oldFrame;
  // What the cross-fades draw into; the presenter shows it on the back buffer.
  CDirectDrawSurface m_screen;
  CTransitionScreen m_presenter;
};
