// The settings record's defaults, its bytes and its ranges.
#include "game/save/SettingsRecord.h"

// Resets, stores, reads and repairs the player's settings record. Writing and reading share the
// one field list in Fields, so their byte order agrees. Reading checks only that enough bytes are
// there, so BringSettingsIntoRange is the separate step that replaces values out of range.
void ResetSettings(SettingsRecord& record) {
  record = SettingsRecord{};
}

void WriteSettingsRecord(StateWriter& out, const SettingsRecord& record) {
  Fields(out, record);
}

bool ReadSettingsRecord(StateReader& in, SettingsRecord& record) {
  // Tested before any field is read, so a short stream leaves the record unchanged.
  if (in.Remaining() < SettingsRecord::kBytes) return false;
  Fields(in, record);
  return in.Ok();
}

std::vector<std::string> BringSettingsIntoRange(SettingsRecord& record) {
  const SettingsRecord defaults;
  std::vector<std::string> fixed;
  // Both bounds are allowed. A bad value falls back to the default, not to the nearest bound: a
  // text speed of 10 becomes 6, not 9.
  auto check = [&](int32_t& value, int32_t fallback, int32_t min, int32_t max, const char* name) {
    if (value >= min && value <= max) return;
    value = fallback;
    fixed.push_back(name);
  };
  // The category volumes count 11 levels (11 is full volume); the master volume 9.
  constexpr int32_t kMaxLevel = 11;
  check(record.rightClickAction, defaults.rightClickAction, 0, 2, "right-click action");
  check(record.windowSize, defaults.windowSize, 0, 2, "window size");
  check(record.textSpeed, defaults.textSpeed, 0, 9, "text speed");
  check(record.autoStep, defaults.autoStep, 0, 9, "auto step");
  check(record.autoStepVoiced, defaults.autoStepVoiced, 0, 9, "auto step with voice");
  check(record.masterVolume, defaults.masterVolume, 0, 9, "master volume");
  check(record.musicVolume, defaults.musicVolume, 0, kMaxLevel, "music volume");
  check(record.voiceVolume, defaults.voiceVolume, 0, kMaxLevel, "voice volume");
  check(record.effectVolume, defaults.effectVolume, 0, kMaxLevel, "effect volume");
  // However many voices are repaired, the list gets one entry for them all.
  bool voices = false;
  for (size_t i = 0; i < record.characterVoiceVolume.size(); ++i) {
    int32_t& v = record.characterVoiceVolume[i];
    if (v < 0 || v > kMaxLevel) {
      v = defaults.characterVoiceVolume[i];
      voices = true;
    }
  }
  if (voices) fixed.push_back("character voice volume");
  check(record.lastSavedPage, defaults.lastSavedPage, 0, 9, "page of the last save");
  check(record.lastSavedSlot, defaults.lastSavedSlot, -1, 9, "slot of the last save");
  check(record.windowOpacityPercent, defaults.windowOpacityPercent, 0, 100, "window opacity");
  return fixed;
}
