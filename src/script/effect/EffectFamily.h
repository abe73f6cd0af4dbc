// The particle-effect commands (EasyRain, EasySnow, EasyLeaf and their Pow, Speed, Angle and Rand
// commands) with the effect settings a save keeps. The effects themselves are the application's
// CParticleEffects; without one (tools, tests of the script alone) the commands only keep the settings.
#pragma once

#include "graphics/particles/ParticleEffectSettings.h"
#include "script/CommandFamily.h"

class CParticleEffects;

// The save record of the settings: rain, snow, leaves, each on, strength, speed, angle, randomness
// (15 little-endian int32, 60 bytes).
template <class Stream, StateOf<ParticleEffectSettings> State>
void Fields(Stream& s, State& state) {
  for (auto& effect : state.effects) {
    s.Field(effect.on);
    s.Field(effect.strength);
    s.Field(effect.speed);
    s.Field(effect.angle);
    s.Field(effect.randomness);
  }
}

class CEffectFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kEffect;

  explicit CEffectFamily(CGameMain& game) : m_game(game) {}

  // The effects the commands drive, set once by the application before the first game (may be null).
  void SetEffects(CParticleEffects* effects) { m_effects = effects; }
  CParticleEffects* Effects() const { return m_effects; }

  int Execute(Command command, const ParsedTag& tag) override;
  // A new game: every effect stopped, the game-start settings.
  void StartGame() override;
  // Every effect stopped; the settings stay.
  void EndGame() override;
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  // The saved settings taken over; every effect that was on starts again fully developed, so it is
  // drawn in the first frame after the load, and every other one stops.
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  const ParticleEffectSettings& State() const { return m_state; }

 private:
  CGameMain& m_game;
  CParticleEffects* m_effects = nullptr;
  ParticleEffectSettings m_state = ParticleEffectSettings::GameStart();
};
