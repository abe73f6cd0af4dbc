// Views of the settings record for the message windows and the sound channels.
#include "game/save/OptionViews.h"

// Hands out the settings record in the types the message windows and the sound channels take.
// CMessageOptions reads the record at each call, so an edit shows at the next one. SoundVolumesOf
// copies the values instead, so it has to be called again after a change.
TextColour CMessageOptions::FrameTint() const {
  const auto& tint = m_settings.Record().frameTint;
  return {tint[0], tint[1], tint[2]};
}

TextColour CMessageOptions::TextColourSetting() const {
  const auto& colour = m_settings.Record().textColour;
  return {colour[0], colour[1], colour[2]};
}

SoundVolumeSettings SoundVolumesOf(const GameSettings& settings) {
  const SettingsRecord& r = settings.Record();
  SoundVolumeSettings v;
  v.lowerMusicDuringVoice = r.lowerMusicForVoice;
  v.voiceMarkedPlaying = r.markVoicePlaying;
  v.muteAll = r.channelWord72;
  v.musicMuted = r.musicMuted;
  v.voicesMuted = r.voicesMuted;
  v.effectsMuted = r.effectsMuted;
  v.masterLevel = r.masterVolume;
  v.musicLevel = r.musicVolume;
  v.voiceLevel = r.voiceVolume;
  v.effectLevel = r.effectVolume;
  // The loop runs over both sides' arrays with one bound; differing voice counts stop the build
  // here.
  static_assert(SettingsRecord::kCharacterVoices == kVoiceOptionCount);
  for (int k = 0; k < kVoiceOptionCount; ++k) {
    v.voiceLevels[size_t(k)] = r.characterVoiceVolume[size_t(k)];
    v.voiceMutes[size_t(k)] = r.characterVoiceMuted[size_t(k)];
  }
  return v;
}
