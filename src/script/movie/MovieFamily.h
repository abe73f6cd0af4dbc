// The script movie commands. Not built yet: ImageMovieLoad holds the story for one frame, as a movie that
// has already ended would, and the others return the stop codes of the command table.
#pragma once

#include <cstdint>

#include "script/CommandFamily.h"

struct MovieState {
  int32_t playing = 0;  // ImageMovieLoad started a movie the story waits for
};

template <class Stream, StateOf<MovieState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.playing);
}

class CMovieFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kMovie;

  int Execute(Command command, const ParsedTag&) override {
    int code = CommandInfoOf(command).stopCode;
    if (code == StopCode::kMovie) m_state.playing = 1;
    return code;
  }
  void StartGame() override { m_state = {}; }
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  [[nodiscard]] bool RestoreState(StateReader& in) override {
    Fields(in, m_state);
    return in.Ok();
  }
  // Without a player the movie has ended by the next frame: that frame is held, then the story goes on.
  [[nodiscard]] bool HoldsStory() override {
    if (!m_state.playing) return false;
    m_state.playing = 0;
    return true;
  }

  const MovieState& State() const { return m_state; }

 private:
  MovieState m_state;
};
