// The record the sound commands keep of each script channel (64 bytes, little-endian field by field in
// the save files), and the sound family's save state: one record per channel.
#pragma once

#include <array>
#include <cstdint>

#include "script/StateStream.h"
#include "sound/ChannelVolumes.h"

struct ChannelRecord {
  static constexpr size_t kMaxFileName = 31;

  char fileName[32] = {};  // the sound loaded, at most 31 bytes
  int32_t playing = 0;     // 1 after SoundPlay or SoundRun Play
  int32_t paused = 0;
  int32_t loop = 0;
  int32_t muted = 0;         // SoundMute
  int32_t fadedOut = 0;      // 1 after a fade-out or a fading stop
  int32_t loopPosition = 0;  // milliseconds; 0 loops from the start
  int32_t volume = 0;        // SoundVolume, -10000 .. 0
  int32_t pan = 0;           // -10000 left, 0 centre, 10000 right
};
static_assert(sizeof(ChannelRecord) == 64, "a channel record is 64 bytes in the save files");

template <class Stream, StateOf<ChannelRecord> Record>
void Fields(Stream& s, Record& r) {
  s.Field(r.fileName);
  s.Field(r.playing);
  s.Field(r.paused);
  s.Field(r.loop);
  s.Field(r.muted);
  s.Field(r.fadedOut);
  s.Field(r.loopPosition);
  s.Field(r.volume);
  s.Field(r.pan);
}

struct SoundState {
  std::array<ChannelRecord, kSoundChannelCount> channels{};

  // A new game: empty records, the music channels looping.
  static SoundState GameStart() {
    SoundState state;
    for (int n = 0; n < kMusicChannelCount; ++n) state.channels[n].loop = 1;
    return state;
  }
};

// The records of channels 0 .. 37 (the save file writes their count before them).
template <class Stream, StateOf<SoundState> State>
void Fields(Stream& s, State& state) {
  for (auto& record : state.channels) Fields(s, record);
}
