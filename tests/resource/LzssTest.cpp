// LZSS: the fast decoder against a plain ring decoder, the edge tokens, and encoder round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "resource/Lzss.h"

namespace {

// The textbook decoder: a zeroed 4096-byte ring written from 0xFEE, one byte at a time.
std::vector<uint8_t> RingDecode(const std::vector<uint8_t>& src, size_t outputSize) {
  std::vector<uint8_t> out;
  uint8_t ring[4096] = {};
  size_t r = 0xFEE, s = 0;
  unsigned flags = 0;
  while (out.size() < outputSize) {
    flags >>= 1;
    if (!(flags & 0x100)) {
      if (s >= src.size()) break;
      flags = src[s++] | 0xFF00;
    }
    if (flags & 1) {
      if (s >= src.size()) break;
      out.push_back(src[s]);
      ring[r] = src[s++];
      r = (r + 1) & 0xFFF;
    } else {
      if (s + 2 > src.size()) break;
      size_t p = src[s] | ((src[s + 1] & 0xF0) << 4);
      size_t len = (src[s + 1] & 0x0F) + 3;
      s += 2;
      for (size_t k = 0; k < len && out.size() < outputSize; ++k) {
        uint8_t c = ring[(p + k) & 0xFFF];
        out.push_back(c);
        ring[r] = c;
        r = (r + 1) & 0xFFF;
      }
    }
  }
  return out;
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& src, size_t outputSize, size_t* produced = nullptr) {
  // One guard byte past the end catches a write beyond outputSize.
  std::vector<uint8_t> out(outputSize + 1, 0xA5);
  size_t n = DecodeLzss(src.data(), src.size(), out.data(), outputSize);
  EXPECT_EQ(out[outputSize], 0xA5) << "wrote past the output size";
  if (produced) *produced = n;
  out.resize(n);
  return out;
}

std::vector<uint8_t> Bytes(std::string_view s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

TEST(Lzss, MatchFirstCopiesInitialZeros) {
  // Flag 0: a match of length 18 at ring position 0, then nothing else is needed.
  std::vector<uint8_t> src = {0x00, 0x00, 0x0F};
  EXPECT_EQ(Decode(src, 18), std::vector<uint8_t>(18, 0));
}

TEST(Lzss, SizeZeroReadsNothing) {
  EXPECT_EQ(DecodeLzss(nullptr, 0, nullptr, 0), 0u);
  size_t consumed = 99;
  uint8_t src[] = {0xFF, 'a'};
  EXPECT_EQ(DecodeLzss(src, sizeof src, nullptr, 0, &consumed), 0u);
  EXPECT_EQ(consumed, 0u);
}

TEST(Lzss, LastMatchIsCutAtTheSize) {
  // Literal 'a' then a match of 18 from the 'a' just written (position 0xFEE): run of a's cut at 5.
  std::vector<uint8_t> src = {0x01, 'a', 0xEE, 0xFF};
  EXPECT_EQ(Decode(src, 5), Bytes("aaaaa"));
}

TEST(Lzss, StreamEndingEarlyStopsWithinBounds) {
  size_t produced = 0;
  // A flag byte promising literals, then only two of them; and a match cut to one byte.
  EXPECT_EQ(Decode({0xFF, 'x', 'y'}, 100, &produced), Bytes("xy"));
  EXPECT_EQ(produced, 2u);
  Decode({0x00, 0x12}, 100, &produced);
  EXPECT_EQ(produced, 0u);
}

TEST(Lzss, AgreesWithTheRingDecoderOnRandomStreams) {
  // Random token streams exercise every distance, overlap and the zero prefix, on both decoder paths.
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    size_t srcLen = rng() % 3000;
    std::vector<uint8_t> src(srcLen);
    int style = round % 4;
    for (auto& b : src) b = static_cast<uint8_t>(style == 0 ? rng() : style == 1 ? (rng() & 0x11) : rng() % 7);
    size_t outputSize = rng() % 20000;
    std::vector<uint8_t> expected = RingDecode(src, outputSize);
    ASSERT_EQ(Decode(src, outputSize), expected) << "round " << round;
  }
}

TEST(Lzss, AgreesWithTheRingDecoderOnShortDistances) {
  // Matches 1 to 20 bytes back, every length: the periodic-pattern copies of the fast path.
  std::mt19937 rng(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> src;
    size_t o = 0;
    while (src.size() < 4000) {
      unsigned flags = rng() & 0xFF;
      src.push_back(static_cast<uint8_t>(flags));
      for (int t = 0; t < 8; ++t) {
        if (flags & (1u << t)) {
          src.push_back(static_cast<uint8_t>(rng()));
          ++o;
        } else {
          size_t distance = 1 + rng() % 20, length = 3 + rng() % 16;
          size_t ring = (0xFEE + o - distance) & 0xFFF;
          src.push_back(static_cast<uint8_t>(ring));
          src.push_back(static_cast<uint8_t>(((ring >> 4) & 0xF0) | (length - 3)));
          o += length;
        }
      }
    }
    ASSERT_EQ(Decode(src, o), RingDecode(src, o)) << "round " << round;
  }
}

TEST(Lzss, EncoderRoundTripsAndIsDeterministic) {
  std::mt19937 rng(11);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back(Bytes("a"));
  inputs.push_back(std::vector<uint8_t>(100000, 0));
  inputs.push_back(std::vector<uint8_t>(5000, 0x41));
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "[name]Line " + std::to_string(i % 37) + " of the story,\r\n";
  inputs.push_back(Bytes(text));
  std::vector<uint8_t> noise(70000);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  inputs.push_back(noise);
  std::vector<uint8_t> periodic(50000);
  for (size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<uint8_t>((i % 4099) * 7 + (i % 3));
  inputs.push_back(periodic);

  for (const auto& input : inputs) {
    std::vector<uint8_t> packed = EncodeLzss(input.data(), input.size());
    EXPECT_EQ(packed, EncodeLzss(input.data(), input.size()));
    EXPECT_LE(packed.size(), input.size() + input.size() / 8 + 1);
    size_t produced = 0;
    EXPECT_EQ(Decode(packed, input.size(), &produced), input) << "input of " << input.size() << " bytes";
    EXPECT_EQ(RingDecode(packed, input.size()), input);
  }
  // Real matches, not literals only.
  std::vector<uint8_t> packedText = EncodeLzss(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_LT(packedText.size(), text.size() / 4);
  // Zeros reach the format's best ratio: 18 bytes a 2-byte match, 8 matches a flag byte.
  EXPECT_LE(EncodeLzss(inputs[2].data(), inputs[2].size()).size(), 100000u * 17 / 144 + 3);
}
