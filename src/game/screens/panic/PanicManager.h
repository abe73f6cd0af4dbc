// CPanicManager: the panic mode. While it is on, a cover picture hides the whole frame, the sound is
// muted, the weather effects stand still, the title bar shows a neutral title, and no input but the panic
// switch and quit reaches the game beneath.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"

class CParticleEffects;

class CPanicManager : public CTask {
 public:
  // Last but one in every frame, just before the presentation: nothing the game draws shows through.
  static constexpr uint32_t kPriority = TaskPriority::kPanic;
  // The game's cover, looked up in the picture archives.
  static constexpr const char* kCoverFile = "panic.bmp";
  // Where there is no cover picture: the plain grey of a desktop.
  static constexpr int kGrey = 192;

  // Told when the mode goes on (true) and off (false). The sound channels and the movie's sound mute
  // through it; each player registers its own hook when it is made.
  using MuteHook = std::function<void(bool muted)>;

  CPanicManager();

  // Links the task (once, at start-up) with the frame it covers and the cover picture; the mode is off.
  void Start(CDirectDrawSurface* frame, CDirectDrawSurface* cover);
  // Makes `cover` a picture of the frame's size and format: "panic.bmp" from the picture archives (or
  // the data folder) at its top left, grey where it does not reach or when the game has none (the
  // loader reports a damaged one). True when the game's picture was used.
  [[nodiscard]] static bool MakeCover(CDirectDrawSurface& cover, const CDirectDrawSurface& frame);

  bool IsActive() const { return m_active; }
  // Covers (true) or uncovers (false). Uncovering puts back the last frame drawn under the cover, so
  // a screen that is not redrawn every frame shows again as it was.
  void SetActive(bool active);
  void Toggle() { SetActive(!m_active); }

  // The window whose title is neutral while covered (may be null).
  void SetWindow(platform::Window* window) { m_window = window; }
  // The effects, which stand still while covered (may be null).
  void SetEffects(CParticleEffects* effects) { m_effects = effects; }
  void AddMuteHook(MuteHook hook) { m_muteHooks.push_back(std::move(hook)); }

  // The title bar while covered: that of an empty text editor.
  static std::string CoverTitle();

  // While covered, keys, buttons, the wheel and mouse moves stop here: the tasks beneath never see them.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  // The draw pass: what the game drew kept, then the whole frame covered; the title kept neutral.
  void Draw();
  void KeepTitleNeutral();

  CDirectDrawSurface* m_frame = nullptr;
  CDirectDrawSurface* m_cover = nullptr;
  bool m_active = false;
  // The last frame drawn under the cover.
  CDirectDrawSurface m_under;
  bool m_underKept = false;
  platform::Window* m_window = nullptr;
  std::string m_title;  // the title to put back
  CParticleEffects* m_effects = nullptr;
  bool m_effectsWerePaused = false;
  std::vector<MuteHook> m_muteHooks;
};
