// The movie commands.
#include "script/movie/MovieFamily.h"

#include <cstring>
#include <string>

#include "graphics/DirectDrawSurface.h"
#include "movie/MovieDxShow.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"

namespace {

// Zeroes the whole array first, so no bytes of an earlier name stay behind the new one in a save.
// At most N - 1 bytes are copied, which leaves the terminator in place.
template <size_t N>
void Copy(char (&out)[N], std::string_view text) {
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

}  // namespace

int CMovieFamily::Execute(Command command, const ParsedTag& tag) {
  const int code = CommandInfoOf(command).stopCode;
  switch (command) {
    case Command::kImageMovieLoad: {
      const bool loop = platform::SjisEqualNoCase(tag.Arg(1), "Loop");
      // "スキップしない" (do not skip): the player gives no click the power to end it.
      const bool noSkip = tag.Arg(1) == sjis(u8"スキップしない");
      const std::string path = kPathPrefix + std::string(tag.Arg(0));
      const std::string_view picture = tag.Arg(2);
      // Set before anything can fail, with the record empty: an early return below then counts as
      // a movie that does not loop. Without a player, the next HoldsStory call clears the flag and
      // still returns true once.
      m_state.playing = 1;
      m_state.record = {};
      // The 6 bytes of the prefix and a 25-byte name make 31 and fit with the terminator; a
      // 26-byte name makes 32 and is refused.
      if (path.size() >= sizeof m_state.record.file) {
        m_game.ReportAtTag("movie name longer than the 25 bytes a save keeps; not played", tag.Arg(0));
        StopPlayer();
        return code;
      }
      if (!m_player) return code;
      m_player->SetLoop(loop);
      // The record is filled only after a successful start, so a looping movie that failed to open
      // is not played again by a restored save.
      if (m_player->Play(path, false, nullptr) != MoviePlay::kStarted) return code;
      m_player->SetClickAccept(noSkip ? 0 : 1);
      m_state.record.looping = loop ? 1 : 0;
      Copy(m_state.record.file, path);
      if (picture.size() >= sizeof m_state.record.picture) {
        m_game.ReportAtTag("movie picture name longer than 31 bytes; not loaded", picture);
      } else if (!picture.empty()) {
        Copy(m_state.record.picture, picture);
        m_player->SetPicture(picture);
      }
      return code;
    }
    case Command::kImageMovieStop:
      // The flag clears when the story sees that the player has ended.
      if (m_player && m_player->HasMovie()) m_player->Stop(false);
      // This also sets looping back to 0. While playing is still 1, HoldsStory therefore returns
      // true, so the story waits until the end is seen even when the stopped movie was a looping
      // one.
      m_state.record = {};
      return code;
    case Command::kImageMoviePause:
      if (m_player && m_player->HasMovie()) {
        const bool on = CGameMain::IsOn(tag.Arg(0));
        if (on)
          m_player->Pause();
        else
          m_player->Resume();
        m_state.record.paused = on ? 1 : 0;
      }
      return code;
    default:
      return code;
  }
}

void CMovieFamily::StopPlayer() {
  if (m_player && m_player->HasMovie()) m_player->Stop(false);
}

void CMovieFamily::StartGame() {
  if (m_state.playing) StopPlayer();
  m_state = {};
}

void CMovieFamily::EndGame() {
  StopPlayer();
  m_state = {};
}

// Polling this changes the state: the call that finds the movie ended clears playing but returns
// true, and the next one returns false. A looping movie gives false throughout.
bool CMovieFamily::HoldsStory() {
  if (!m_state.playing) return false;
  const bool ended = !m_player || m_player->IsFinished();
  if (ended) m_state.playing = 0;
  // The frame in which the end is seen still belongs to the movie.
  return !m_state.record.looping;
}

bool CMovieFamily::RestoreState(StateReader& in) {
  MovieState saved;
  Fields(in, saved);
  const bool ok = in.Ok();
  m_state = {};
  if (!saved.record.looping || !saved.record.file[0]) {
    // Only a looping movie can have been playing when the game was saved.
    StopPlayer();
    return ok;
  }
  // Flags are brought back to 0 or 1 here, since the saved integers can hold other values.
  m_state.record = saved.record;
  m_state.record.looping = 1;
  m_state.record.paused = saved.record.paused ? 1 : 0;
  m_state.playing = 1;
  if (!m_player) return ok;
  if (m_layerOption != 0 || !m_player->HasMovie()) {
    m_player->SetLoop(true);
    if (m_player->Play(m_state.record.file, false, nullptr) == MoviePlay::kStarted) {
      if (m_state.record.picture[0]) m_player->SetPicture(m_state.record.picture);
      if (m_layerOption == 1) m_player->ShowFrameNow();
      // Pausing comes last, after the start and, with option 1, after the frame has been shown.
      if (m_state.record.paused) m_player->Pause();
    }
  } else {
    m_player->Stop(false);
  }
  return ok;
}

bool CMovieFamily::IsPlaying() const {
  return m_state.playing && m_player;
}

void CMovieFamily::DrawFrame(CDirectDrawSurface& target) {
  // The fill also covers a missing player, so old pixels of the target do not stay visible.
  if (!m_player || !m_player->DrawFrame(target)) target.FillRect(0, 0, target.GetWidth(), target.GetHeight(), 0, 0, 0);
}
