// The movie stream: pictures by the clock, the same on every run and in every display format, seek, pause
// and loop, the sound on the device, the disguise mapping, and files that are damaged or no movies at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "MovieEncoder.h"
#include "TestSupport.h"
#include "platform/Clock.h"
#include "platform/MovieSource.h"
#include "platform/MovieStream.h"
#include "platform/YuvConvert.h"
#include "platform/headless/HeadlessAudioDevice.h"

using platform::MovieOpenResult;
using platform::MovieSourceResult;
using platform::MovieStream;

namespace {

// One second at 30 frames per second, 160 x 120, with a tone; made once per run.
const std::vector<uint8_t>& SmallMovie() {
  // The static is filled on the first call and lives to the end of the run, so sources may point
  // into it without a copy. EXPECT is used because ASSERT can't return from a lambda that gives
  // back a value.
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(moviegen::EncodeMovie({}, out, &error)) << error;
    return out;
  }();
  return bytes;
}

// The order of the bytes counts, as each one is mixed in before the multiplication, which wraps
// modulo 2^64.
uint64_t Hash(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

int BytesOf(int format) {
  return format == 8888 ? 4 : format == 888 ? 3 : 2;
}

std::vector<uint8_t> Picture(const MovieStream& stream, int format = 8888, bool simd = true) {
  const int pitch = stream.Width() * BytesOf(format);
  // The fill differs from the 0 expected in the fourth byte of an 8888 pixel, so a byte left
  // unwritten is noticed.
  std::vector<uint8_t> pixels(size_t(pitch) * stream.Height(), 0xEE);
  EXPECT_TRUE(stream.ConvertPicture(pixels.data(), pitch, format, simd));
  return pixels;
}

void OpenSmall(MovieStream& stream, platform::AudioDevice* device = nullptr) {
  // A failed ASSERT leaves only this helper; the calling test runs on with a stream that isn't
  // open.
  ASSERT_EQ(stream.Open(platform::MovieSourceFromMemory(SmallMovie().data(), SmallMovie().size()), device),
            MovieOpenResult::kOk);
}

// The frame loop's clock: 33 or 34 ms a frame.
uint32_t FrameTime(int frame) {
  // Multiplying before dividing keeps the rounding from adding up: frames 1, 2 and 3 are at 33, 66
  // and 100 ms.
  return uint32_t(frame * 100 / 3);
}

// The picture hashes of frames 0..frames-1 of a run from clock time 0.
std::vector<uint64_t> PlayHashes(int frames, int format = 8888) {
  MovieStream stream;
  OpenSmall(stream);
  stream.Run(0);
  std::vector<uint64_t> hashes;
  for (int f = 0; f < frames; ++f) {
    stream.Update(FrameTime(f));
    // A frame without a picture still gets an entry, so the index stays the frame number.
    hashes.push_back(stream.HasPicture() ? Hash(Picture(stream, format)) : 0);
  }
  return hashes;
}

}  // namespace

TEST(MovieStream, OpensAnMpeg1MovieWithItsSizeDurationAndSound) {
  platform::VirtualClock clock;
  platform::HeadlessAudioDevice device(clock);
  MovieStream stream;
  OpenSmall(stream, &device);
  EXPECT_EQ(stream.Width(), 160);
  EXPECT_EQ(stream.Height(), 120);
  // Before the last picture is decoded, the container's idea of it.
  EXPECT_NEAR(stream.DurationMs(), 1000, 30);
  EXPECT_TRUE(stream.HasAudio());
  EXPECT_FALSE(stream.HasPicture());
  EXPECT_FALSE(stream.IsRunning());
  // Without a device the movie plays silent.
  MovieStream silent;
  OpenSmall(silent);
  EXPECT_FALSE(silent.HasAudio());
}

TEST(MovieStream, PicturesAtTheSameClockTimesAreTheSameOnEveryRun) {
  // Frame 39 is at 1300 ms, past the end of the movie, so the runs are compared through their
  // ending too.
  std::vector<uint64_t> first = PlayHashes(40), second = PlayHashes(40);
  EXPECT_EQ(first, second);
  // Two runs that show nothing, or one still picture, would also be equal; these checks rule that
  // out.
  EXPECT_NE(first[0], 0u);
  EXPECT_NE(first[0], first[15]);
  EXPECT_NE(first[15], first[29]);
}

