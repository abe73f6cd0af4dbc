// The settings accessors that do more than read a field.
#include "game/save/GameSettings.h"

#include <algorithm>

// Converts between the settings record and the values callers work with, keeping paired fields in
// step. The opacity step is clamped to 0..10 but divided by 11, so the top step stays short of
// opaque: 10 gives 231 of 255 and 90 percent.
void GameSettings::SetWindowOpacityLevel(int level) {
  level = std::clamp(level, 0, 10);
  m_record.windowOpacity = static_cast<uint8_t>(level * 255 / 11);
  m_record.windowOpacityPercent = level * 100 / 11;
}

int GameSettings::CharacterVoiceVolume(int k) const {
  return k >= 0 && k < SettingsRecord::kCharacterVoices ? m_record.characterVoiceVolume[size_t(k)] : 0;
}

bool GameSettings::CharacterVoiceMuted(int k) const {
  return k >= 0 && k < SettingsRecord::kCharacterVoices && m_record.characterVoiceMuted[size_t(k)] != 0;
}

// The record has no field for animeSkip, so the caller passes in the variable's value.
DisplayOptions GameSettings::Display(int32_t animeSkip) const {
  DisplayOptions display;
  display.windowed = m_record.windowed;
  display.wide = m_record.wideFullScreen;
  display.windowSizeMode = m_record.windowSize;
  display.filter = m_record.filter;
  display.animeSkip = animeSkip;
  return display;
}

// display.animeSkip is not stored here; the caller has to put it back into g_anime_skip, as
// ReadMovieIni does.
void GameSettings::SetDisplay(const DisplayOptions& display) {
  m_record.windowed = display.windowed;
  m_record.wideFullScreen = display.wide;
  m_record.windowSize = display.windowSizeMode;
  m_record.filter = display.filter;
}

void GameSettings::SetLastSaved(int page, int slot) {
  m_record.lastSavedPage = page;
  m_record.lastSavedSlot = slot;
}
