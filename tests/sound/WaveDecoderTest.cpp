// The RIFF reader, both ADPCM decoders against blocks worked out by hand and against their encoders, and
// A-law and mu-law.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "DecodeHelpers.h"
#include "platform/AcmStream.h"
#include "sound/Acm.h"
#include "sound/WaveFile.h"

namespace {

using namespace soundfixtures;

// The good image has a 44-byte header with the "fmt " size at offset 16 and the data size at 40,
// followed by 100 mono 16-bit samples, 200 bytes. The other cases damage copies of it at those
// offsets.
TEST(WaveFileTest, ChunksAreFoundAndCheckedAgainstTheImage) {
  Bytes good = PcmWave(Tone(8000, 1, 100), 1, 8000);
  // Writes the size in little-endian order into a copy, so good stays intact for the other cases.
  // The huge size 0x7FFFFFF0 passes the largest signed 32-bit value once the chunk's own offset is
  // added to it.
  auto withFmtSize = [&](uint32_t size) {
    Bytes b = good;
    b[16] = uint8_t(size), b[17] = uint8_t(size >> 8), b[18] = uint8_t(size >> 16), b[19] = uint8_t(size >> 24);
    return b;
  };
  Bytes longData = good;
  longData[40] = 0x00, longData[41] = 0x10;  // data claims 4096 bytes of 200
  // 36 bytes are the 12-byte RIFF header and the 24-byte "fmt " chunk, so the image ends where
  // "data" would begin. The RIFF size is set to match: 36 - 8 = 28.
  Bytes noData(good.begin(), good.begin() + 36);
  noData[4] = 28;
  Bytes junkFirst = good;
  // An odd-sized chunk before "fmt ": the pad byte must be skipped.
  Bytes junk = {'J', 'U', 'N', 'K', 3, 0, 0, 0, 1, 2, 3, 0};
  // Offset 12 is just behind "WAVE". The RIFF size is not raised for the 12 bytes inserted, and
  // all 200 data bytes are still expected.
  junkFirst.insert(junkFirst.begin() + 12, junk.begin(), junk.end());
  struct Case {
    const char* name;
    Bytes image;
    WaveParse result;
    uint32_t dataBytes;
  } cases[] = {
      {"good", good, WaveParse::kOk, 200},
      {"empty", {}, WaveParse::kNoImage, 0},
      {"not riff", Bytes(good.begin() + 4, good.end()), WaveParse::kNotWave, 0},
      {"fmt under 16", withFmtSize(14), WaveParse::kNoFmt, 0},
      {"fmt past the end", withFmtSize(0x7FFFFFF0), WaveParse::kNoFmt, 0},
      {"no data", noData, WaveParse::kNoData, 0},
      {"data past the end is clamped", longData, WaveParse::kOk, 200},
      {"odd chunk first", junkFirst, WaveParse::kOk, 200},
  };
  for (const auto& c : cases) {
    WaveImage wave;
    // An empty vector may return a non-null pointer from data(), so the empty case passes nullptr
    // explicitly.
    EXPECT_EQ(ParseWave(c.image.empty() ? nullptr : c.image.data(), c.image.size(), wave), c.result) << c.name;
    EXPECT_EQ(wave.dataBytes, c.dataBytes) << c.name;
    if (c.result == WaveParse::kOk) {
      EXPECT_EQ(wave.format.channels, 1) << c.name;
      EXPECT_EQ(wave.format.samplesPerSec, 8000u) << c.name;
    }
  }
}

// Blocks worked out by hand from the two algorithms.
TEST(AdpcmTest, KnownBlocksDecodeToKnownPcm) {
  // In the rising IMA block the header gives sample 0 and step index 0, which is step 7. Nibble 7
  // adds 7 + 3 + 1 + 0 = 11 and raises the index by 8 to step 16, which adds 16 + 8 + 4 + 2 = 30,
  // giving 41. Eight bytes hold one header sample and eight nibbles, hence 9 samples. The
  // Microsoft block puts out its older sample, 50, before 100; then 2 * 100 - 50 + 1 * 16 = 166.
  struct Case {
    const char* name;
    WaveFormat format;
    Bytes data;
    std::vector<int16_t> pcm;
  } cases[] = {
      {"ima rising",
       {0x11, 1, 8000, 4000, 8, 4, {9, 0}},
       {0, 0, 0, 0, 0x77, 0x77, 0x77, 0x77},
       {0, 11, 41, 104, 240, 533, 1164, 2521, 5431}},
      {"ima falling, sign bit",
       {0x11, 1, 8000, 4000, 8, 4, {9, 0}},
       {0xE8, 0x03, 10, 0, 0x8F, 0, 0, 0},
       {1000, 966, 961, 965, 969, 972, 975, 978, 980}},
      {"ms predictor 1",
       {2, 1, 8000, 4000, 11, 4, {10, 0, 1, 0, 0, 1, 0, 0}},  // one table entry: (256, 0)... replaced below
       {1, 16, 0, 100, 0, 50, 0, 0x10, 0xF7, 0x80, 0x00},
       {50, 100, 166, 232, 282, 444, 302, 160, 18, -124}},
  };
  // The Microsoft case uses the standard table, where entry 1 is (512, -256).
  cases[2].format.extra = {10, 0, 7, 0};
  // Seven coefficient pairs, as the count 7 in the bytes before them says. The cast keeps the bit
  // pattern of the negative ones.
  for (int16_t v : {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232})
    Put16(cases[2].format.extra, uint16_t(v));
  for (const auto& c : cases) {
    Bytes wave = Wave(c.format, c.data);
    WaveImage image;
    ASSERT_EQ(ParseWave(wave.data(), wave.size(), image), WaveParse::kOk);
    CAcm acm;
    ASSERT_EQ(acm.OpenFormat(image.format, image.data, image.dataBytes), 0) << c.name;
    EXPECT_EQ(acm.GetDestinationFormat().bitsPerSample, 16);
    EXPECT_EQ(ConvertWhole(acm), c.pcm) << c.name;
  }
}

TEST(AdpcmTest, EncodedTonesDecodeToTheEncodersReconstruction) {
  for (uint16_t channels : {1, 2}) {
    // 5000 frames: the last block is cut short.
    std::vector<int16_t> tone = Tone(22050, channels, 5000);
    // Filled by the encoders with what a decoder should get back. ADPCM is lossy, so only this
    // reconstruction, not the tone, can be compared exactly.
    std::vector<int16_t> ima, ms;
    // The block grows with the channels, so mono and stereo blocks hold equally many frames. For
    // IMA that is 1 + 252 * 2 = 505 frames, so 5000 frames fill nine blocks and leave 455.
    Bytes imaWave = ImaAdpcmWave(tone, channels, 22050, uint16_t(256 * channels), &ima);
    Bytes msWave = MsAdpcmWave(tone, channels, 22050, uint16_t(256 * channels), &ms);
    for (auto [wave, expected] : {std::pair{&imaWave, &ima}, std::pair{&msWave, &ms}}) {
      WaveImage image;
      ASSERT_EQ(ParseWave(wave->data(), wave->size(), image), WaveParse::kOk);
      CAcm acm;
      ASSERT_EQ(acm.OpenFormat(image.format, image.data, image.dataBytes), 0);
      std::vector<int16_t> pcm = ConvertWhole(acm);
      EXPECT_EQ(pcm, *expected) << "tag " << image.format.formatTag << " channels " << channels;
      // And near the tone it encodes.
      double error = 0;
      // An encoder and a decoder sharing one mistake would still agree with each other; the mean
      // distance from the tone catches that.
      for (size_t i = 0; i < tone.size(); ++i) error += std::abs(pcm[i] - tone[i]);
      EXPECT_LT(error / tone.size(), 400.0);
    }
  }
}

TEST(AdpcmTest, UndecodableFormatsHaveNoConversion) {
  // Each format is well formed as a RIFF chunk and fails only on its content. The 8-byte stereo
  // IMA block is used up by two 4-byte channel headers. 0xFF, 0x0F claims 4095 samples where 256
  // bytes hold 505. The short Microsoft table announces seven pairs and brings two bytes.
  struct Case {
    const char* name;
    WaveFormat format;
  } cases[] = {
      {"ima no channels", {0x11, 0, 8000, 4000, 256, 4, {}}},
      {"ima three channels", {0x11, 3, 8000, 4000, 256, 4, {}}},
      {"ima block smaller than header", {0x11, 2, 8000, 4000, 8, 4, {}}},
      {"ima claims more samples than the block holds", {0x11, 1, 8000, 4000, 256, 4, {0xFF, 0x0F}}},
      {"ms block align 0", {2, 1, 8000, 4000, 0, 4, {}}},
      {"ms coefficient table cut short", {2, 1, 8000, 4000, 256, 4, {0xF4, 1, 7, 0, 0, 1}}},
      {"wma", {0x161, 2, 44100, 16000, 2230, 16, {}}},
      {"float", {3, 2, 44100, 352800, 8, 32, {}}},
  };
  for (const auto& c : cases) {
    Bytes wave = Wave(c.format, Bytes(1024, 0x11));
    WaveImage image;
    ASSERT_EQ(ParseWave(wave.data(), wave.size(), image), WaveParse::kOk);
    CAcm acm;
    EXPECT_EQ(acm.OpenFormat(image.format, image.data, image.dataBytes), 1) << c.name;
  }
  // Damaged headers inside a good format decode as silence of the block's length, not as a failure.
  WaveFormat ima{0x11, 1, 8000, 4000, 8, 4, {9, 0}};
  // The header holds sample 10000 and step index 200, while the IMA step table ends at 88. The
  // whole block becomes silence, including the header's own sample, so nine zeros come out.
  Bytes wave = Wave(ima, {0x10, 0x27, 200, 0, 0x77, 0x77, 0x77, 0x77});
  WaveImage image;
  ASSERT_EQ(ParseWave(wave.data(), wave.size(), image), WaveParse::kOk);
  CAcm acm;
  ASSERT_EQ(acm.OpenFormat(image.format, image.data, image.dataBytes), 0);
  EXPECT_EQ(ConvertWhole(acm), std::vector<int16_t>(9, 0));
}

// The inputs are the smallest and largest codes of each sign. A-law has no zero, so its smallest
// values are 8 and -8; mu-law has two codes for zero, 0xFF and 0x7F.
TEST(AlawMulawTest, CompandedSamplesExpandToTheirLinearValues) {
  struct Case {
    uint16_t tag;
    Bytes in;
    std::vector<int16_t> out;
  } cases[] = {
      {6, {0xD5, 0x55, 0xAA, 0x2A}, {8, -8, 32256, -32256}},
      {7, {0xFF, 0x7F, 0x80, 0x00}, {0, 0, 32124, -32124}},
  };
  for (const auto& c : cases) {
    Bytes wave = Wave({c.tag, 1, 8000, 8000, 1, 8, {}}, c.in);
    WaveImage image;
    ASSERT_EQ(ParseWave(wave.data(), wave.size(), image), WaveParse::kOk);
    CAcm acm;
    ASSERT_EQ(acm.OpenFormat(image.format, image.data, image.dataBytes), 0);
    EXPECT_EQ(ConvertWhole(acm), c.out) << "tag " << c.tag;
  }
}

}  // namespace