TEST(MovieStream, EveryDisplayFormatIsThe8888PictureWithItsLowBitsDropped) {
  MovieStream stream;
  OpenSmall(stream);
  stream.Run(0);
  stream.Update(500);
  std::vector<uint8_t> full = Picture(stream, 8888);
  const size_t pixels = full.size() / 4;
  for (int format : {888, 565, 555}) {
    std::vector<uint8_t> narrow = Picture(stream, format);
    std::vector<uint8_t> expected;
    for (size_t i = 0; i < pixels; ++i) {
      // The 8888 picture lies in memory as blue, green, red and a zero byte.
      uint8_t b = full[i * 4], g = full[i * 4 + 1], r = full[i * 4 + 2];
      EXPECT_EQ(full[i * 4 + 3], 0);
      if (format == 888) {
        expected.insert(expected.end(), {b, g, r});
      } else {
        // For red 200, green 100, blue 50 the 565 word is 25 << 11 | 25 << 5 | 6 = 0xCB26, stored
        // low byte first as 26 CB. 555 gives green only five bits, so red moves down by one.
        uint16_t w = format == 565 ? uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                                   : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        expected.insert(expected.end(), {uint8_t(w), uint8_t(w >> 8)});
      }
    }
    EXPECT_EQ(narrow, expected) << format;
  }
  // The plain conversion has to give the same bytes as the SIMD one used above.
  EXPECT_EQ(Picture(stream, 8888, false), full);
  // An unknown format writes nothing.
  std::vector<uint8_t> none(full.size());
  EXPECT_FALSE(stream.ConvertPicture(none.data(), 160 * 4, 24, true));
}

TEST(MovieStream, ConversionFollowsTheBt601FormulasAndTheSse2RowMatchesThePlainOne) {
  uint8_t r, g, b;
  // Luma runs from 16 for black to 235 for white, and chroma 128 means no colour.
  platform::YuvToRgb(16, 128, 128, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 0}));
  platform::YuvToRgb(235, 128, 128, r, g, b);
  EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({255, 255, 255}));
  // Within one level of the BT.601 formulas in floating point, over the whole range.
  for (int y = 16; y <= 235; y += 7)
    for (int u = 16; u <= 240; u += 8)
      for (int v = 16; v <= 240; v += 8) {
        platform::YuvToRgb(y, u, v, r, g, b);
        const double l = 1.164383 * (y - 16), d = u - 128, e = v - 128;
        // The wanted value is clamped before the comparison, since many combinations lie outside
        // the cube: luma 235 with u at 240 asks for a blue of about 481, which has to come out as
        // 255.
        auto near = [](double want, uint8_t got) { return std::abs(std::clamp(want, 0.0, 255.0) - got) <= 1.0; };
        ASSERT_TRUE(near(l + 1.596027 * e, r) && near(l - 0.391762 * d - 0.812968 * e, g) && near(l + 2.017232 * d, b))
            << y << " " << u << " " << v;
      }

  // The fixed seed makes a failing row come back on the next run.
  std::mt19937 random(7);
  for (int shift = 0; shift <= 2; ++shift) {
    // The widths lie on and around multiples of 16, so full blocks, leftover pixels and rows
    // shorter than a block are all met.
    for (int width : {1, 15, 16, 17, 33, 64, 67}) {
      // The chroma rows are as long as the luma row, which shift 0 needs; larger shifts read only
      // their start. At shift 2, pixel 16 takes chroma sample 4.
      std::vector<uint8_t> y(static_cast<size_t>(width)), u(y), v(y);
      for (auto* plane : {&y, &u, &v})
        for (auto& s : *plane) s = uint8_t(random());
      std::vector<uint8_t> plain(size_t(width) * 4), simd(size_t(width) * 4);
      platform::YuvRowToBgrx(y.data(), u.data(), v.data(), width, shift, plain.data(), false);
      platform::YuvRowToBgrx(y.data(), u.data(), v.data(), width, shift, simd.data(), true);
      EXPECT_EQ(plain, simd) << "width " << width << " shift " << shift;
      // Equal rows could share a mistake, so the plain row is also held against the single pixel
      // conversion.
      for (int x = 0; x < width; ++x) {
        platform::YuvToRgb(y[x], u[x >> shift], v[x >> shift], r, g, b);
        ASSERT_EQ(plain[x * 4 + 2], r);
        ASSERT_EQ(plain[x * 4 + 1], g);
        ASSERT_EQ(plain[x * 4], b);
      }
    }
  }
}

