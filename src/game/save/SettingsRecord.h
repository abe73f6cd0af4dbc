// The player's settings as the option file stores them: a 420-byte record of little-endian fields, its
// default values and the ranges a value read from a file must lie in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/StateStream.h"

struct SettingsRecord {
  static constexpr size_t kBytes = 420;
  static constexpr int kCharacterVoices = 32;

  int32_t word0 = 1;                                // no screen edits it
  std::array<uint8_t, 3> frameTint{119, 119, 119};  // red, green, blue over the window frame picture
  uint8_t windowOpacity = 153;                      // 0..255
  std::array<uint8_t, 3> textColour{255, 255, 255};
  std::array<uint8_t, 3> secondColour{0, 255, 255};  // handed to the text renderer; no visible effect
  std::array<uint8_t, 2> bytes14{};
  // Run-time state of the interpreter's modes that the record happens to hold; kept as read.
  int32_t skipOn = 0;
  int32_t autoOn = 0;
  int32_t pageShownAt = 0;
  int32_t rightClickAction = 0;  // 0 hide the windows, 1 skip, 2 the save screen
  int32_t word32 = 0;
  int32_t windowed = 1;
  int32_t wideFullScreen = 0;
  int32_t windowSize = 0;  // 0 1024 x 768, 1 640 x 480, 2 800 x 600
  int32_t filter = 1;
  int32_t tellReadTextApart = 1;  // 0: every page counts as read and is drawn like any other
  int32_t lowerMusicForVoice = 0;
  int32_t effectsAtOnce = 0;
  int32_t skipUnreadText = 0;
  int32_t markVoicePlaying = 0;
  int32_t channelWord72 = 0;
  int32_t musicMuted = 0;
  int32_t voicesMuted = 0;
  int32_t effectsMuted = 0;
  int32_t textSpeed = 6;  // 0..9, 9 shows a page at once
  int32_t autoStep = 6;   // 0..9: the next page after 30500 - 3000 x step ms (pages without a voice)
  int32_t masterVolume = 9;
  int32_t musicVolume = 4;
  int32_t voiceVolume = 9;
  int32_t effectVolume = 4;
  int32_t lastSavedPage = 0;
  int32_t lastSavedSlot = -1;  // -1 none
  int32_t wheel = 1;
  int32_t confirmations = 1;
  int32_t movieLayerOption = 1;
  int32_t skipRequested = 0;
  int32_t autoRequested = 0;
  int32_t word140 = 1;
  int32_t stopSkipAtChoice = 1;  // 0: a skip a choice stopped comes back after it
  std::array<int32_t, kCharacterVoices> characterVoiceVolume = FilledWith(6);
  std::array<int32_t, kCharacterVoices> characterVoiceMuted{};
  int32_t autoStepVoiced = 6;  // the second auto step, for pages with a voice
  int32_t stopVoiceOnClick = 1;
  int32_t holdToSkip = 1;  // the second skip key skips while held (0: each press switches)
  int32_t windowOpacityPercent = 60;

  bool operator==(const SettingsRecord&) const = default;

 private:
  static constexpr std::array<int32_t, kCharacterVoices> FilledWith(int32_t value) {
    std::array<int32_t, kCharacterVoices> values{};
    for (auto& v : values) v = value;
    return values;
  }
};

template <class Stream, StateOf<SettingsRecord> State>
constexpr void Fields(Stream& s, State& r) {
  s.Field(r.word0);
  for (auto& b : r.frameTint) s.Field(b);
  s.Field(r.windowOpacity);
  for (auto& b : r.textColour) s.Field(b);
  for (auto& b : r.secondColour) s.Field(b);
  for (auto& b : r.bytes14) s.Field(b);
  s.Field(r.skipOn);
  s.Field(r.autoOn);
  s.Field(r.pageShownAt);
  s.Field(r.rightClickAction);
  s.Field(r.word32);
  s.Field(r.windowed);
  s.Field(r.wideFullScreen);
  s.Field(r.windowSize);
  s.Field(r.filter);
  s.Field(r.tellReadTextApart);
  s.Field(r.lowerMusicForVoice);
  s.Field(r.effectsAtOnce);
  s.Field(r.skipUnreadText);
  s.Field(r.markVoicePlaying);
  s.Field(r.channelWord72);
  s.Field(r.musicMuted);
  s.Field(r.voicesMuted);
  s.Field(r.effectsMuted);
  s.Field(r.textSpeed);
  s.Field(r.autoStep);
  s.Field(r.masterVolume);
  s.Field(r.musicVolume);
  s.Field(r.voiceVolume);
  s.Field(r.effectVolume);
  s.Field(r.lastSavedPage);
  s.Field(r.lastSavedSlot);
  s.Field(r.wheel);
  s.Field(r.confirmations);
  s.Field(r.movieLayerOption);
  s.Field(r.skipRequested);
  s.Field(r.autoRequested);
  s.Field(r.word140);
  s.Field(r.stopSkipAtChoice);
  for (auto& v : r.characterVoiceVolume) s.Field(v);
  for (auto& v : r.characterVoiceMuted) s.Field(v);
  s.Field(r.autoStepVoiced);
  s.Field(r.stopVoiceOnClick);
  s.Field(r.holdToSkip);
  s.Field(r.windowOpacityPercent);
}

// Counts the bytes Fields lists, so the layout's size is checked when the program is compiled.
struct FieldByteCounter {
  size_t bytes = 0;
  constexpr void Field(uint8_t) { bytes += 1; }
  constexpr void Field(int32_t) { bytes += 4; }
};
constexpr size_t SettingsRecordBytes() {
  FieldByteCounter counter;
  const SettingsRecord record;
  Fields(counter, record);
  return counter.bytes;
}
static_assert(SettingsRecordBytes() == SettingsRecord::kBytes);

// The default values (every byte the table does not list is 0).
void ResetSettings(SettingsRecord& record);

void WriteSettingsRecord(StateWriter& out, const SettingsRecord& record);
// Reads the 420 bytes; false when fewer are left.
[[nodiscard]] bool ReadSettingsRecord(StateReader& in, SettingsRecord& record);

// Values outside their ranges (from a damaged or foreign file) are set to their defaults; the names of
// the fields that were are returned, for the log.
std::vector<std::string> BringSettingsIntoRange(SettingsRecord& record);
