// The script's settings of the three weather effects, as the game state keeps and a save file records
// them: for rain, snow and leaves in this order, on, strength (Pow), speed, angle and randomness (Rand),
// each as the script gave it (the effects clamp when they apply them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class ParticleKind { kRain = 0, kSnow = 1, kLeaf = 2 };
constexpr int kParticleKindCount = 3;

struct ParticleEffectSetting {
  int32_t on = 0;
  int32_t strength = 0;
  int32_t speed = 0;
  int32_t angle = 0;
  int32_t randomness = 0;
  bool operator==(const ParticleEffectSetting&) const = default;
};

struct ParticleEffectSettings {
  // Three groups of five little-endian int32.
  static constexpr size_t kRecordSize = kParticleKindCount * 5 * 4;

  std::array<ParticleEffectSetting, kParticleKindCount> effects{};

  // What a new game starts with: all off; rain 100/0/0/5, snow 1000/0/0/5, leaves 300/5/10/10.
  static ParticleEffectSettings GameStart();

  ParticleEffectSetting& operator[](ParticleKind kind) { return effects[static_cast<int>(kind)]; }
  const ParticleEffectSetting& operator[](ParticleKind kind) const { return effects[static_cast<int>(kind)]; }
  bool operator==(const ParticleEffectSettings&) const = default;
};

// Writes kRecordSize bytes.
void WriteParticleEffectSettings(const ParticleEffectSettings& settings, uint8_t* out);
// Reads kRecordSize bytes; false (and `out` untouched) when fewer are given. Any non-zero on flag
// reads as 1.
[[nodiscard]] bool ReadParticleEffectSettings(const uint8_t* in, size_t size, ParticleEffectSettings* out);