TEST(MovieStream, PauseHoldsTheTimeAndThePicture) {
  MovieStream stream;
  OpenSmall(stream);
  // Clock time 1000 becomes movie time 0, so the update at 1300 shows what stands at 300 ms.
  stream.Run(1000);
  stream.Update(1300);
  stream.Pause(1300);
  EXPECT_EQ(stream.Time(5000), 300u);
  std::vector<uint8_t> held = Picture(stream);
  // However far the clock has gone, an update while paused reports no change.
  EXPECT_FALSE(stream.Update(5000));
  EXPECT_EQ(Picture(stream), held);
  // Resumed, the movie goes on from where it stood: 100 ms later it shows what 400 ms shows.
  stream.Run(6000);
  stream.Update(6100);
  // The 4700 ms between the pause and the second Run don't count: 300 + (6100 - 6000) = 400.
  EXPECT_EQ(stream.Time(6100), 400u);
  MovieStream straight;
  OpenSmall(straight);
  straight.Run(0);
  straight.Update(400);
  EXPECT_EQ(Picture(stream), Picture(straight));
}

TEST(MovieStream, SeekShowsThePicturePlayingReaches) {
  // From the 500 ms reached before the seek, 0 and 250 lead backward, 600 and 900 forward.
  for (uint32_t ms : {0u, 250u, 600u, 900u}) {
    MovieStream played;
    OpenSmall(played);
    played.Run(0);
    for (uint32_t t = 0; t <= ms; t += 33) played.Update(t);
    // Steps of 33 can stop short of the goal, at 231 for 250, so one more update lands on it
    // exactly.
    played.Update(ms);
    MovieStream sought;
    OpenSmall(sought);
    sought.Run(0);
    sought.Update(500);
    // The second argument is the clock time at which the movie stands at ms. No Update follows, so
    // Seek itself has to bring up the picture.
    ASSERT_TRUE(sought.Seek(ms, 700));
    EXPECT_EQ(sought.Time(700), ms);
    EXPECT_EQ(Picture(sought), Picture(played)) << ms;
  }
}

TEST(MovieStream, EndsAtItsDurationUnlessItLoops) {
  MovieStream once;
  OpenSmall(once);
  once.Run(0);
  once.Update(0);
  const std::vector<uint8_t> start = Picture(once);
  // It ends with its last picture: 30 pictures from its first one's time stamp (11 ms in).
  int f = 1;
  for (; f < 60 && !once.IsEnded(); ++f) once.Update(FrameTime(f));
  // f is raised once more after the update that ends the movie, hence f - 1. Frame 30 is at 1000
  // ms, still before the end at 11 + 30 * 1000 / 30 = 1011 ms; frame 31 is at 1033 ms.
  EXPECT_EQ(f - 1, 31);
  // With the last picture decoded, the duration is held to 1 ms, not to the 30 ms allowed after
  // opening.
  EXPECT_NEAR(once.DurationMs(), 1011, 1);
  EXPECT_EQ(once.PictureCount(), 30u);

  // A looping movie starts again with its first picture, over and over, and never ends.
  MovieStream looping;
  OpenSmall(looping);
  looping.SetLooping(true);
  looping.Run(0);
  int restarts = 0;
  uint32_t last = 0;
  for (int f = 0; f < 100; ++f) {
    looping.Update(FrameTime(f));
    EXPECT_FALSE(looping.IsEnded());
    uint32_t t = looping.Time(FrameTime(f));
    // Movie time only falls when the movie starts over, so a smaller value than in the last frame
    // marks a restart.
    if (t < last) {
      ++restarts;
      EXPECT_EQ(Picture(looping), start);
    }
    last = t;
  }
  // The last frame is at 3300 ms, which holds three lengths of about 1011 ms but not four.
  EXPECT_EQ(restarts, 3);
  // The count runs on across restarts: three passes of 30 pictures and part of a fourth.
  EXPECT_GT(looping.PictureCount(), 90u);
}

TEST(MovieStream, FinishEndsAtOnce) {
  MovieStream stream;
  OpenSmall(stream);
  stream.Run(0);
  stream.Update(100);
  stream.Finish();
  EXPECT_TRUE(stream.IsEnded());
  EXPECT_FALSE(stream.Update(200));
}

