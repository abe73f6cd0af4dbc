// The transition family: Update shows the scene the image commands have built since the last one, through
// one of the transition tasks, while the game-main task waits for it to end.
//
// The pictures: the old screen is a full-screen surface of this family, the new screen is the image
// objects' cached composition, and the one full-screen work surface that Blind, Water and NoiseC need is
// the runner's. The transitions draw into a screen of the logical size (the back buffer may be wider, for
// the wide full screen), which the family's presenting task copies onto the back buffer each frame. A save
// keeps nothing of a transition: the game is never saved while one runs, since the game-main task is out
// of the task list until it ends.
#pragma once

#include <optional>
#include <string_view>

#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/transition/Transitions.h"
#include "script/CommandFamily.h"

class CGameMain;

// Puts the frames of the running transition onto the back buffer (pass 1) and ends itself with it.
class CTransitionScreen : public CTask {
 public:
  CTransitionScreen();
  void Show(CTransitions* runner, CDirectDrawSurface* screen, CDirectDrawSurface* backBuffer);

 private:
  uint32_t Draw();

  CTransitions* m_runner = nullptr;
  CDirectDrawSurface* m_screen = nullptr;
  CDirectDrawSurface* m_backBuffer = nullptr;
};

class CTransitionFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kTransition;
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  explicit CTransitionFamily(CGameMain& game) : m_game(game) {}
  ~CTransitionFamily() override;

  // The application's transition runner and the back buffer the screen is shown in. Without either,
  // Update shows the new screen at once, as while skipping.
  void SetRunner(CTransitions* runner, CDirectDrawSurface* backBuffer) {
    m_runner = runner;
    m_backBuffer = backBuffer;
  }

  int Execute(Command command, const ParsedTag& tag) override;
  // A transition still running when the game ends is finished without starting the game-main task again.
  void EndGame() override;

  // While a transition runs, the scene's overlays (eyes, zoom windows) wait for the new screen.
  bool IsRunning() const { return m_running && m_running->IsActive(); }
  // A story's first screen (the objects as composed now) cross-faded in over `ms` from what the back
  // buffer shows, the game-main task waiting as for Update. False when no fade could start: the new
  // screen then shows in the next frame.
  bool FadeInFromScreen(uint32_t ms);
  // The screen as it was before the last Update (the back buffer's format).
  CDirectDrawSurface& OldScreen() { return m_oldScreen; }
  // What the transitions draw into.
  CDirectDrawSurface& Screen() { return m_screen; }

 private:
  int Update(const ParsedTag& tag);
  // Old screen and transition screen in the composition's size and format, the old one a copy of it;
  // false when they cannot be made.
  bool PrepareScreens(CDirectDrawSurface& composition);
  // A picture the transition names that is missing or damaged, reported at the tag.
  void ReportPicture(std::string_view fileName);

  CGameMain& m_game;
  CTransitions* m_runner = nullptr;
  CDirectDrawSurface* m_backBuffer = nullptr;
  CDirectDrawSurface m_oldScreen;
  CDirectDrawSurface m_screen;
  CTransitionScreen m_presenter;
  // The task of the transition started last, until it ends.
  CUpdateTransition* m_running = nullptr;
};
