// CMovieDxShow: the task that plays movies from the data folder's "movie" folder — full screen (the drama
// mode, the sound room, an opening before the title) or as the bottom layer of the scene under the image
// objects (the script's ImageMovieLoad). Pictures come from platform::MovieStream into a surface of the
// video's size; the sound goes through our mixer. Nothing in the data folder is ever written: a disguised
// ".bmp" movie is read through the mapping of its played form.
//
// An opening movie before the title: make the title the player's owner with an end callback
// (SetOwner, SetEndCallback), then PlayFullScreen("op.bmp"). When the movie ends, is clicked away or
// stopped, the callback runs; when PlayFullScreen does not answer kStarted, nothing plays and the caller
// goes on at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/MovieStream.h"

namespace platform {
class AudioDevice;
}

enum class MoviePlay {
  kStarted,
  kMoviesOff,   // the display settings switch movies off: nothing plays, nothing is shown
  kMissing,     // no such movie in the movie folder (or a name that is no plain file name): message shown
  kInitFailed,  // the file is no movie we play (damaged, foreign, wrongly disguised): message shown
};

class CMovieDxShow : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kSystemButtons;
  static constexpr const char* kFolder = "movie";
  // The logical picture a movie fills (the back buffer may be wider, for wide full screen).
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  // The caption and texts of the two messages.
  static std::string MissingText();
  static std::string InitErrorText();
  static constexpr const char* kMissingCaption = "ERROR";
  static constexpr const char* kInitErrorCaption = "ERROR.DxShow";

  CMovieDxShow();
  ~CMovieDxShow() override;

  // ---- wiring (set by the application)
  // The presentation's back buffer: the target of full-screen movies, and the format of the movie surface.
  void SetFrame(CDirectDrawSurface* frame) { m_frame = frame; }
  // The first value of the display settings: 2 switches movies off.
  void SetMoviesOff(bool off) { m_moviesOff = off; }
  // The device the sound goes to; without one, the sound manager's (when it has one), else silence.
  void SetAudioDevice(platform::AudioDevice* device) { m_device = device; }
  // The bytes of the key picture the disguised movies are made with; unset, "鍵.bmp" is read from the
  // picture archives when the first disguised movie plays.
  void SetKeyPicture(std::vector<uint8_t> key);
  // Asked before a click skips the movie: true while a yes/no dialog is open.
  void SetDialogOpen(std::function<bool()> open) { m_dialogOpen = std::move(open); }
  void SetLimits(const platform::MovieLimits& limits) { m_limits = limits; }

  // ---- playing
  // `file` is a base name in the movie folder, with or without a leading "movie\" (any other folder, "..",
  // an absolute path is refused). A name ending in ".bmp" is a disguised movie: played through the mapping
  // when the ".bmp" exists, else from "<name>.mpg" when that exists. Any running movie stops first (the
  // task stays). With toScreen every picture is copied to `target` (null: the frame) in the draw pass;
  // without, the caller draws it (DrawFrame).
  [[nodiscard]] MoviePlay Play(std::string_view file, bool toScreen, CDirectDrawSurface* target);
  [[nodiscard]] MoviePlay PlayFullScreen(std::string_view file) { return Play(file, true, nullptr); }
  // Releases the movie. Unless keepTask, the task ends (its end callback runs), the completion signal is
  // set and the loop flag cleared. The movie counts as finished.
  void Stop(bool keepTask);
  void Pause();
  void Resume();
  bool IsPaused() const { return m_paused; }
  // A looping movie starts again at its end, never completes and is not skipped by a click.
  void SetLoop(bool loop);
  bool IsLooping() const { return m_loop; }
  // The picture kept with the movie (the movie record's picture); an empty name releases it.
  void SetPicture(std::string_view name);
  const std::string& PictureName() const { return m_pictureName; }
  CDirectDrawSurface& Picture() { return m_picture; }
  // Decodes and shows the picture due now at once (a restored movie shows in its first frame).
  void ShowFrameNow();

  // The movie has ended or was never started (true before the first Play).
  bool IsFinished() const { return m_finished; }
  // Set when a movie ends (not by a new Play); cleared by Play.
  bool IsCompleted() const { return m_completed; }
  bool HasMovie() const { return m_stream.IsOpen(); }
  // The base name as played ("op.bmp"); empty when nothing plays.
  const std::string& File() const { return m_file; }
  int VideoWidth() const { return m_stream.Width(); }
  int VideoHeight() const { return m_stream.Height(); }
  uint32_t DurationMs() const { return m_stream.DurationMs(); }

  // The current picture (after the end: the last one) into the logical 1024 x 768 picture of `target`
  // (clipped to the target): centred on black when the video is smaller, its top left part when larger.
  // False (nothing drawn) before the first picture of the last movie played.
  bool DrawFrame(CDirectDrawSurface& target);
  // The panic mode's mute.
  void SetMuted(bool muted);
  platform::MovieStream& Stream() { return m_stream; }
  const CDirectDrawSurface& MovieSurface() const { return m_surface; }

  // A left-button release or the release of Enter skips a movie that does not loop (when clicks are
  // accepted and no dialog is open).
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  void Update();
  void Draw();
  // The movie folder's file of that name, without regard to ASCII case; empty when there is none.
  std::filesystem::path FindInFolder(const std::string& sjisName) const;
  bool LoadKey();
  void ConvertPicture();
  MoviePlay Refuse(MoviePlay kind, const std::string& name, const std::string& why);

  platform::MovieStream m_stream;
  platform::MovieLimits m_limits;
  CDirectDrawSurface m_surface;   // the current picture, of the video's size
  bool m_surfaceCurrent = false;  // it holds the stream's current picture
  bool m_hasPicture = false;      // it holds a picture of the last movie played
  CDirectDrawSurface* m_frame = nullptr;
  CDirectDrawSurface* m_target = nullptr;
  platform::AudioDevice* m_device = nullptr;
  std::function<bool()> m_dialogOpen;
  std::vector<uint8_t> m_key;
  bool m_keySet = false;
  bool m_toScreen = false;
  bool m_loop = false;
  bool m_paused = false;
  bool m_finished = true;
  bool m_completed = false;
  bool m_moviesOff = false;
  bool m_muted = false;
  std::string m_file;
  std::string m_pictureName;
  CDirectDrawSurface m_picture;
};
