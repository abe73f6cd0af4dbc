// The transition family: Update shows the scene the image commands have built since the last one, through
// one of the transition tasks, while the game-main task waits for it to end.
//
// The pictures: the old screen is a full-screen surface of this family, the new screen is the image
// objects' cached composition, and the one full-screen work surface that Blind, Water and NoiseC need is
// the runner's. A save keeps nothing of a transition: the game is never saved while one runs, since the
// game-main task is out of the task list until it ends.
#pragma once

#include <optional>
#include <string_view>

#include "graphics/DirectDrawSurface.h"
#include "graphics/transition/Transitions.h"
#include "script/CommandFamily.h"

class CGameMain;

class CTransitionFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kTransition;

  explicit CTransitionFamily(CGameMain& game) : m_game(game) {}

  // The application's transition runner and the back buffer the transitions draw into. Without either,
  // Update shows the new screen at once, as while skipping.
  void SetRunner(CTransitions* runner, CDirectDrawSurface* backBuffer) {
    m_runner = runner;
    m_backBuffer = backBuffer;
  }

  int Execute(Command command, const ParsedTag& tag) override;
  // A transition still running when the game ends is finished without starting the game-main task again.
  void EndGame() override;

  // The screen as it was before the last Update (the back buffer's format).
  CDirectDrawSurface& OldScreen() { return m_oldScreen; }

 private:
  int Update(const ParsedTag& tag);
  // The old screen as a copy of `screen` (made in its size and format first); false when it cannot be.
  bool KeepOldScreen(CDirectDrawSurface& screen);
  // A picture the transition names that is missing or damaged, reported at the tag.
  void ReportPicture(std::string_view fileName);

  CGameMain& m_game;
  CTransitions* m_runner = nullptr;
  CDirectDrawSurface* m_backBuffer = nullptr;
  CDirectDrawSurface m_oldScreen;
  // The task of the transition started last, until it ends.
  CUpdateTransition* m_running = nullptr;
};
