// The channel layout of the game (music, effect and voice channels by number) and the player's volume
// options: the category table and how the options set a channel's master, category and mute.
#pragma once

#include <array>
#include <cstdint>

class CSoundProcess;

// Each set of channels (the script's and the system's) has 38: 0, 1 music (streamed), 2, 3 effects, 4 .. 37
// voices.
constexpr int kSoundChannelCount = 38;
constexpr int kFirstEffectChannel = 2;
constexpr int kFirstVoiceChannel = 4;
constexpr int kMusicChannelCount = kFirstEffectChannel;
constexpr int kEffectChannelCount = kFirstVoiceChannel - kFirstEffectChannel;
constexpr int kVoiceChannelCount = kSoundChannelCount - kFirstVoiceChannel;
// The options hold a level and a mute for the first 32 voice channels.
constexpr int kVoiceOptionCount = 32;

enum class ChannelKind { kMusic, kEffect, kVoice };
ChannelKind KindOfChannel(int channel);

// The player's sound options with the defaults of a fresh option file (the words of the settings record
// at the offsets named). Levels: master and voice 0 .. 9 (9 full), music and effects 0 .. 11 and above
// through the category table, per-voice levels 0 .. 9 scaled by the voice level.
struct SoundVolumeSettings {
  int32_t lowerMusicDuringVoice = 0;  // +56: music lowered while a voice is marked as playing
  int32_t voiceMarkedPlaying = 0;     // +68: run-time state, a voice started by a sound command plays
  int32_t muteAll = 0;                // +72: the global mute of every script channel
  int32_t musicMuted = 0;             // +76
  int32_t voicesMuted = 0;            // +80: every voice off
  int32_t effectsMuted = 0;           // +84
  int32_t masterLevel = 9;            // +96
  int32_t musicLevel = 4;             // +100
  int32_t voiceLevel = 9;             // +104
  int32_t effectLevel = 4;            // +108
  std::array<int32_t, kVoiceOptionCount> voiceLevels = MakeVoiceLevels();  // +148
  std::array<int32_t, kVoiceOptionCount> voiceMutes{};                     // +276

  static constexpr std::array<int32_t, kVoiceOptionCount> MakeVoiceLevels() {
    std::array<int32_t, kVoiceOptionCount> levels{};
    for (int32_t& level : levels) level = 6;
    return levels;
  }
};

// Level 0 -10000, 1 -5000, 2 -4000, 3 -3000, 4 -2000, 5 -1500, 6 -1250, 7 -1000, 8 -750, 9 -500, 10 -250,
// 11 and above 0 (below 0 as 0).
int32_t CategoryVolumeOfLevel(int32_t level);
// (level - 9) x 10000 / 9, clamped to -10000 .. 0: level 9 is full volume.
int32_t MasterVolumeOfLevel(int32_t level);
// The category volume after lowering the music: 5 % of the way to silence.
int32_t LoweredMusicVolume(int32_t volume);

struct ChannelCategory {
  int32_t volume = 0;
  bool mute = false;
};
// A channel's category volume and mute by its kind. Voice channels past the option table (36, 37) take
// the voice level, unmuted.
ChannelCategory CategoryOfChannel(int channel, const SoundVolumeSettings& settings);

// The options on a script channel: global mute, master volume, category volume, and the mute (panic mode,
// the category's mute or the script's own mute of the channel).
void ApplyScriptChannelOptions(CSoundProcess& process, int channel, const SoundVolumeSettings& settings, bool panic,
                               bool scriptMute);
// The options on a system channel: the category volume and the mute only.
void ApplySystemChannelOptions(CSoundProcess& process, int channel, const SoundVolumeSettings& settings, bool panic);
