// What the full-screen shell screens (save/load, configuration, flow chart, the extras) share: who opened
// them (the story or the title), the dimmed backdrop, the 500 ms cross-fades in and out, the story's
// overlays held while they are open, the hover rule of their items and the return to the title asked
// while they are open.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "app/Mouse.h"
#include "core/Task.h"
#include "game/DefinitionFile.h"
#include "graphics/DirectDrawSurface.h"
#include "script/transition/TransitionFamily.h"

class CGameMain;
class CShellScreen;
class CMovieDxShow;
class CTransitions;
class CYesNoManager;
class GameSettings;
class ISystemSound;

// What the screens need of the game around them; CGameApp gives it, tests give a small fake.
class IScreenHost {
 public:
  virtual ~IScreenHost() = default;
  // The frame the screens draw on (null in a test without one: nothing is drawn).
  virtual CDirectDrawSurface* BackBuffer() = 0;
  // The runner of the cross-fades; without one the screen changes at once.
  virtual CTransitions* Transitions() = 0;
  // The story's task (also when it is not running).
  virtual CGameMain& Game() = 0;
  virtual CYesNoManager& Dialog() = 0;
  virtual GameSettings& Settings() = 0;
  virtual ISystemSound& SystemSound() = 0;
  // The title again with its menu (a screen opened from the title goes back to it).
  virtual void OpenTitleMenu() = 0;
  // The return-to-title question of the story (the input action, a screen's item) was answered yes.
  virtual bool TitleQuestionAnsweredYes() = 0;
  // The quit question (a screen's quit item).
  virtual void RequestQuit() = 0;
  // The option file with movie.ini and the read-text flags; false when it could not be written.
  virtual bool WriteOptions() = 0;
  // The story's weather effects stop moving while a screen covers them.
  virtual void PauseEffects(bool paused) = 0;
  // The story's message windows and system buttons stop drawing while a screen covers them (held), and
  // run again when it ends.
  virtual void HoldStoryOverlays(bool held) = 0;
  // The pointer in logical coordinates.
  virtual MousePoint Pointer() { return GetMousePosition(); }
  // The frame as it is now (or `from`) cross-faded over `ms` to the next one drawn (the story after a
  // load), the story waiting meanwhile; nothing without a frame.
  virtual void CrossFadeToNextFrame(uint32_t /*ms*/, CDirectDrawSurface* /*from*/) {}
  // A screen took the story over (open) or gave it back: the story's questions (the return to the title)
  // may be asked while it is open.
  virtual void NoteStoryScreen(bool /*open*/) {}
  // The story's return-to-title question (a screen's item); its answer is read as the input action's.
  virtual void AskReturnToTitle(int /*question*/) {}
  // The game's variables (the configuration's "g_anime_skip").
  virtual int32_t Variable(std::string_view /*name*/) { return 0; }
  virtual void SetVariable(std::string_view /*name*/, int32_t /*value*/) {}
  // The display switched to full screen (wide or not) or to a window of sizeMode with the filter flag;
  // true when the program runs in a window afterwards.
  [[nodiscard]] virtual bool SwitchDisplay(bool fullScreen, int /*wide*/, int /*sizeMode*/, int /*filter*/) {
    return !fullScreen;
  }
  // The settings record changed (the configuration screen): its volumes reach every sound channel, the
  // script's and the system's, and its text colour, tint and opacity the message windows.
  virtual void ApplyPlayerSettings() {}
  // A replay from a screen: LaunchStory with the script (and a save over it), then the scene type; false
  // when the script could not be loaded (the story does not start).
  virtual bool StartStory(std::string_view /*script*/, std::string_view /*saveName*/, int /*sceneType*/) {
    return false;
  }
  // The movie player the screens play full-screen movies on; null without one.
  virtual CMovieDxShow* MoviePlayer() { return nullptr; }
};

// Loads a shell picture (the screens' pages, sheets and backdrops); a missing one leaves `surface` empty
// and names the file in the game error log. False then.
bool LoadShellPicture(const char* name, CDirectDrawSurface& surface);

