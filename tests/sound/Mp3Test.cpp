// The MP3 frame parse and its codes, tags left out, MPEG-2 refused, MP3 in pieces against MP3 whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DecodeHelpers.h"
#include "core/DebugLog.h"
#include "platform/Mpg123Decoder.h"
#include "platform/Sjis.h"
#include "sound/Acm.h"
#include "sound/Mp3.h"

namespace {

using namespace soundfixtures;

TEST(Mp3Test, HeaderParseCodes) {
  // Puts the given head in front of 0x55 filler, which holds no 0xFF and so can't offer a second
  // frame sync further on.
  auto file = [](std::initializer_list<uint8_t> head, size_t size = 400) {
    Bytes b(head);
    b.resize(size, 0x55);
    return b;
  };
  // ID3v2 sizes carry seven bits a byte: 0x7F, 0x7F is 127 * 128 + 127 = 16383, far beyond the 400
  // bytes.
  Bytes tagPastEnd = file({'I', 'D', '3', 3, 0, 0, 0, 0, 0x7F, 0x7F});
  Bytes tagLeavesTooLittle = file({'I', 'D', '3', 3, 0, 0, 0, 0, 2, 0x10});  // 10 + 272 of 400
  struct Case {
    const char* name;
    Bytes image;
    int acm, mp3;
  } cases[] = {
      {"128 bytes", file({0xFF, 0xFB, 0x90, 0x00}, 128), 5, 1},
      {"tag size past the end", tagPastEnd, 6, 1},
      {"tag leaves under 128 bytes", tagLeavesTooLittle, 6, 1},
      {"no sync", file({0xFE, 0xFB, 0x90, 0x00}), 7, 1},
      {"mpeg-2", file({0xFF, 0xF3, 0x90, 0x00}), 8, 1},
      {"layer bits 00", file({0xFF, 0xF9, 0x90, 0x00}), 1, 1},
      {"reserved sample rate", file({0xFF, 0xFB, 0x9C, 0x00}), 1, 1},
      {"bit rate index 0", file({0xFF, 0xFB, 0x00, 0x00}), 1, 1},
      {"bit rate index 15", file({0xFF, 0xFB, 0xF0, 0x00}), 1, 1},
  };
  // CAcm tells the reasons apart by code while CMp3 answers 1 to each of them. Fresh objects keep
  // one case from affecting the next.
  for (const auto& c : cases) {
    CAcm acm;
    EXPECT_EQ(acm.Open(c.image.data(), c.image.size()), c.acm) << c.name;
    CMp3 mp3;
    EXPECT_EQ(mp3.Open(c.image.data(), c.image.size()), c.mp3) << c.name;
  }
  CAcm acm;
  Bytes layer = file({0xFF, 0xF9, 0x90, 0x00});
  (void)acm.Open(layer.data(), layer.size());
  // Reads the last message logged, so it must directly follow the failing Open.
  EXPECT_EQ(DebugLog().GetLastMessage(), sjis(u8"CAcm::Open MP3が無効なレイヤ"));
  CMp3 none;
  EXPECT_EQ(none.Open(nullptr, 0), 2);
}

TEST(Mp3Test, Id3TagsAreLeftOutAndTheFirstFrameKept) {
  for (uint16_t channels : {1, 2}) {
    Bytes plain = Mp3(Tone(44100, channels, 44100), channels, 44100);
    Bytes tagged = WithId3Tags(plain);
    CAcm a, b;
    ASSERT_EQ(a.Open(plain.data(), plain.size()), 0);
    ASSERT_EQ(b.Open(tagged.data(), tagged.size()), 0);
    EXPECT_EQ(a.GetDestinationFormat().channels, channels);
    EXPECT_EQ(a.GetDestinationFormat().samplesPerSec, 44100u);
    std::vector<int16_t> pcmA = ConvertWhole(a), pcmB = ConvertWhole(b);
    // Equal samples show that neither tag was decoded as sound and no audio was cut off with them.
    EXPECT_EQ(pcmA, pcmB);
    // Every frame decoded, the first included: the file's whole length in 1152-sample frames.
    platform::Mpg123Decoder reference;
    ASSERT_TRUE(reference.Open(44100, channels));
    // The spare 100000 bytes leave room for a longer decode, which then shows as a difference
    // instead of being cut short.
    Bytes direct(pcmA.size() * 2 + 100000);
    size_t produced = 0;
    ASSERT_TRUE(reference.Decode(plain.data(), plain.size(), direct.data(), direct.size(), produced));
    EXPECT_EQ(ToSamples(direct.data(), produced), pcmA);
    // MP3 holds whole frames: 44100 samples per channel need 39 of them, which is 44928.
    EXPECT_GE(pcmA.size(), size_t(44100) * channels);
  }
}

TEST(Mp3Test, MpegTwoIsRejected) {
  Bytes mpeg2 = Mp3(Tone(22050, 2, 22050), 2, 22050, 64);
  ASSERT_EQ(mpeg2[0], 0xFF);
  // Below 0xF8 the two version bits after the sync are not both set, so the frame is not MPEG-1.
  // This checks the fixture before the refusal is tested.
  ASSERT_LT(mpeg2[1], 0xF8);
  CAcm acm;
  EXPECT_EQ(acm.Open(mpeg2.data(), mpeg2.size()), 8);
  CMp3 mp3;
  EXPECT_EQ(mp3.OpenStream(mpeg2.data(), mpeg2.size()), 1);
}

TEST(Mp3Test, StreamingInPiecesGivesTheWholeDecodeThenSilence) {
  // 10 s: more than the 32 pieces of ten frames streaming needs.
  Bytes file = WithId3Tags(Mp3(Tone(44100, 2, 441000), 2, 44100));
  CAcm whole;
  ASSERT_EQ(whole.Open(file.data(), file.size()), 0);
  std::vector<int16_t> expected = ConvertWhole(whole);

  CMp3 stream;
  ASSERT_EQ(stream.OpenStream(file.data(), file.size()), 0);
  EXPECT_EQ(stream.RingCapacity(), stream.GetDestinationBlockSize() * CMp3::kRingChunks);
  std::vector<int16_t> got;
  // Half a second: 22050 frames of four bytes.
  Bytes piece(88200);
  int result = 0;
  // Ten seconds take about 20 pieces; the limit of 40 ends the loop if 99 never comes. The piece
  // that returns 99 is appended too, as it may still hold the last of the sound.
  for (int i = 0; i < 40 && result != 99; ++i) {
    result = stream.CopyPcm(piece.data(), uint32_t(piece.size()), 0);
    auto samples = ToSamples(piece.data(), piece.size());
    got.insert(got.end(), samples.begin(), samples.end());
  }
  EXPECT_EQ(result, 99);
  EXPECT_TRUE(stream.IsEnded());
  ASSERT_GE(got.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got.begin()));
  // What follows the decoded sound in the final piece must be zeros, not leftovers of an earlier
  // piece.
  EXPECT_TRUE(std::all_of(got.begin() + expected.size(), got.end(), [](int16_t s) { return s == 0; }));

