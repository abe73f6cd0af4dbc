// The category table and the options applied to a channel.
#include "sound/ChannelVolumes.h"

#include <algorithm>

#include "platform/AudioDevice.h"
#include "sound/SoundProcess.h"

namespace {

// Turns the player's option levels into volumes and mutes and sets them on a channel's
// CSoundProcess. CategoryOfChannel picks level and mute by the kind of channel, maps the level
// through this table and lowers music while a voice is marked as playing. The two Apply functions
// pass the result on, the script one adding the outer volume and mute settings. No state is kept
// here, so a changed option reaches a channel through this code only when an Apply function is
// called again.
constexpr int32_t kCategoryTable[] = {-10000, -5000, -4000, -3000, -2000, -1500, -1250, -1000, -750, -500, -250, 0};

}  // namespace

// There is no range check: a negative number counts as music and anything from 4 up as voice.
ChannelKind KindOfChannel(int channel) {
  if (channel < kFirstEffectChannel) return ChannelKind::kMusic;
  if (channel < kFirstVoiceChannel) return ChannelKind::kEffect;
  return ChannelKind::kVoice;
}

int32_t CategoryVolumeOfLevel(int32_t level) {
  constexpr int32_t last = static_cast<int32_t>(std::size(kCategoryTable)) - 1;
  return kCategoryTable[std::clamp(level, 0, last)];
}

int32_t MasterVolumeOfLevel(int32_t level) {
  // Wide: a level from a damaged option file may be anything.
  int64_t volume = (int64_t(level) - 9) * 10000 / 9;
  // Level 4 gives -5 x 10000 / 9 = -5555, the division cutting towards zero; level 12 gives 3333
  // and is clamped to 0.
  return static_cast<int32_t>(std::clamp<int64_t>(volume, platform::kVolumeMin, platform::kVolumeMax));
}

int32_t LoweredMusicVolume(int32_t volume) {
  // For -1000 the distance to silence is -9000, 5 % of it is -450, and the result is -1450. A
  // volume already at the minimum stays there.
  volume += (platform::kVolumeMin - volume) * 5 / 100;
  return std::clamp(volume, platform::kVolumeMin, platform::kVolumeMax);
}

ChannelCategory CategoryOfChannel(int channel, const SoundVolumeSettings& s) {
  int32_t level = 0;
  bool mute = false;
  switch (KindOfChannel(channel)) {
    case ChannelKind::kMusic:
      level = s.musicLevel;
      mute = s.musicMuted != 0;
      break;
    case ChannelKind::kEffect:
      level = s.effectLevel;
      mute = s.effectsMuted != 0;
      break;
    case ChannelKind::kVoice: {
      const int entry = channel - kFirstVoiceChannel;
      // Tested before the option table, so that it also silences the voice channels that have no
      // entry there.
      if (s.voicesMuted) {
        level = s.voiceLevel;
        mute = true;
      } else if (entry < kVoiceOptionCount) {
        // The product is 64-bit because both levels come from the options unchecked. An entry of 6
        // with voice level 5 gives 30 / 9 = 3, which the table turns into -3000.
        level = static_cast<int32_t>(int64_t(s.voiceLevels[entry]) * s.voiceLevel / 9);
        mute = s.voiceMutes[entry] != 0;
      } else {
        // No entries of their own: the voice level.
        level = s.voiceLevel;
      }
      break;
    }
  }
  ChannelCategory category{CategoryVolumeOfLevel(level), mute};
  // The lowering works on the volume, not the level: the default music level 4 gives -2000,
  // lowered to -2400.
  if (KindOfChannel(channel) == ChannelKind::kMusic && s.lowerMusicDuringVoice && s.voiceMarkedPlaying)
    category.volume = LoweredMusicVolume(category.volume);
  return category;
}

void ApplyScriptChannelOptions(CSoundProcess& process, int channel, const SoundVolumeSettings& settings, bool panic,
                               bool scriptMute) {
  process.SetGlobalMute(settings.muteAll);
  process.SetMasterVolume(MasterVolumeOfLevel(settings.masterLevel));
  const ChannelCategory category = CategoryOfChannel(channel, settings);
  process.SetCategoryVolume(category.volume);
  process.SetMute(panic || category.mute || scriptMute);
}

void ApplySystemChannelOptions(CSoundProcess& process, int channel, const SoundVolumeSettings& settings, bool panic) {
  const ChannelCategory category = CategoryOfChannel(channel, settings);
  process.SetCategoryVolume(category.volume);
  process.SetMute(panic || category.mute);
}
