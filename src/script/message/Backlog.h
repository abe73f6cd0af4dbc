// The backlog ring: the last pages the player has read, each with the voices spoken on it, kept by the
// game-main task's windows for the backlog screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/message/MessageWindowRecord.h"

class CBacklog {
 public:
  static constexpr int kSlots = 100;
  static constexpr int kMaxCount = 99;
  static constexpr int kVoices = 32;
  static constexpr int kVoiceNameSize = 32;
  static constexpr int kFirstVoiceChannel = 4;  // voice k was played on channel 4 + k
  static constexpr int kBacklogFontSize = 28;

  // Empties the ring (a game starts).
  void Clear();
  // Copies a finished page into the next slot, laid out again horizontally and left-aligned at size 28
  // with the full advance, then moves on; the caller clears the new slot's voices (ClearVoices).
  void AddPage(const MessageWindowRecord& record);
  // The voice played on a voice channel for the page being read; channels outside 4..35 are not kept.
  void NoteVoice(int channel, std::string_view file);
  // The voice names of the slot that receives the next page.
  void ClearVoices() { ClearVoices(m_writeIndex); }

  int Count() const { return m_count; }
  int WriteIndex() const { return m_writeIndex; }
  // The slot shown at scroll position s: s itself until the ring is full, then counted from the oldest.
  int SlotAt(int scroll) const;
  // The slot of the newest page (meaningful when Count() > 0).
  int NewestSlot() const { return (m_writeIndex + kSlots - 1) % kSlots; }
  MessageWindowRecord& Entry(int slot) { return m_entries[Wrap(slot)]; }
  const MessageWindowRecord& Entry(int slot) const { return m_entries[Wrap(slot)]; }
  // Voice k of a slot ("" when none).
  std::string_view Voice(int slot, int k) const;
  bool HasVoices(int slot) const;

 private:
  static int Wrap(int slot) { return ((slot % kSlots) + kSlots) % kSlots; }
  void ClearVoices(int slot);

  MessageWindowRecord m_entries[kSlots];
  char m_voices[kSlots][kVoices][kVoiceNameSize] = {};
  int32_t m_count = 0;
  int32_t m_writeIndex = 0;
};