  // Reset starts again from the first frame.
  stream.Reset();
  ASSERT_NE(stream.CopyPcm(piece.data(), uint32_t(piece.size()), 0), 99);
  auto again = ToSamples(piece.data(), piece.size());
  EXPECT_TRUE(std::equal(again.begin(), again.end(), expected.begin()));

  // Looping, the stream runs on past its end without silence.
  stream.Reset();
  // Thirty half-second pieces make 15 s, so the 10 s file has to wrap round once.
  for (int i = 0; i < 30; ++i) {
    ASSERT_NE(stream.CopyPcm(piece.data(), uint32_t(piece.size()), 1), 99) << i;
    auto samples = ToSamples(piece.data(), piece.size());
    ASSERT_TRUE(std::any_of(samples.begin(), samples.end(), [](int16_t s) { return s != 0; })) << i;
  }
}

TEST(Mp3Test, ShortSourcesCannotStreamButConvertWhole) {
  // 5 s holds fewer than 32 pieces of ten frames; 32 s of PCM WAVE would be needed for a WAVE stream.
  Bytes mp3 = Mp3(Tone(44100, 1, 220500), 1, 44100);
  CMp3 stream;
  // Ten frames are 11520 samples, about 0.26 s, so 32 pieces need some 8.4 s at 44100 Hz.
  EXPECT_EQ(stream.OpenStream(mp3.data(), mp3.size()), 1);
  CAcm whole;
  EXPECT_EQ(whole.Open(mp3.data(), mp3.size()), 0);
  // A WAVE piece is one second, here 8000 samples of two bytes: 31 s falls short of 32 pieces and
  // 33 s is enough. The same object opens properly after two refusals.
  Bytes wave = PcmWave(Tone(8000, 1, 8000 * 31), 1, 8000);
  EXPECT_EQ(stream.OpenStream(wave.data(), wave.size()), 1);
  wave = PcmWave(Tone(8000, 1, 8000 * 33), 1, 8000);
  EXPECT_EQ(stream.OpenStream(wave.data(), wave.size()), 0);
  EXPECT_EQ(stream.ChunkSize(), 16000u);
}

}  // namespace
