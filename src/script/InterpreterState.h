// The interpreter's own state: where the story reads, the return points, the waits, input and the modes.
// The shell reads it through CGameMain::State(); saves keep it.
#pragma once

#include <cstdint>

#include "script/CallStack.h"
#include "script/StateStream.h"

struct TimedWait {
  int32_t active = 0;
  uint32_t start = 0;
  uint32_t duration = 0;
};

struct InterpreterState {
  int32_t position = 0;  // read position in the resident script
  CallStack callStack;
  int32_t currentWindow = 0;  // the message window text goes to, 0..2
  TimedWait timedWait;
  int32_t clickWait = 0;
  int32_t voiceAtClickWait = 0;
  int32_t inputEvent = 0;  // 2 decide, 3 button pressed, 1 button held, 0 none
  int32_t directionKey = 0;
  int32_t mouseMoved = 0;
  int32_t skipOn = 0;
  int32_t autoOn = 0;
  uint32_t autoStart = 0;
  // Skip and auto asked for by a screen, taken up at the start of the next frame.
  int32_t skipRequest = 0;
  int32_t autoRequest = 0;
  int32_t windowHidden = 0;  // the player has hidden the message windows
  // 0 story, 1 and 2 replays from the extras, 4..6 other extras modes, 7 the jump map.
  int32_t sceneType = 0;
  int32_t titleConfirm = 0;  // the title question is open; its answer is read in a later frame
  int32_t systemResume = 0;
};

template <class Stream, StateOf<InterpreterState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.position);
  s.Field(state.callStack.m_top);
  for (auto& entry : state.callStack.m_entries) {
    s.Field(entry.position);
    s.Field(entry.script);
  }
  s.Field(state.currentWindow);
  s.Field(state.timedWait.active);
  s.Field(state.timedWait.start);
  s.Field(state.timedWait.duration);
  s.Field(state.clickWait);
  s.Field(state.voiceAtClickWait);
  s.Field(state.inputEvent);
  s.Field(state.directionKey);
  s.Field(state.mouseMoved);
  s.Field(state.skipOn);
  s.Field(state.autoOn);
  s.Field(state.autoStart);
  s.Field(state.skipRequest);
  s.Field(state.autoRequest);
  s.Field(state.windowHidden);
  s.Field(state.sceneType);
  s.Field(state.titleConfirm);
  s.Field(state.systemResume);
}