namespace {

// Mean absolute sample and the number of rising zero crossings of the left channel over a stretch.
void Measure(const std::vector<int16_t>& pcm, size_t from, size_t frames, double& level, int& crossings) {
  level = 0;
  crossings = 0;
  // Samples are interleaved in pairs, the left one at i * 2. The loop stops early at the end of
  // the recording, while the level is still divided by the full number of frames, so a short
  // recording reads as quieter.
  for (size_t i = from; i < from + frames && i * 2 + 2 < pcm.size(); ++i) {
    level += std::abs(pcm[i * 2]);
    // A step from -5 to 3 counts, one from 0 to 3 doesn't. The first frame is left out because its
    // predecessor lies outside the stretch.
    if (i > from && pcm[i * 2 - 2] < 0 && pcm[i * 2] >= 0) ++crossings;
  }
  level /= double(frames);
}

}  // namespace

TEST(MovieStream, TheToneReachesTheDeviceAndStopsWhilePausedOrMuted) {
  platform::VirtualClock clock(5000);
  platform::HeadlessAudioDevice device(clock, true);
  MovieStream stream;
  OpenSmall(stream, &device);
  ASSERT_NE(stream.Audio(), nullptr);
  // Positions in the recording are counted from here, so sound rendered before the movie runs
  // doesn't shift them.
  const size_t start = size_t(device.FramesRendered());
  stream.Run(clock.Now());
  for (int f = 0; f < 12; ++f) {
    // Three frames make 100 ms, so the twelve cover 400 ms and the stretch measured below lies
    // inside them.
    clock.Advance(f % 3 == 2 ? 34 : 33);
    stream.Update(clock.Now());
  }
  std::vector<int16_t> pcm = device.Recording();
  double level;
  int crossings;
  // 100 ms to 350 ms of the movie: a 440 Hz tone, 110 rising crossings give or take the edges.
  Measure(pcm, start + 4410, 11025, level, crossings);
  // At 44100 frames per second, 4410 are 100 ms and 11025 are 250 ms, in which 440 Hz makes 110
  // periods.
  EXPECT_GT(level, 1000);
  EXPECT_NEAR(crossings, 110, 2);

  stream.Pause(clock.Now());
  size_t paused = size_t(device.FramesRendered());
  clock.Advance(500);
  stream.Update(clock.Now());
  pcm = device.Recording();
  // The first 10 ms after the pause are left out; the 400 ms measured then end within the 500 ms
  // the clock moved.
  Measure(pcm, paused + 441, 17640, level, crossings);
  EXPECT_EQ(level, 0);

  // Muting comes before Run, so not even the first samples may be heard: this stretch is measured
  // without a gap at its start.
  stream.SetMuted(true);
  stream.Run(clock.Now());
  size_t muted = size_t(device.FramesRendered());
  for (int f = 0; f < 6; ++f) {
    clock.Advance(33);
    stream.Update(clock.Now());
  }
  pcm = device.Recording();
  // 33 ms are 1455.3 frames; rounding down keeps the stretch within what has been rendered.
  Measure(pcm, muted, 6 * 1455, level, crossings);
  EXPECT_EQ(level, 0);
  stream.SetMuted(false);
  for (int f = 0; f < 6; ++f) {
    clock.Advance(33);
    stream.Update(clock.Now());
  }
  pcm = device.Recording();
  // Only the last 100 ms of about 198 are measured, which leaves the sound time to come back.
  Measure(pcm, size_t(device.FramesRendered()) - 4410, 4410, level, crossings);
  EXPECT_GT(level, 1000);
}

TEST(MovieStream, ATruncatedMovieEndsEarlyWithoutHanging) {
  for (size_t cut : {SmallMovie().size() / 2, SmallMovie().size() / 5, size_t(3000)}) {
    std::vector<uint8_t> part(SmallMovie().begin(), SmallMovie().begin() + std::ptrdiff_t(cut));
    MovieStream stream;
    MovieOpenResult result = stream.Open(platform::MovieSourceFromBytes(part), nullptr);
    // A cut file may be refused; only one that opens has to play to an end.
    if (result != MovieOpenResult::kOk) continue;
    stream.Run(0);
    int f = 0;
    // The bound of 60 frames turns a movie that never ends into a failed check instead of a
    // hanging test.
    for (; f < 60 && !stream.IsEnded(); ++f) stream.Update(FrameTime(f));
    EXPECT_TRUE(stream.IsEnded()) << cut;
    EXPECT_LT(f, 40) << cut;
  }
}

