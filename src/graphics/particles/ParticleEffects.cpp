// The effect commands' operations on the three effects.
#include "graphics/particles/ParticleEffects.h"

// Keeps the stored settings and the running effects in step. The setters write the raw value to
// m_settings and pass it to the effect, and Switch sets an effect up from those stored values, so
// a value given while an effect is off counts at its next start. Restore replays the settings
// through Switch. The target is only pointed to, not owned.
CParticleEffects::CParticleEffects(CDirectDrawSurface* target) : m_target(target) {}

CEasyEffect& CParticleEffects::Effect(ParticleKind kind) {
  switch (kind) {
    case ParticleKind::kRain:
      return m_rain;
    case ParticleKind::kSnow:
      return m_snow;
    default:
      return m_leaf;
  }
}

void CParticleEffects::Switch(ParticleKind kind, bool on, bool now) {
  ParticleEffectSetting& s = m_settings[kind];
  s.on = on ? 1 : 0;
  if (!on) {
    Effect(kind).Stop();
    return;
  }
  switch (kind) {
    case ParticleKind::kRain:
      m_rain.Setup(s.strength, s.angle, s.speed, s.randomness, CEasyRain::kDefaultLineFactor);
      m_rain.Start(m_target, kPriority, now);
      break;
    case ParticleKind::kSnow:
      m_snow.LoadImages();
      m_snow.Setup(s.strength, s.angle, double(s.speed), s.randomness, kSizePercent, kSnowZoomPercent, 0.0);
      m_snow.Start(m_target, kPriority, now);
      break;
    case ParticleKind::kLeaf:
      m_leaf.Setup(s.strength, s.angle, double(s.speed), s.randomness, kSizePercent, kLeafZoomPercent, 0.0, kLeafSpin);
      // Sheets and layouts before the start, so that leaves spawned by "Now" animate from the first frame.
      m_leaf.LoadImages();
      // Spawn looks up the layout by image number, so entry i must describe sheet i.
      for (int i = 0; i < CEasyLeaf::kImageCount; ++i) m_leaf.SetLayout(i, kLeafSheets[i]);
      m_leaf.Start(m_target, kPriority, now);
      break;
  }
  // SetPaused passes the flag on only at the moment it is called, so an effect started during a
  // pause takes it here.
  Effect(kind).SetPaused(m_paused);
}

void CParticleEffects::SetStrength(ParticleKind kind, int value) {
  m_settings[kind].strength = value;
  Effect(kind).SetCount(value);
}

void CParticleEffects::SetSpeed(ParticleKind kind, int value) {
  m_settings[kind].speed = value;
  // Rain takes whole numbers and the other two doubles, so the call goes to the concrete class.
  switch (kind) {
    case ParticleKind::kRain:
      m_rain.SetSpeed(value);
      break;
    case ParticleKind::kSnow:
      m_snow.SetSpeed(double(value));
      break;
    case ParticleKind::kLeaf:
      m_leaf.SetSpeed(double(value));
      break;
  }
}

void CParticleEffects::SetAngle(ParticleKind kind, int value) {
  m_settings[kind].angle = value;
  Effect(kind).SetAngle(value);
}

void CParticleEffects::SetRandomness(ParticleKind kind, int value) {
  m_settings[kind].randomness = value;
  Effect(kind).SetRand(value);
}

void CParticleEffects::ResetForNewGame() {
  StopAll();
  m_settings = ParticleEffectSettings::GameStart();
}

void CParticleEffects::Restore(const ParticleEffectSettings& settings) {
  m_settings = settings;
  for (int k = 0; k < kParticleKindCount; ++k) {
    const auto kind = static_cast<ParticleKind>(k);
    // Runs for effects that are off as well, to stop any left over from the game before the load.
    Switch(kind, m_settings[kind].on != 0, true);
  }
}

void CParticleEffects::StopAll() {
  // The on flags stay as they were, so Settings() can still report an effect as on after this.
  for (int k = 0; k < kParticleKindCount; ++k) Effect(static_cast<ParticleKind>(k)).Stop();
}

void CParticleEffects::SetPaused(bool paused) {
  m_paused = paused;
  for (int k = 0; k < kParticleKindCount; ++k) Effect(static_cast<ParticleKind>(k)).SetPaused(paused);
}