// "bg_a.BMP" blended over `picture` at the window opacity (percent, held to 0..100), "bg_b.BMP" over that
// with its alpha. A missing picture is left out.
void DrawShellBackdrop(CDirectDrawSurface& picture, int opacityPercent);

class CShellScreen : public CTask {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr uint32_t kFadeMs = 500;
  static constexpr const char* kTitleBackdrop = "title_bg.BMP";

  ~CShellScreen() override;

  void SetHost(IScreenHost* host) { m_host = host; }
  // Opened by the story (its game-main task is the caller) rather than the title.
  bool FromStory() const { return m_fromStory; }

  // The state of an item by the hover rule: 0 idle, 1 under the mouse, 2 under the mouse and pressed.
  static int HoverState(bool hovered, bool pressed) { return hovered ? (pressed ? 2 : 1) : 0; }
  // The last item of first..last whose rectangle holds `point` (HitTest), 0 when none; items with
  // `shown` false are passed over.
  // The story lets a screen open over it: its task runs, sceneType is 0, no timed choice counts down and
  // no movie plays as the scene.
  static bool StoryAcceptsScreen(CGameMain& game);
  static int ItemAt(MousePoint point, const ItemRecord* items, int first, int last,
                    const std::function<bool(int)>& shown = {});

 protected:
  CShellScreen(const char* name, const char* description);

  // The start of every Open: refused (false) while the screen runs or without a host. With the story as
  // caller the game-main task hands the screen over (it stops and starts again when the screen ends);
  // with the title, `onEnd` runs when the screen ends. The screen starts at `priority`.
  bool BeginOpen(CTask& caller, std::function<void()> onEnd, uint32_t priority);
  // The backdrop: the game screen as it was shown (from the story) or "title_bg.BMP", then the shell
  // backdrop at the opacity of the settings record.
  void BuildBackdrop(CDirectDrawSurface& backdrop);
  // A surface of the screen's size in the back buffer's format.
  void MakeScreenSurface(CDirectDrawSurface& surface) const;

  // The first frame: the story's message windows and system buttons are held (they come back when the
  // screen ends) and the screen cross-fades from what was shown to `frame`. The task is suspended during
  // the fade; `onShown` runs when it has ended (at once when no fade could start).
  void FadeIn(CDirectDrawSurface& frame, std::function<void()> onShown);
  // From the screen's last frame back to the game screen as it was when the screen opened; `onDone` runs
  // after it (at once when not opened from the story or no fade could start).
  void FadeBackToGame(std::function<void()> onDone);
  // A cross-fade from the back buffer to `frame` (a page switch); false when none could start.
  bool CrossFadeTo(CDirectDrawSurface& frame, std::function<void()> onDone);

  // A return to the title asked while the screen is open (the input action, an item): when the story's
  // question has been answered, true after the game went back to the title on "yes" (the screen has
  // then ended). Call once a frame from the update.
  bool HandleReturnToTitle();
  // What the screen holds while it is open (its pictures, its requests), let go of when it ends without
  // its own close-down (a return to the title carried out from it).
  virtual void ReleaseScreen() {}
  // Ends the screen: the held overlays come back, the effects move again, the caller's end callback runs
  // (the story starts again) and, with reopenTitle, the title opens its menu.
  void EndScreen(bool reopenTitle);

  bool DialogOpen();
  MousePoint Pointer() { return m_host ? m_host->Pointer() : GetMousePosition(); }
  // The settings record's window opacity in percent, held to 0..100.
  int OpacityPercent();

  IScreenHost* m_host = nullptr;
  bool m_fromStory = false;
  // The game screen as it was when the screen opened (from the story).
  CDirectDrawSurface m_gameScreen;

 private:
  bool RunFade(CDirectDrawSurface& from, CDirectDrawSurface& to, std::function<void()> onDone);

  bool m_overlaysHeld = false;
  CDirectDrawSurface m_fadeFrom;
  CDirectDrawSurface m_fadeScreen;
  CTransitionScreen m_presenter;
};