TEST(MovieStream, FilesThatAreNoMpegMoviesAreRefused) {
  std::mt19937 random(3);
  std::vector<uint8_t> noise(20000);
  for (auto& b : noise) b = uint8_t(random());
  // Both playlists are plain text that names other files. They have to be refused as they are, not
  // followed to what they name.
  const std::string playlist = "ffconcat version 1.0\nfile /etc/passwd\nfile other.mpg\n";
  const std::string hls = "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\nfile:///etc/passwd\n#EXT-X-ENDLIST\n";
  const std::string wav = "RIFF\x24\x00\x00\x00WAVEfmt ";
  std::map<std::string, std::vector<uint8_t>> cases = {
      {"empty", {}},
      {"noise", noise},
      {"playlist", std::vector<uint8_t>(playlist.begin(), playlist.end())},
      {"hls", std::vector<uint8_t>(hls.begin(), hls.end())},
      {"wave", std::vector<uint8_t>(wav.begin(), wav.end())},
  };
  for (const auto& [name, bytes] : cases) {
    MovieStream stream;
    EXPECT_NE(stream.Open(platform::MovieSourceFromBytes(bytes), nullptr), MovieOpenResult::kOk) << name;
    EXPECT_FALSE(stream.IsOpen());
  }
  MovieStream none;
  // A null source has a result of its own, apart from data that can't be played.
  EXPECT_EQ(none.Open(nullptr, nullptr), MovieOpenResult::kNoSource);
}

TEST(MovieStream, DamagedBytesDecodeWithoutHarm) {
  std::mt19937 random(11);
  for (int round = 0; round < 8; ++round) {
    std::vector<uint8_t> bytes = SmallMovie();
    // The xor value is 1 to 255 and never 0, so each hit changes the byte it lands on.
    for (int k = 0; k < 40; ++k) bytes[random() % bytes.size()] ^= uint8_t(1 + random() % 255);
    MovieStream stream;
    if (stream.Open(platform::MovieSourceFromBytes(bytes), nullptr) != MovieOpenResult::kOk) continue;
    stream.Run(0);
    for (int f = 0; f < 45 && !stream.IsEnded(); ++f) {
      stream.Update(FrameTime(f));
      // The pixels are thrown away; the call is there to run the conversion on damaged pictures
      // too.
      if (stream.HasPicture()) Picture(stream);
    }
    // Frame 44 is at 1466 ms, so damage may not stretch the movie far past its one second.
    EXPECT_TRUE(stream.IsEnded());
  }
}

TEST(MovieStream, PicturesBeyondTheLimitsAreRefused) {
  platform::MovieLimits limits;
  // Only the width is over the limit, 160 against 128, and that alone has to be enough.
  limits.maxWidth = 128;
  MovieStream stream;
  EXPECT_EQ(stream.Open(platform::MovieSourceFromMemory(SmallMovie().data(), SmallMovie().size()), nullptr, limits),
            MovieOpenResult::kTooLarge);
}

TEST(MovieSource, TheDisguisedFormReadsAsThePlayedForm) {
  std::vector<uint8_t> movie(5000);
  // Neighbouring bytes differ and the pattern repeats only after 256, so a read that is off by a
  // few bytes can't pass.
  for (size_t i = 0; i < movie.size(); ++i) movie[i] = uint8_t(i * 7 + 3);
  const std::vector<uint8_t> key = {'B', 'M', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  std::vector<uint8_t> disguised = moviegen::Disguise(movie, key);
  ASSERT_EQ(disguised.size(), movie.size() + key.size());
  std::vector<uint8_t> played = movie;
  // The played form is as long as the disguised file, 5013 bytes, with 13 zeros after the movie.
  played.resize(disguised.size(), 0);

  std::unique_ptr<platform::MovieSource> source = platform::MovieSourceFromBytes(disguised);
  // Undisguise works on the source in place: from here on it reads as the played form.
  ASSERT_EQ(platform::Undisguise(source, key), MovieSourceResult::kOk);
  ASSERT_EQ(source->Size(), played.size());
  std::mt19937 random(5);
  for (int k = 0; k < 300; ++k) {
    // Positions go up to 19 past the end and lengths may be 0, so both edges of a read are met.
    uint64_t at = random() % (played.size() + 20);
    size_t n = random() % 40;
    std::vector<uint8_t> got(n, 0xAA);
    int64_t read = source->ReadAt(at, got.data(), n);
    // At 5010 a read of 39 bytes gives 3; at 5013 or beyond it gives 0, which is no error.
    size_t expected = at >= played.size() ? 0 : std::min<size_t>(n, played.size() - at);
    ASSERT_EQ(read, int64_t(expected));
    ASSERT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(expected), played.begin() + std::ptrdiff_t(at)));
  }
  // Another key, or a file too short to hold the key twice, is no disguised movie.
  std::vector<uint8_t> otherKey = key;
  otherKey[5] ^= 1;
  source = platform::MovieSourceFromBytes(disguised);
  EXPECT_EQ(platform::Undisguise(source, otherKey), MovieSourceResult::kNotDisguised);
  std::vector<uint8_t> shortFile(key.begin(), key.end());
  // 25 bytes, one fewer than two keys of 13 need.
  shortFile.resize(key.size() * 2 - 1);
  source = platform::MovieSourceFromBytes(shortFile);
  EXPECT_EQ(platform::Undisguise(source, key), MovieSourceResult::kNotDisguised);
}

