// Fixtures for a shell screen on its own (the tests and the benchmarks): a quiet system sound, a fake
// screen host that records what the screen asked of the game, and a definition file's bytes scrambled as
// in the system archive. Free of GoogleTest, so that bench/ can use it too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/screens/ShellScreen.h"
#include "game/screens/dialog/YesNoManager.h"
#include "graphics/transition/Transitions.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"

namespace screentest {

// Text as a ".lib" member: scrambled with the setting key.
inline std::vector<uint8_t> Scrambled(std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  ScrambleBuffer(bytes.data(), bytes.size(), LibKeySetting());
  return bytes;
}

// System channels where nothing is heard: every file plays, none is ever playing.
struct QuietSound final : ISystemSound {
  bool Play(int, std::string_view) override { return true; }
  bool PlayOnce(int, std::string_view) override { return true; }
  bool IsPlaying(int) override { return false; }
  void FadeOut(int, uint32_t) override {}
  void Stop(int) override {}
  void ApplyVolumes() override {}
};

// The game around a screen: the story's task is the test's, the frame (create it before use) and the
// transition runner are the host's (set backBuffer or transitions to null for a host without them), the
// pointer is where the test puts it; the title menus, quits and option files asked for are kept.
class FakeScreenHost : public IScreenHost {
 public:
  explicit FakeScreenHost(CGameMain& game) : game(game) {}
  CDirectDrawSurface* BackBuffer() override { return backBuffer; }
  CTransitions* Transitions() override { return transitions; }
  CGameMain& Game() override { return game; }
  CYesNoManager& Dialog() override { return dialog; }
  GameSettings& Settings() override { return settings; }
  ISystemSound& SystemSound() override { return sound; }
  void OpenTitleMenu() override { ++titleMenus; }
  bool TitleQuestionAnsweredYes() override { return answerYes; }
  void RequestQuit() override { ++quits; }
  bool WriteOptions() override {
    written.push_back(settings.Record());
    return true;
  }
  void PauseEffects(bool) override {}
  void HoldStoryOverlays(bool) override {}
  MousePoint Pointer() override { return pointer; }

  CGameMain& game;
  CDirectDrawSurface frame;
  CTransitions runner;
  CDirectDrawSurface* backBuffer = &frame;
  CTransitions* transitions = &runner;
  CYesNoManager dialog;
  GameSettings settings;
  QuietSound sound;
  MousePoint pointer{-1, -1};
  bool answerYes = false;
  int titleMenus = 0, quits = 0;
  std::vector<SettingsRecord> written;  // the settings record at each option file written
};

}  // namespace screentest
