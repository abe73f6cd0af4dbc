// The player's settings as the rest of the program reads them: one object the application owns, named
// accessors over the settings record the option file stores.
#pragma once

#include <array>
#include <cstdint>

#include "game/MovieIni.h"
#include "game/save/SettingsRecord.h"

class GameSettings {
 public:
  // The default values of a new installation.
  void Reset() { ResetSettings(m_record); }

  const SettingsRecord& Record() const { return m_record; }
  // The configuration screen edits a copy and hands it back whole.
  SettingsRecord& EditRecord() { return m_record; }

  // ---- text and message windows
  int TextSpeed() const { return m_record.textSpeed; }
  // Window opacity 0..255 and in percent 0..100 (the two are set together).
  int WindowOpacity() const { return m_record.windowOpacity; }
  int WindowOpacityPercent() const { return m_record.windowOpacityPercent; }
  // The opacity slider's step 0..10 sets both fields.
  void SetWindowOpacityLevel(int level);
  std::array<uint8_t, 3> FrameTint() const { return m_record.frameTint; }
  std::array<uint8_t, 3> TextColour() const { return m_record.textColour; }
  std::array<uint8_t, 3> SecondTextColour() const { return m_record.secondColour; }
  // Read pages are told apart (drawn in the read-text style, and skip stops only at unread ones).
  bool TellReadTextApart() const { return m_record.tellReadTextApart != 0; }

  // ---- skip, auto and clicks
  bool SkipUnreadText() const { return m_record.skipUnreadText != 0; }
  bool StopSkipAtChoice() const { return m_record.stopSkipAtChoice != 0; }
  // The second skip key skips while held (false: each press switches skip).
  bool HoldToSkip() const { return m_record.holdToSkip != 0; }
  // Auto wait step 0..9 for pages with or without a voice.
  int AutoStep(bool voiced) const { return voiced ? m_record.autoStepVoiced : m_record.autoStep; }
  void SetAutoStep(int step) { m_record.autoStep = m_record.autoStepVoiced = step; }
  bool StopVoiceOnClick() const { return m_record.stopVoiceOnClick != 0; }
  bool EffectsAtOnce() const { return m_record.effectsAtOnce != 0; }
  // 0 hide the message windows, 1 switch skip, 2 the save screen.
  int RightClickAction() const { return m_record.rightClickAction; }
  bool WheelOn() const { return m_record.wheel != 0; }
  bool ConfirmationsOn() const { return m_record.confirmations != 0; }

  // ---- sound: levels 0..11 (the master volume 0..9) and mutes
  int MasterVolume() const { return m_record.masterVolume; }
  int MusicVolume() const { return m_record.musicVolume; }
  int VoiceVolume() const { return m_record.voiceVolume; }
  int EffectVolume() const { return m_record.effectVolume; }
  // Voice channel k (sound channel 4 + k), 0..31; 0 and false outside.
  int CharacterVoiceVolume(int k) const;
  bool CharacterVoiceMuted(int k) const;
  bool MusicMuted() const { return m_record.musicMuted != 0; }
  bool VoicesMuted() const { return m_record.voicesMuted != 0; }
  bool EffectsMuted() const { return m_record.effectsMuted != 0; }
  bool LowerMusicForVoice() const { return m_record.lowerMusicForVoice != 0; }

  // ---- display: what movie.ini mirrors
  bool Windowed() const { return m_record.windowed != 0; }
  bool WideFullScreen() const { return m_record.wideFullScreen != 0; }
  int WindowSize() const { return m_record.windowSize; }
  bool Filter() const { return m_record.filter != 0; }
  void SetWindowed(bool windowed) { m_record.windowed = windowed ? 1 : 0; }
  // The display fields with the variable g_anime_skip, as movie.ini holds them, and back.
  DisplayOptions Display(int32_t animeSkip) const;
  void SetDisplay(const DisplayOptions& display);

  // ---- the save screens
  int LastSavedPage() const { return m_record.lastSavedPage; }
  int LastSavedSlot() const { return m_record.lastSavedSlot; }
  void SetLastSaved(int page, int slot);

 private:
  SettingsRecord m_record;
};