TEST(MovieSource, FilesAreOpenedReadOnly) {
  testsupport::TempDir dir;
  const std::vector<uint8_t>& bytes = SmallMovie();
  // The unnamed stream is closed at the end of this statement, so the file is complete before its
  // permissions change and it is opened.
  std::ofstream(dir / "a.mpg", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  // Without write permission, an open that asks for more than reading fails for an ordinary user.
  std::filesystem::permissions(dir / "a.mpg", std::filesystem::perms::owner_read);
  std::unique_ptr<platform::MovieSource> source;
  ASSERT_EQ(platform::OpenMovieFile(dir / "a.mpg", source), MovieSourceResult::kOk);
  EXPECT_EQ(source->Size(), bytes.size());
  MovieStream stream;
  EXPECT_EQ(stream.Open(std::move(source), nullptr), MovieOpenResult::kOk);
  EXPECT_EQ(platform::OpenMovieFile(dir / "missing.mpg", source), MovieSourceResult::kMissing);
  // A directory exists but can't be read as a movie, so it isn't reported as missing.
  EXPECT_EQ(platform::OpenMovieFile(dir.path(), source), MovieSourceResult::kUnreadable);
}

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Every decoded picture of `bytes` hashed, decoded by libavcodec directly with the IDCT `algo`.
uint64_t DecodeHash(const std::vector<uint8_t>& bytes, int algo) {
  // libavformat opens the movie by its path here, so the bytes go through a temporary file.
  testsupport::TempDir dir;
  const std::string path = (dir / "m.mpg").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
  avformat_find_stream_info(format, nullptr);
  int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  const AVCodec* codec = avcodec_find_decoder_by_name("mpeg1video");
  AVCodecContext* c = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c, format->streams[index]->codecpar);
  // The IDCT has to be chosen before avcodec_open2, which sets up the decoder from these fields.
  c->idct_algo = algo;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  c->thread_count = 1;
  avcodec_open2(c, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  std::vector<uint8_t> all;
  // One packet can release no picture or several, so the decoder is emptied each time. Rows are
  // copied by picture width, because linesize may include padding whose bytes aren't part of the
  // picture. Planes 1 and 2 are chroma at half the width and height.
  auto drain = [&] {
    while (avcodec_receive_frame(c, frame) == 0) {
      for (int p = 0; p < 3; ++p)
        for (int y = 0; y < (p ? frame->height / 2 : frame->height); ++y)
          all.insert(all.end(), frame->data[p] + y * frame->linesize[p],
                     frame->data[p] + y * frame->linesize[p] + (p ? frame->width / 2 : frame->width));
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(c, packet) >= 0) drain();
    av_packet_unref(packet);
  }
  // A null packet flushes the decoder, which may hold back pictures for reordering; without it the
  // last ones would be missing from the hash.
  avcodec_send_packet(c, nullptr);
  drain();
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&c);
  avformat_close_input(&format);
  return Hash(all);
}

}  // namespace

// The stream decodes with the simple IDCT where SIMD is there; its pictures must be those of the plain C
// simple IDCT, or the goldens would hold only on one kind of machine.
TEST(MovieStream, TheSimdIdctGivesThePicturesOfThePlainOne) {
  moviegen::MovieRecipe recipe;
  recipe.width = 320;
  recipe.height = 240;
  // A low quantizer keeps more of the fine coefficients, which gives the two IDCTs more chances to
  // round differently.
  recipe.quantizer = 2;
  recipe.audio = false;
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(moviegen::EncodeMovie(recipe, bytes));
  uint64_t plain = DecodeHash(bytes, FF_IDCT_SIMPLE);
  // 0 means that the file didn't open; without this check two failures would count as equal
  // pictures.
  EXPECT_NE(plain, 0u);
  EXPECT_EQ(DecodeHash(bytes, FF_IDCT_SIMPLEAUTO), plain);
}
