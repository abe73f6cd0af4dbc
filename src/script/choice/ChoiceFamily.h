// Text choices, mask choices and the zap bar. Not built yet: SltRun and the others return the stop codes
// of the command table without opening anything, so the story goes on after them.
#pragma once

#include <cstdint>

#include "script/CommandFamily.h"

struct ChoiceState {
  int32_t choiceOpen = 0;
  int32_t maskChoiceOpen = 0;
  int32_t zapOpen = 0;
};

template <class Stream, StateOf<ChoiceState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.choiceOpen);
  s.Field(state.maskChoiceOpen);
  s.Field(state.zapOpen);
}

class CChoiceFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kChoice;

  int Execute(Command command, const ParsedTag&) override { return CommandInfoOf(command).stopCode; }
  void StartGame() override { m_state.maskChoiceOpen = 0; }
  void EndGame() override { m_state = {}; }
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  [[nodiscard]] bool RestoreState(StateReader& in) override {
    Fields(in, m_state);
    return in.Ok();
  }
  // An open choice waits for its answer: the script does not run.
  [[nodiscard]] bool HoldsStory() override { return IsOpen(); }

  const ChoiceState& State() const { return m_state; }
  // A text or mask choice is open.
  bool IsOpen() const { return m_state.choiceOpen || m_state.maskChoiceOpen; }

 private:
  ChoiceState m_state;
};
