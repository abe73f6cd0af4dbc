// CParticleEffects: the three weather effects and the script's settings of them, with one operation
// per effect command, so that the script's command family only parses arguments and calls these.
// The application makes one at start-up and gives it the back buffer as the target.
#pragma once

#include <cstdint>

#include "core/Task.h"
#include "graphics/particles/EasyLeaf.h"
#include "graphics/particles/EasyRain.h"
#include "graphics/particles/EasySnow.h"
#include "graphics/particles/ParticleEffectSettings.h"

class CDirectDrawSurface;

class CParticleEffects {
 public:
  // Over the scene and the message windows, with the system buttons.
  static constexpr uint32_t kPriority = TaskPriority::kSystemButtons;
  // The fixed arguments of an "ON".
  static constexpr int kSizePercent = 50;
  static constexpr int kSnowZoomPercent = 20;
  static constexpr int kLeafZoomPercent = 80;
  static constexpr double kLeafSpin = 0.2;
  // The layouts of the three leaf sheets.
  static constexpr LeafLayout kLeafSheets[CEasyLeaf::kImageCount] = {{80, 64, 6, 4}, {80, 80, 8, 5}, {112, 48, 8, 6}};

  explicit CParticleEffects(CDirectDrawSurface* target = nullptr);

  void SetTarget(CDirectDrawSurface* target) { m_target = target; }
  CDirectDrawSurface* Target() const { return m_target; }

  // <EasyRain ON[, Now]> and <EasyRain OFF> (and the same for snow and leaves): ON sets the effect up
  // from the stored settings, loads its pictures (snow and leaves) and starts it, fully developed with
  // `now`; OFF stops it. Either way the stored on flag follows.
  void Switch(ParticleKind kind, bool on, bool now);
  // <EasyRainPow n>, <EasyRainSpeed n>, <EasyRainAngle n>, <EasyRainRand n> and their snow and leaf
  // forms: store the value and hand it to the effect at once, whether it runs or not.
  void SetStrength(ParticleKind kind, int value);
  void SetSpeed(ParticleKind kind, int value);
  void SetAngle(ParticleKind kind, int value);
  void SetRandomness(ParticleKind kind, int value);

  // The settings the game state saves.
  const ParticleEffectSettings& Settings() const { return m_settings; }
  // A new game: every effect stopped, the game-start settings.
  void ResetForNewGame();
  // A loaded game: the settings taken over; every effect that was on restarts fully developed (drawn in
  // the next draw pass), every other one stops.
  void Restore(const ParticleEffectSettings& settings);
  // The end of a game: every effect stopped (the settings stay).
  void StopAll();

  // Pauses every effect (not moved, not drawn) while a shell screen is open over the story.
  void SetPaused(bool paused);
  bool IsPaused() const { return m_paused; }

  CEasyEffect& Effect(ParticleKind kind);
  CEasyRain& Rain() { return m_rain; }
  CEasySnow& Snow() { return m_snow; }
  CEasyLeaf& Leaf() { return m_leaf; }

 private:
  CDirectDrawSurface* m_target;
  bool m_paused = false;
  ParticleEffectSettings m_settings = ParticleEffectSettings::GameStart();
  CEasyRain m_rain;
  CEasySnow m_snow;
  CEasyLeaf m_leaf;
};
