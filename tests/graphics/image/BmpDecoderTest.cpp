// BMP decoding: the three accepted layouts and every way a header can disagree with its data.
#include <gtest/gtest.h>

#include "graphics/image/BmpDecoder.h"
#include "graphics/image/ImageFixtures.h"

using fixtures::Bytes;

namespace {

// Feeds a complete in-memory file to DecodeBmp and passes back the result code. The tests build
// valid bytes with MakeBmp, sometimes alter them, decode them here, and then check both the code
// and the image, since a failed decode must also leave the pixels empty.
int Decode(const Bytes& file, DecodedImage& image, ImageLimits limits = {}) {
  return DecodeBmp(file.data(), file.size(), image, limits);
}

// Compares colour only; alpha is left to the tests because a plain 24-bit file has none.
// Pattern(1, 2) is blue 13, green 61, red 35, so a flipped row or swapped channel shows up.
void ExpectPixelsArePattern(const DecodedImage& image) {
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      fixtures::Bgra want = fixtures::Pattern(x, y);
      const uint8_t* p = image.Pixel(x, y);
      ASSERT_EQ(p[0], want.b) << x << "," << y;
      ASSERT_EQ(p[1], want.g) << x << "," << y;
      ASSERT_EQ(p[2], want.r) << x << "," << y;
    }
}

// Row padding and the two spare rows below the picture are zero.
void ExpectPaddingZero(const DecodedImage& image) {
  // Needs storage for height + 2 rows. Picture rows are checked from byte width * 3, also for
  // 32-bit files, because decoded pixels take three bytes.
  for (int y = 0; y < image.height + 2; ++y)
    for (ptrdiff_t i = (y < image.height ? image.width * 3 : 0); i < image.pitch; ++i)
      ASSERT_EQ(image.pixels[y * image.pitch + i], 0) << "row " << y << " byte " << i;
}

}  // namespace

TEST(BmpDecoder, Plain24BitHasNoAlphaAndTopRowFirst) {
  DecodedImage image;
  ASSERT_EQ(Decode(fixtures::MakeBmp(5, 3, 24), image), kImageOk);
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.height, 3);
  // Five pixels take 15 bytes, rounded up to a multiple of four.
  EXPECT_EQ(image.pitch, 16);
  EXPECT_FALSE(image.hasAlpha);
  ExpectPixelsArePattern(image);
  ExpectPaddingZero(image);
  for (uint8_t a : image.alpha) ASSERT_EQ(a, 0);
}

TEST(BmpDecoder, Attached24BitAlphaPlaneIsFlipped) {
  Bytes file = fixtures::MakeBmp(5, 3, 24, /*attachAlpha=*/true);
  // The last stored plane row is picture row 0.
  const size_t plane = file.size() - 15;
  // The plane has no row padding, so stored row 2 starts at 2 * 5 = 10.
  file[plane + 10] = 0xA1;  // stored row 2, first byte
  file[plane + 0] = 0x0B;   // stored row 0, first byte
  DecodedImage image;
  ASSERT_EQ(Decode(file, image), kImageOk);
  EXPECT_TRUE(image.hasAlpha);
  ExpectPixelsArePattern(image);
  EXPECT_EQ(image.Alpha(0, 0), 0xA1);
  EXPECT_EQ(image.Alpha(0, 2), 0x0B);
  // Column 0 is left out because two of its bytes were overwritten above.
  for (int y = 0; y < 3; ++y)
    for (int x = 1; x < 5; ++x) ASSERT_EQ(image.Alpha(x, y), fixtures::Pattern(x, y).a);
}

TEST(BmpDecoder, ThirtyTwoBitKeepsFourthByteAsAlpha) {
  DecodedImage image;
  ASSERT_EQ(Decode(fixtures::MakeBmp(3, 4, 32), image), kImageOk);
  EXPECT_TRUE(image.hasAlpha);
  // Three pixels of three bytes are 9, padded to 12. Unconverted four-byte pixels would also give
  // 12, so it is the zero padding check that tells them apart.
  EXPECT_EQ(image.pitch, 12);
  ExpectPixelsArePattern(image);
  ExpectPaddingZero(image);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) ASSERT_EQ(image.Alpha(x, y), fixtures::Pattern(x, y).a);
}

