// What a save keeps of the choices: the text choice's entries and countdown, the mask choice's entries and
// hit-mask name, and the zap bar's entries and animation. Each record has the size the save files give it
// and is written field by field, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/StateStream.h"
#include "script/message/MessageWindowRecord.h"

struct ChoiceEntry {
  int32_t used = 0;
  int32_t chosenBefore = 0;
  int32_t id = 0;  // SltAdd tags before this one in the resident script
  char text[64] = {};
  char file[32] = {};  // empty: the resident script
  char label[64] = {};
};
static_assert(sizeof(ChoiceEntry) == 172);

struct ChoiceCountdown {
  int32_t active = 0;
  uint32_t deadline = 0;
  char file[32] = {};
  char label[64] = {};
};
static_assert(sizeof(ChoiceCountdown) == 104);

struct MaskEntry {
  char hoverFile[32] = {};
  int32_t hoverX = 0;
  int32_t hoverY = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  char file[32] = {};
  char label[64] = {};
  uint8_t spare = 0;  // pads the record to its 140 bytes
};
static_assert(sizeof(MaskEntry) == 140);

struct ZapEntry {
  int32_t row = -1;  // picture row of the button, -1 none
  char file[32] = {};
  char label[64] = {};
  int32_t enabled = 0;
};
static_assert(sizeof(ZapEntry) == 104);

struct ZapBar {
  static constexpr int kButtons = 3;
  int32_t active = 0;
  int32_t hovered = -1;
  int32_t fade = 0;  // 0..40
  int32_t slide[kButtons] = {};
};

struct ChoiceState {
  static constexpr int kEntries = 5;
  static constexpr int kMaskEntries = 20;
  static constexpr int kZapEntries = ZapBar::kButtons;

  int32_t choiceOpen = 0;
  int32_t cursor = -1;     // row under the cursor, -1 none
  int32_t resumeSkip = 0;  // skip was on when the choice opened and comes back after it
  ChoiceEntry entries[kEntries];
  ChoiceCountdown countdown;
  MessageWindowRecord area;  // the rows of the open choice, for the backlog

  int32_t maskChoiceOpen = 0;
  char hitMaskFile[32] = {};
  MaskEntry masks[kMaskEntries];

  int32_t zapOpen = 0;
  ZapEntry zaps[kZapEntries];
  ZapBar zap;
};

void RecordField(StateWriter& s, const MessageWindowRecord& record);
void RecordField(StateReader& s, MessageWindowRecord& record);

template <class Stream, StateOf<ChoiceEntry> E>
void EntryFields(Stream& s, E& e) {
  s.Field(e.used);
  s.Field(e.chosenBefore);
  s.Field(e.id);
  s.Field(e.text);
  s.Field(e.file);
  s.Field(e.label);
}

template <class Stream, StateOf<MaskEntry> E>
void EntryFields(Stream& s, E& e) {
  s.Field(e.hoverFile);
  s.Field(e.hoverX);
  s.Field(e.hoverY);
  s.Field(e.red);
  s.Field(e.green);
  s.Field(e.blue);
  s.Field(e.file);
  s.Field(e.label);
  s.Field(e.spare);
}

template <class Stream, StateOf<ZapEntry> E>
void EntryFields(Stream& s, E& e) {
  s.Field(e.row);
  s.Field(e.file);
  s.Field(e.label);
  s.Field(e.enabled);
}

template <class Stream, StateOf<ChoiceState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.choiceOpen);
  s.Field(state.cursor);
  s.Field(state.resumeSkip);
  for (auto& e : state.entries) EntryFields(s, e);
  s.Field(state.countdown.active);
  s.Field(state.countdown.deadline);
  s.Field(state.countdown.file);
  s.Field(state.countdown.label);
  RecordField(s, state.area);
  s.Field(state.maskChoiceOpen);
  s.Field(state.hitMaskFile);
  for (auto& e : state.masks) EntryFields(s, e);
  s.Field(state.zapOpen);
  for (auto& e : state.zaps) EntryFields(s, e);
  s.Field(state.zap.active);
  s.Field(state.zap.hovered);
  s.Field(state.zap.fade);
  for (auto& c : state.zap.slide) s.Field(c);
}
