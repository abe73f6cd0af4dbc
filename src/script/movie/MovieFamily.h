// The script's movie commands: ImageMovieLoad plays a movie as the bottom layer of the scene (the story
// waits for one that does not loop), ImageMovieStop, ImageMoviePause, and ImageMovieRun and ImageMovieLoop,
// which do nothing. The player is the application's CMovieDxShow; without one (tools, tests of the script
// alone) a movie has ended as soon as it starts.
#pragma once

#include <cstdint>

#include "script/CommandFamily.h"

class CDirectDrawSurface;
class CMovieDxShow;

// The movie record a save keeps (72 bytes): looping, paused, the path as opened ("movie\" and the
// script's file name) and the picture named by ImageMovieLoad.
struct MovieRecord {
  int32_t looping = 0;
  int32_t paused = 0;
  char file[32] = {};
  char picture[32] = {};
};
static_assert(sizeof(MovieRecord) == 72);

struct MovieState {
  MovieRecord record;
  int32_t playing = 0;  // a script movie plays (moviePlaying)
};

template <class Stream, StateOf<MovieRecord> Record>
void Fields(Stream& s, Record& record) {
  s.Field(record.looping);
  s.Field(record.paused);
  s.Field(record.file);
  s.Field(record.picture);
}

template <class Stream, StateOf<MovieState> State>
void Fields(Stream& s, State& state) {
  Fields(s, state.record);
  s.Field(state.playing);
}

class CMovieFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kMovie;
  // The folder the script's names are looked up in, as the record keeps it.
  static constexpr const char* kPathPrefix = "movie\\";

  explicit CMovieFamily(CGameMain& game) : m_game(game) {}

  // The player the commands drive, set once by the application before the first game (may be null).
  void SetPlayer(CMovieDxShow* player) { m_player = player; }
  CMovieDxShow* Player() const { return m_player; }
  // The movie-layer option of the settings (offset 128, 1 by default), read when a save is restored.
  void SetMovieLayerOption(int32_t option) { m_layerOption = option; }

  int Execute(Command command, const ParsedTag& tag) override;
  // A new game: no movie, the record empty.
  void StartGame() override;
  // The script's movie stops.
  void EndGame() override;
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  // A saved looping movie plays again (paused when it was, with its picture); any other movie stops.
  [[nodiscard]] bool RestoreState(StateReader& in) override;
  // A movie that does not loop holds the story until it has ended (and one frame more).
  [[nodiscard]] bool HoldsStory() override;

  const MovieState& State() const { return m_state; }
  // The story waits for a movie: saving and the shell screens are refused then.
  bool HoldsTheScene() const { return m_state.playing && !m_state.record.looping; }
  // A script movie plays (until the story has seen its end): its picture lies under the image objects.
  bool IsPlaying() const;
  // Draws the movie's picture over the whole target (black until its first picture).
  void DrawFrame(CDirectDrawSurface& target);

 private:
  void StopPlayer();

  CGameMain& m_game;
  CMovieDxShow* m_player = nullptr;
  int32_t m_layerOption = 1;
  MovieState m_state;
};