TEST(BmpDecoder, OtherBitDepthsAreInvalidFormat) {
  // The fixture's sizes are consistent at each depth, which leaves the bit count as the reason for
  // refusal.
  for (int bits : {1, 4, 8, 16}) {
    DecodedImage image;
    EXPECT_EQ(Decode(fixtures::MakeBmp(4, 4, bits), image), kImageBadFormat) << bits;
    EXPECT_TRUE(image.pixels.empty());
  }
}

TEST(BmpDecoder, HeadersThatDisagreeWithTheDataAreDamaged) {
  struct Case {
    const char* what;
    // Breaks one thing in an otherwise valid file.
    std::function<void(Bytes&)> mutate;
    ImageLimits limits;
  };
  const ImageLimits none{};
  const Case cases[] = {
      {"shorter than the headers", [](Bytes& b) { b.resize(53); }, none},
      {"zero width", [](Bytes& b) { fixtures::Put32(b, 18, 0); }, none},
      {"zero height", [](Bytes& b) { fixtures::Put32(b, 22, 0); }, none},
      {"negative (top-down) height", [](Bytes& b) { fixtures::Put32(b, 22, static_cast<uint32_t>(-3)); }, none},
      {"negative width", [](Bytes& b) { fixtures::Put32(b, 18, 0x80000000u); }, none},
      {"width x height overflows 32 bits",
       [](Bytes& b) {
         // The product is 4,294,836,225, beyond a signed 32-bit integer.
         fixtures::Put32(b, 18, 0xFFFF);
         fixtures::Put32(b, 22, 0xFFFF);
       },
       ImageLimits{ImageLimits::kHardMaxSize}},
      {"rows past the end within the limits", [](Bytes& b) { fixtures::Put32(b, 22, 16000); }, none},
      {"pixel offset past the end", [](Bytes& b) { fixtures::Put32(b, 10, 0xFFFFFFF0u); }, none},
      {"last row's padding missing", [](Bytes& b) { b.pop_back(); }, none},
      {"alpha plane one byte short",
       [](Bytes& b) {
         // Announces an alpha plane of 15 bytes, then supplies 14.
         fixtures::Put16(b, 6, 1);
         b.resize(b.size() + 5 * 3 - 1);
       },
       none},
      {"wider than the picture-size limit", [](Bytes&) {}, ImageLimits{4}},
  };
  for (const Case& c : cases) {
    // A fresh file of 54 + 3 * 16 = 102 bytes keeps one case's change out of the next.
    Bytes file = fixtures::MakeBmp(5, 3, 24);
    c.mutate(file);
    DecodedImage image;
    EXPECT_EQ(Decode(file, image, c.limits), kImageDamaged) << c.what;
    EXPECT_TRUE(image.pixels.empty()) << c.what;
  }
}

TEST(BmpDecoder, PixelOffsetDecidesWhereRowsStart) {
  // Extra bytes between the headers and the rows (a colour table, say) are skipped.
  Bytes file = fixtures::MakeBmp(2, 2, 24);
  file.insert(file.begin() + 54, 12, 0xEE);
  // Without this the decoder would take the 0xEE filler for pixels.
  fixtures::Put32(file, 10, 54 + 12);
  DecodedImage image;
  ASSERT_EQ(Decode(file, image), kImageOk);
  ExpectPixelsArePattern(image);
}

TEST(BmpDecoder, NoStorageIsResultOne) {
  // The file is valid, so the refused allocation alone decides the result.
  struct Refusing : ImageSink {
    bool Allocate(int, int, bool, ImageTarget&) override { return false; }
  } sink;
  Bytes file = fixtures::MakeBmp(2, 2, 32);
  EXPECT_EQ(DecodeBmp(file.data(), file.size(), sink, {}), kImageNotFound);
}
