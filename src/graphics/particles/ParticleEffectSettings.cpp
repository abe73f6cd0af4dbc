// The effect settings' game-start values and their little-endian record.
#include "graphics/particles/ParticleEffectSettings.h"

namespace {

// Turns the settings into a fixed 60-byte record and back, five integers for each effect. PutInt
// and GetInt work by shifts on unsigned values, so the byte order does not depend on the host,
// negative numbers included.
void PutInt(uint8_t* out, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
  out[3] = uint8_t(v >> 24);
}

int32_t GetInt(const uint8_t* in) {
  // Each byte is widened before its shift, as a shift by 24 in plain int could run into the sign
  // bit.
  return static_cast<int32_t>(uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) |
                              (uint32_t(in[3]) << 24));
}

}  // namespace

ParticleEffectSettings ParticleEffectSettings::GameStart() {
  ParticleEffectSettings s;
  s[ParticleKind::kRain] = {0, 100, 0, 0, 5};
  s[ParticleKind::kSnow] = {0, 1000, 0, 0, 5};
  s[ParticleKind::kLeaf] = {0, 300, 5, 10, 10};
  return s;
}

void WriteParticleEffectSettings(const ParticleEffectSettings& settings, uint8_t* out) {
  for (const ParticleEffectSetting& e : settings.effects) {
    PutInt(out, e.on);
    PutInt(out + 4, e.strength);
    PutInt(out + 8, e.speed);
    PutInt(out + 12, e.angle);
    PutInt(out + 16, e.randomness);
    out += 20;
  }
}

bool ReadParticleEffectSettings(const uint8_t* in, size_t size, ParticleEffectSettings* out) {
  if (!in || !out || size < ParticleEffectSettings::kRecordSize) return false;
  for (ParticleEffectSetting& e : out->effects) {
    // The flag becomes 0 or 1, the same two values Switch stores, so that operator== does not tell
    // two "on" settings apart.
    e.on = GetInt(in) != 0 ? 1 : 0;
    e.strength = GetInt(in + 4);
    e.speed = GetInt(in + 8);
    e.angle = GetInt(in + 12);
    e.randomness = GetInt(in + 16);
    in += 20;
  }
  return true;
}
