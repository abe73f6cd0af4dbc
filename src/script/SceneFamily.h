// The scene and system commands: SceneSet, TitleReturn, SystemIcon, DemoRun, DemoEnd, RkoScope, Face,
// SaveRun, WebJump, SystemR and SystemUseCut, with the state of the story's scene they keep.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/CommandFamily.h"

// Where DemoEnd returns to (DemoRun keeps it).
struct DemoReturn {
  int32_t active = 0;
  int32_t kind = 0;
  int32_t sceneTypeBefore = 0;
  char file[260] = {};
  char label[260] = {};
};

struct SceneState {
  char sceneTitle[64] = {};  // the last SceneSet
  DemoReturn demoReturn;
  int32_t systemIconsOn = 0;
  int32_t saveRequested = 0;  // the save screen was opened by SaveRun
  int32_t rightClickOff = 0;
  int32_t shortcutsOff = 0;
  char faceFile[260] = {};  // Face; empty when no face is shown
};

template <class Stream, StateOf<SceneState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.sceneTitle);
  s.Field(state.demoReturn.active);
  s.Field(state.demoReturn.kind);
  s.Field(state.demoReturn.sceneTypeBefore);
  s.Field(state.demoReturn.file);
  s.Field(state.demoReturn.label);
  s.Field(state.systemIconsOn);
  s.Field(state.saveRequested);
  s.Field(state.rightClickOff);
  s.Field(state.shortcutsOff);
  s.Field(state.faceFile);
}

class CSceneFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kScene;
  // WebJump opens at most one address in this time: a loop cannot start the browser over and over.
  static constexpr uint32_t kWebJumpInterval = 2000;

  explicit CSceneFamily(CGameMain& game) : m_game(game) {}
  int Execute(Command command, const ParsedTag& tag) override;
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  const SceneState& State() const { return m_state; }
  // The save screen SaveRun opened has closed.
  void ClearSaveRequest() { m_state.saveRequested = 0; }
  // The system buttons shown or hidden (SystemIcon, WinOn, WinOff).
  void SetSystemIcons(bool on);
  // The end of a demo (DemoEnd, or the player's action): back to where DemoRun was, in its scene type.
  void DemoEnd();

 private:
  int WebJump(std::string_view address);

  CGameMain& m_game;
  SceneState m_state;
  bool m_webJumped = false;
  uint32_t m_lastWebJump = 0;
};
