// Ogg Vorbis: open codes, the leftover, looping without a gap, the loop position, the end, damaged
// streams and the memory callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DecodeHelpers.h"
#include "core/DebugLog.h"
#include "platform/Sjis.h"
#include "sound/OggVorbis.h"

namespace {

using namespace soundfixtures;

TEST(OggVorbisTest, OpenCodes) {
  Bytes ogg = OggVorbis(Tone(44100, 2, 4410), 2, 44100);
  Bytes damaged = ogg;
  // The first four bytes stay, so the image still begins with the Ogg capture pattern and the
  // failure comes from what follows it.
  std::fill(damaged.begin() + 4, damaged.begin() + 200, 0x42);
  Bytes riff = {'R', 'I', 'F', 'F', 0, 0, 0, 0};
  COggVorbis decoder;
  EXPECT_EQ(decoder.OpenStatic(nullptr, 10), 1);
  EXPECT_EQ(decoder.OpenStatic(riff.data(), riff.size()), 2);
  EXPECT_EQ(decoder.OpenStatic(damaged.data(), damaged.size()), 3);
  // The codes depend on the entry point: the same damaged image gives 3 from OpenStatic but 1 from
  // OpenStream, while the RIFF header gives 2 from both.
  EXPECT_EQ(decoder.OpenStream(damaged.data(), damaged.size()), 1);
  EXPECT_EQ(decoder.OpenStream(riff.data(), riff.size()), 2);
  EXPECT_FALSE(decoder.IsOpen());
  EXPECT_EQ(decoder.GetFormat(), nullptr);
  EXPECT_EQ(decoder.GetTotalLength(), 0u);
  // The object that refused five opens must still take a good stream, so a failed open may leave
  // nothing behind.
  ASSERT_EQ(decoder.OpenStream(ogg.data(), ogg.size()), 0);
  EXPECT_EQ(decoder.GetFormat()->channels, 2);
  EXPECT_EQ(decoder.GetFormat()->avgBytesPerSec, 176400u);
  // The length is in bytes: 4410 frames of two 16-bit samples are 17640.
  EXPECT_EQ(decoder.GetTotalLength(), 4410u * 4);
}

TEST(OggVorbisTest, LeftoverServesSmallRequestsAndTheEndIsSilence) {
  Bytes ogg = OggVorbis(Tone(44100, 2, 44100), 2, 44100);
  std::vector<int16_t> whole = DecodeOggWhole(ogg);
  COggVorbis decoder;
  ASSERT_EQ(decoder.OpenStream(ogg.data(), ogg.size()), 0);
  std::vector<int16_t> got;
  Bytes piece(1000);
  EXPECT_EQ(decoder.Decode(piece.data(), 100, 0), kDecodeFilled);
  auto s = ToSamples(piece.data(), 100);
  got.insert(got.end(), s.begin(), s.end());
  // A request smaller than what the last read left over comes from the leftover alone.
  EXPECT_EQ(decoder.Decode(piece.data(), 100, 0), kDecodeFromLeftover);
  s = ToSamples(piece.data(), 100);
  got.insert(got.end(), s.begin(), s.end());
  int result = 0;
  // Both success codes keep the loop going, as a piece may come from fresh data or from the
  // leftover. The piece that returns kDecodeEnded is not appended here, because only its front
  // part holds sound.
  while ((result = decoder.Decode(piece.data(), uint32_t(piece.size()), 0)) != kDecodeEnded) {
    s = ToSamples(piece.data(), piece.size());
    got.insert(got.end(), s.begin(), s.end());
  }
  s = ToSamples(piece.data(), piece.size());
  // Samples still missing from `got`. Too many decoded samples would wrap this to a huge value,
  // which the next assertion catches before it is used as an offset. With 88200 samples in all,
  // 100 come from the small reads and 88000 from 176 full pieces, so the tail is 100 and the other
  // 400 samples of the last piece must be zero.
  size_t tail = whole.size() - got.size();
  ASSERT_LE(tail, s.size());
  got.insert(got.end(), s.begin(), s.begin() + tail);
  EXPECT_EQ(got, whole);
  EXPECT_TRUE(std::all_of(s.begin() + tail, s.end(), [](int16_t v) { return v == 0; }));
  // The end is a lasting state: asking again reports it again.
  EXPECT_EQ(decoder.Decode(piece.data(), uint32_t(piece.size()), 0), kDecodeEnded);
}

TEST(OggVorbisTest, LoopingJoinsWithoutAGapAndTheLoopPositionRepeats) {
  Bytes ogg = OggVorbis(Tone(44100, 2, 30000), 2, 44100);
  std::vector<int16_t> whole = DecodeOggWhole(ogg);
  ASSERT_EQ(whole.size(), 60000u);
  // The position is in milliseconds and the restart in frames: 500 ms at 44100 Hz is frame 22050.
  // In the last case 300 ms would be frame 13230, but the loop flag wins and the stream restarts
  // at 0.
  struct Case {
    const char* name;
    int loop;
    uint32_t loopPosition;
    size_t restart;  // the frame the stream continues from after its end
  } cases[] = {{"loop flag", 1, 0, 0}, {"loop position", 0, 500, 22050}, {"flag over position", 1, 300, 0}};
  for (const auto& c : cases) {
    COggVorbis decoder;
    ASSERT_EQ(decoder.OpenStream(ogg.data(), ogg.size()), 0);
    decoder.SetLoopPosition(c.loopPosition);
    // Three and a half passes, in pieces that do not divide the stream.
    std::vector<int16_t> got;
    // 7000 stereo frames. The fifth piece covers frames 28000 to 34999 and so crosses the end at
    // 30000. It must still report kDecodeFilled, with the join inside it.
    Bytes piece(7000 * 4);
    while (got.size() < whole.size() * 7 / 2) {
      ASSERT_EQ(decoder.Decode(piece.data(), uint32_t(piece.size()), c.loop), kDecodeFilled) << c.name;
      auto s = ToSamples(piece.data(), piece.size());
      got.insert(got.end(), s.begin(), s.end());
    }
    // The first pass is the whole stream; later passes add only the part from `restart` on, which
    // is 7950 frames for the 500 ms case.
    std::vector<int16_t> expected(whole);
    while (expected.size() < got.size()) expected.insert(expected.end(), whole.begin() + c.restart * 2, whole.end());
    expected.resize(got.size());
    size_t firstDifference = std::mismatch(got.begin(), got.end(), expected.begin()).first - got.begin();
    EXPECT_EQ(firstDifference, got.size()) << c.name << ": differs at frame " << firstDifference / 2;
  }
}

TEST(OggVorbisTest, EndlessLoopsEnd) {
  // A stream of no samples with the loop flag, and a loop position past the end: both end with silence.
  Bytes empty = OggVorbis({}, 1, 22050);
  Bytes oneSecond = OggVorbis(Tone(22050, 1, 22050), 1, 22050);
  // The non-zero fill shows that the silence is written by Decode and was not there before. 50000
  // bytes are 25000 mono frames, more than the one-second stream holds.
  Bytes piece(50000, 0x55);
  COggVorbis a;
  ASSERT_EQ(a.OpenStream(empty.data(), empty.size()), 0);
  EXPECT_EQ(a.Decode(piece.data(), uint32_t(piece.size()), 1), kDecodeEnded);
  EXPECT_TRUE(std::all_of(piece.begin(), piece.end(), [](uint8_t b) { return b == 0; }));
  COggVorbis b;
  ASSERT_EQ(b.OpenStream(oneSecond.data(), oneSecond.size()), 0);
  b.SetLoopPosition(100000);
  int result = 0;
  // The bound turns a decoder that keeps returning without ending into a failed expectation
  // instead of a hang.
  for (int i = 0; i < 4 && result != kDecodeEnded; ++i) result = b.Decode(piece.data(), uint32_t(piece.size()), 0);
  EXPECT_EQ(result, kDecodeEnded);
}

TEST(OggVorbisTest, TruncatedStreamsDecodeWhatIsThereAndEnd) {
  Bytes ogg = OggVorbis(Tone(44100, 2, 88200), 2, 44100);
  for (size_t cut : {ogg.size() / 2, ogg.size() - 7, size_t(5000)}) {
    Bytes part(ogg.begin(), ogg.begin() + cut);
    COggVorbis decoder;
    // A cut may fall inside the headers, so a refused open is accepted; only streams that open
    // have to end.
    if (decoder.OpenStatic(part.data(), part.size()) != 0) continue;
    // 16384 stereo frames a call, so even the uncut stream would need six calls, far below the
    // limit of 100.
    Bytes piece(65536);
    int result = 0, passes = 0;
    while (result != kDecodeEnded && passes < 100)
      result = decoder.Decode(piece.data(), uint32_t(piece.size()), 0), ++passes;
    EXPECT_EQ(result, kDecodeEnded) << cut;
  }
}

TEST(OggVorbisTest, MemoryCallbacks) {
  const uint8_t image[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  COggVorbis o;
  o.SetSource(image, sizeof image);
  uint8_t out[16] = {};
  // The callback counts like fread, in whole items. A zero size or count reads nothing and leaves
  // the position alone, as the position of 6 after the next read of 3 x 2 bytes shows.
  EXPECT_EQ(COggVorbis::ReadMemory(out, 0, 4, &o), 0u);
  EXPECT_EQ(COggVorbis::ReadMemory(out, 4, 0, &o), 0u);
  EXPECT_EQ(COggVorbis::ReadMemory(out, 3, 2, &o), 2u);
  EXPECT_EQ(COggVorbis::TellMemory(&o), 6);
  // Four bytes are left: one whole item of 3, though all four are copied.
  EXPECT_EQ(COggVorbis::ReadMemory(out, 3, 5, &o), 1u);
  EXPECT_EQ(out[3], 9);
  EXPECT_EQ(COggVorbis::ReadMemory(out, 1, 1, &o), 0u);
  struct Seek {
    ogg_int64_t offset;
    int origin;
    int result;
    long position;
  } seeks[] = {{3, SEEK_SET, 0, 3},  {2, SEEK_CUR, 0, 5}, {-1, SEEK_END, 0, 9},        {-20, SEEK_CUR, -1, 9},
               {5, SEEK_END, 0, 15}, {7, 99, 0, 0},       {INT64_MAX, SEEK_END, -1, 0}};
  // The rows run in order on one object, each starting where the last one ended. A failed seek
  // keeps the position (9 after -20), seeking past the end is allowed (15), and an unknown origin
  // reports success at position 0. The last row must fail because adding the size of 10 to
  // INT64_MAX would overflow.
  for (const auto& s : seeks) {
    EXPECT_EQ(COggVorbis::SeekMemory(&o, s.offset, s.origin), s.result) << s.offset << " " << s.origin;
    EXPECT_EQ(COggVorbis::TellMemory(&o), s.position) << s.offset << " " << s.origin;
  }
  (void)COggVorbis::SeekMemory(&o, 0, 5);
  EXPECT_EQ(DebugLog().GetLastMessage(), sjis(u8"COggVorbis::fseek_memoryで無効なorigin"));
  EXPECT_EQ(COggVorbis::CloseMemory(&o), 0);
}

}  // namespace
