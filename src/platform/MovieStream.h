// platform::MovieStream: an MPEG movie decoded with FFmpeg in place of the original's multimedia stream. The
// caller gives the clock's time; the stream shows the picture due at that time of the movie, converts it
// into pixels of the display's format, and feeds the sound, resampled to 44100 Hz stereo 16-bit, to a
// streaming buffer of the audio device. One thread, bit-exact decoding and our own BT.601 conversion, so
// the same clock times give the same pictures on every run.
//
// The files are outside data: only the MPEG program and elementary stream formats open, nothing else is
// ever opened from inside a file, only the MPEG-1/2 video and MPEG audio decoders run, and the picture
// size, the stream count, the probe size and the analysis time are bounded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/MovieSource.h"

namespace platform {

class AudioBuffer;
class AudioDevice;

struct MovieLimits {
  int maxWidth = 1920;
  int maxHeight = 1080;
  int maxStreams = 8;
  int64_t probeBytes = 1 << 20;
  int64_t analyzeMicroseconds = 3'000'000;
  // Packets read in one Update at most, so a damaged file cannot stall a frame.
  int packetsPerUpdate = 4096;
};

enum class MovieOpenResult {
  kOk,
  kNoSource,
  kNotMpeg,        // the container is not an MPEG program or elementary stream, or cannot be read
  kNoVideo,        // no MPEG-1 or MPEG-2 video stream
  kTooLarge,       // the picture is larger than the limits (or has no size)
  kDecoderFailed,  // the video decoder does not open
};

const char* MovieOpenResultText(MovieOpenResult result);

class MovieStream {
 public:
  // Sound written ahead of the play cursor, in device frames.
  static constexpr uint32_t kAudioRingFrames = 44100;
  // How far the sound is decoded ahead of the picture's time.
  static constexpr uint32_t kAudioLeadMs = 400;

  MovieStream();
  ~MovieStream();
  MovieStream(const MovieStream&) = delete;
  MovieStream& operator=(const MovieStream&) = delete;

  // Opens the movie; `audio` may be null (or the movie silent): then nothing is played. The stream stands
  // paused at time 0 with no picture yet. Anything open before is closed first.
  [[nodiscard]] MovieOpenResult Open(std::unique_ptr<MovieSource> source, AudioDevice* audio,
                                     const MovieLimits& limits = {});
  // Stops the sound and frees everything.
  void Close();
  bool IsOpen() const;

  int Width() const;
  int Height() const;
  // The end of the last picture once every picture is decoded; before, the container's duration (0 when it
  // gives none).
  uint32_t DurationMs() const;
  bool HasAudio() const;

  // Runs the movie from `now` (a clock time in milliseconds), or resumes it.
  void Run(uint32_t now);
  // Holds the movie's time and picture; the sound not yet played is kept for Run.
  void Pause(uint32_t now);
  bool IsRunning() const;
  // The movie's time at the clock time `now`.
  uint32_t Time(uint32_t now) const;
  // Moves to `ms` of the movie (its picture decoded at once), running on if it ran. False when the file
  // cannot be positioned; the stream then stands at its end.
  [[nodiscard]] bool Seek(uint32_t ms, uint32_t now);
  // At its end a looping movie starts again from 0 and never ends.
  void SetLooping(bool looping);
  bool IsLooping() const;
  // Jumps to the end: nothing more is decoded and the stream has ended.
  void Finish();

  // Decodes up to the picture due at `now` and keeps the sound fed; true when the picture changed.
  bool Update(uint32_t now);
  // The movie has played to its end (not for a looping one), or was finished.
  bool IsEnded() const;
  bool HasPicture() const;
  // Pictures shown since Open (for tests and the benchmark).
  uint64_t PictureCount() const;
  // The current picture into rows of Width() pixels of display format 555, 565, 888 or 8888.
  [[nodiscard]] bool ConvertPicture(uint8_t* pixels, int pitch, int formatCode, bool simd = true) const;

  // Attenuation in hundredths of a decibel (0 full, -10000 silent) and muting, kept across restarts.
  void SetVolume(int32_t hundredthsDb);
  void SetMuted(bool muted);
  AudioBuffer* Audio();

  // Where FFmpeg's own messages go (default: nowhere). Process-wide.
  static void SetLogSink(std::function<void(const std::string&)> sink);

 private:
  struct Impl;
  std::unique_ptr<Impl> m;
};

}  // namespace platform
