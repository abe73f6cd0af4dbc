// PNG decoding: every colour type and bit depth to 8-bit blue, green, red and alpha, and damaged files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "graphics/image/ImageFixtures.h"
#include "graphics/image/PngDecoder.h"

using fixtures::Bytes;
using fixtures::PngLayout;

namespace {

// Sample of channel c at (x, y) in a file of the given depth; differs between pixels and channels.
uint32_t Sample(int x, int y, int c, int depth) {
  // Even at depth 1 the mask leaves something to compare: (0, 0) gives 0 and (1, 0) gives 37 & 1 =
  // 1 in channel 0.
  uint32_t v = static_cast<uint32_t>(x * 37 + y * 91 + c * 53 + x * y * 7);
  // Multiplying by 257 puts the same byte in both halves, and x * 3 then makes them differ, so
  // taking the low byte instead of the high one shows. For x = 1, y = 0, c = 0: 37 * 257 + 3 =
  // 0x2528, which To8 turns into 0x25.
  if (depth == 16) return (v * 257 + x * 3) & 0xFFFF;
  return v & ((1u << depth) - 1);
}

// The 8-bit value libpng's expansion or stripping gives for a sample.
uint8_t To8(uint32_t v, int depth) {
  if (depth == 16) return static_cast<uint8_t>(v >> 8);
  // The division is exact at each depth used here, since 255 is a multiple of 1, 3, 15 and 255.
  // Depth 2 maps 0, 1, 2, 3 to 0, 85, 170, 255, and depth 8 is unchanged.
  return static_cast<uint8_t>(v * 255 / ((1u << depth) - 1));
}

std::vector<png_color> MakePalette(int entries) {
  std::vector<png_color> palette;
  // The casts wrap modulo 256: entry 7 has red 283 - 256 = 27, green 192 and blue 539 - 512 = 27.
  // Green steps by an odd number, so even 256 entries stay distinct and a wrong index cannot give
  // the right colour.
  for (int i = 0; i < entries; ++i)
    palette.push_back(png_color{static_cast<png_byte>(i * 40 + 3), static_cast<png_byte>(255 - i * 9),
                                static_cast<png_byte>(i * 77)});
  return palette;
}

struct PngCase {
  const char* what;
  int colourType;
  int depth;
  bool interlaced = false;
  bool tRNS = false;
};

// Builds the file description that MakePng encodes. Expected computes the same pixels from the
// same PngCase, so a change to the samples or the palette here has to be matched there.
PngLayout SpecFor(const PngCase& c) {
  PngLayout layout;
  // Five pixels of 1, 2 or 4 bits end in the middle of a byte. The interlaced picture is larger
  // because the third Adam7 pass starts at row 4 and would be empty in a picture of 3 rows.
  layout.width = c.interlaced ? 11 : 5;
  layout.height = c.interlaced ? 9 : 3;
  layout.colourType = c.colourType;
  layout.bitDepth = c.depth;
  layout.interlaced = c.interlaced;
  const int channels = fixtures::Channels(c.colourType);
  const int depth = c.depth;
  if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
    // The palette has an entry for each value the depth can hold, so a masked sample is a valid
    // index.
    layout.palette = MakePalette(1 << depth);
    // Every entry is fully transparent, so a decoder that applied tRNS would give alpha 0 where
    // Expected wants 255.
    if (c.tRNS) layout.paletteAlpha.assign(layout.palette.size(), 0);
  } else {
    layout.transparentColour = c.tRNS;
  }
  // The captures are copies because the function outlives this call inside the layout, and c may
  // be a temporary, as it is in SmallRgba.
  layout.samples = [channels, depth](int x, int y) {
    std::vector<uint32_t> s;
    for (int ch = 0; ch < channels; ++ch) s.push_back(Sample(x, y, ch, depth));
    return s;
  };
  return layout;
}

// Expected blue, green, red, alpha of pixel (x, y).
fixtures::Bgra Expected(const PngCase& c, int x, int y) {
  const int d = c.depth;
  switch (c.colourType) {
    case PNG_COLOR_TYPE_GRAY: {
      uint8_t g = To8(Sample(x, y, 0, d), d);
      return {g, g, g, 255};
    }
    case PNG_COLOR_TYPE_GRAY_ALPHA: {
      uint8_t g = To8(Sample(x, y, 0, d), d);
      return {g, g, g, To8(Sample(x, y, 1, d), d)};
    }
    case PNG_COLOR_TYPE_RGB:
      // Samples are numbered in file order, red, green, blue, while the result starts with blue,
      // hence channel 2 first.
      return {To8(Sample(x, y, 2, d), d), To8(Sample(x, y, 1, d), d), To8(Sample(x, y, 0, d), d), 255};
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return {To8(Sample(x, y, 2, d), d), To8(Sample(x, y, 1, d), d), To8(Sample(x, y, 0, d), d),
              To8(Sample(x, y, 3, d), d)};
    default: {
      // A palette sample is an index and is used unscaled; To8 would turn index 1 at depth 2 into
      // 85.
      png_color p = MakePalette(1 << d)[Sample(x, y, 0, d)];
      return {p.blue, p.green, p.red, 255};
    }
  }
}

Bytes SmallRgba() {
  return fixtures::MakePng(SpecFor({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8}));
}

// Offset of the first chunk of the given type.
size_t FindChunk(const Bytes& png, const char* type) {
  // Starts behind the 8-byte signature. A chunk is length, type, data and CRC, so the next one
  // lies 12 + length further on: IHDR at 8 with 13 bytes of data is followed by a chunk at 33. The
  // bound keeps length and type readable.
  for (size_t at = 8; at + 8 <= png.size();) {
    uint32_t length = (uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
    if (std::memcmp(&png[at + 4], type, 4) == 0) return at;
    at += 12 + length;
  }
  return std::string::npos;
}

// Renews the checksum after a chunk was changed, so that the decoder meets the changed values and
// not merely a CRC error. The CRC covers type and data but not the length field, and is stored
// big-endian behind the data; for IHDR that is 17 bytes summed from chunk + 4 and stored at chunk
// + 21.
void FixCrc(Bytes& png, size_t chunk, uint32_t length) {
  uLong crc = crc32(0, &png[chunk + 4], 4 + length);
  for (int i = 0; i < 4; ++i) png[chunk + 8 + length + i] = (crc >> (24 - 8 * i)) & 0xFF;
}

void SetBigEndian32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (24 - 8 * i)) & 0xFF;
}

// Stores the picture as DecodedImage does and counts the requests for storage, which shows whether
// a file was refused before or after that point.
struct CountingSink : DecodedImage {
  int calls = 0;
  bool Allocate(int w, int h, bool a, ImageTarget& t) override {
    ++calls;
    return DecodedImage::Allocate(w, h, a, t);
  }
};

}  // namespace

TEST(PngDecoder, EveryColourTypeAndDepthReachesEightBitBgrAndAlpha) {
  const PngCase cases[] = {
      {"gray 1", PNG_COLOR_TYPE_GRAY, 1},
      {"gray 2", PNG_COLOR_TYPE_GRAY, 2},
      {"gray 4", PNG_COLOR_TYPE_GRAY, 4},
      {"gray 8", PNG_COLOR_TYPE_GRAY, 8},
      {"gray 16", PNG_COLOR_TYPE_GRAY, 16},
      {"gray+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
      {"gray+alpha 16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
      {"rgb 8", PNG_COLOR_TYPE_RGB, 8},
      {"rgb 16", PNG_COLOR_TYPE_RGB, 16},
      {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
      {"rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
      {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
      {"palette 2", PNG_COLOR_TYPE_PALETTE, 2},
      {"palette 4", PNG_COLOR_TYPE_PALETTE, 4},
      {"palette 8", PNG_COLOR_TYPE_PALETTE, 8},
      // Transparency from tRNS is not kept: alpha stays 255.
      {"palette 8 with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"palette 2 with tRNS", PNG_COLOR_TYPE_PALETTE, 2, false, true},
      {"gray 8 with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
      {"rgb 16 with tRNS", PNG_COLOR_TYPE_RGB, 16, false, true},
      {"interlaced gray 1", PNG_COLOR_TYPE_GRAY, 1, true},
      {"interlaced palette 4 with tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true},
      {"interlaced rgb 8", PNG_COLOR_TYPE_RGB, 8, true},
      {"interlaced rgba 16", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
      {"interlaced gray+alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true},
  };
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.what);
    PngLayout layout = SpecFor(c);
    Bytes file = fixtures::MakePng(layout);
    DecodedImage image;
    ASSERT_EQ(DecodePng(file.data(), file.size(), image, {}), kImageOk);
    ASSERT_EQ(image.width, layout.width);
    ASSERT_EQ(image.height, layout.height);
    // Holds for the sources without an alpha channel too; their alpha plane is filled with 255.
    EXPECT_TRUE(image.hasAlpha);
    for (int y = 0; y < layout.height; ++y)
      for (int x = 0; x < layout.width; ++x) {
        fixtures::Bgra want = Expected(c, x, y);
        const uint8_t* p = image.Pixel(x, y);
        ASSERT_EQ(p[0], want.b) << x << "," << y;
        ASSERT_EQ(p[1], want.g) << x << "," << y;
        ASSERT_EQ(p[2], want.r) << x << "," << y;
        ASSERT_EQ(image.Alpha(x, y), want.a) << x << "," << y;
      }
    // The bytes between the last pixel and the pitch must be zero; at width 5 they start at byte
    // 15 of the row.
    for (int y = 0; y < layout.height; ++y)
      for (ptrdiff_t i = layout.width * 3; i < image.pitch; ++i) ASSERT_EQ(image.pixels[y * image.pitch + i], 0);
  }
}

TEST(PngDecoder, DataWithoutTheSignatureIsNotPng) {
  Bytes png = SmallRgba();
  DecodedImage image;
  EXPECT_EQ(DecodePng(nullptr, 0, image, {}), kImageNotPng);
  // One byte short of the signature.
  EXPECT_EQ(DecodePng(png.data(), 7, image, {}), kImageNotPng);
  Bytes bmp = fixtures::MakeBmp(2, 2, 24);
  EXPECT_EQ(DecodePng(bmp.data(), bmp.size(), image, {}), kImageNotPng);
  png[1] = 'p';
  EXPECT_EQ(DecodePng(png.data(), png.size(), image, {}), kImageNotPng);
}

TEST(PngDecoder, EveryTruncationBeforeTheEndChunkFails) {
  // Interlaced too: its rows are read in several passes over the data.
  for (bool interlaced : {false, true}) {
    Bytes png = fixtures::MakePng(SpecFor({"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, interlaced}));
    const size_t iend = FindChunk(png, "IEND");
    ASSERT_NE(iend, std::string::npos);
    // The shortest cut keeps the whole signature, since anything less would be kImageNotPng. The
    // longest one lacks only the last byte before IEND.
    for (size_t length = 8; length < iend; ++length) {
      DecodedImage image;
      // A copy, so the rest of the file does not simply follow the cut in memory.
      Bytes cut(png.begin(), png.begin() + length);
      ASSERT_EQ(DecodePng(cut.data(), cut.size(), image, {}), kImageDamaged) << interlaced << " " << length;
    }
    // The end chunk carries nothing the picture needs.
    DecodedImage image;
    EXPECT_EQ(DecodePng(png.data(), iend, image, {}), kImageOk);
  }
}

TEST(PngDecoder, DamagedFilesAreDamaged) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> mutate;
  };
  const Case cases[] = {
      {"height larger than the data",
       [](Bytes& b) {
         size_t ihdr = FindChunk(b, "IHDR");
         // Chunk data starts 8 bytes into the chunk, which puts the width at ihdr + 8, the height
         // at + 12 and the bit depth at + 16. Forty rows are claimed where the data holds three.
         SetBigEndian32(b, ihdr + 12, 40);
         FixCrc(b, ihdr, 13);
       }},
      {"width larger than the data",
       [](Bytes& b) {
         size_t ihdr = FindChunk(b, "IHDR");
         SetBigEndian32(b, ihdr + 8, 400);
         FixCrc(b, ihdr, 13);
       }},
      {"image data CRC wrong", [](Bytes& b) { b[FindChunk(b, "IDAT") + 9] ^= 0x40; }},
      {"header CRC wrong", [](Bytes& b) { b[FindChunk(b, "IHDR") + 8 + 13] ^= 1; }},
      {"unknown bit depth",
       [](Bytes& b) {
         size_t ihdr = FindChunk(b, "IHDR");
         // PNG knows the depths 1, 2, 4, 8 and 16 only.
         b[ihdr + 16] = 5;
         FixCrc(b, ihdr, 13);
       }},
  };
  for (const Case& c : cases) {
    // Each case damages a fresh file, so the damage does not add up.
    Bytes png = SmallRgba();
    c.mutate(png);
    DecodedImage image;
    EXPECT_EQ(DecodePng(png.data(), png.size(), image, {}), kImageDamaged) << c.what;
  }
}

TEST(PngDecoder, HugeClaimedSizeIsRefusedBeforeAllocating) {
  // A header claiming 16384 × 16384 over a few bytes of image data cannot be honest.
  Bytes png = SmallRgba();
  size_t ihdr = FindChunk(png, "IHDR");
  SetBigEndian32(png, ihdr + 8, 16384);
  SetBigEndian32(png, ihdr + 12, 16384);
  FixCrc(png, ihdr, 13);
  CountingSink sink;
  EXPECT_EQ(DecodePng(png.data(), png.size(), sink, {}), kImageDamaged);
  EXPECT_EQ(sink.calls, 0);
}

TEST(PngDecoder, PictureSizeLimitApplies) {
  Bytes png = SmallRgba();  // 5 × 3
  CountingSink sink;
  // The limit applies to the sides and is inclusive: width 5 fails at 4 and passes at 5, although
  // the picture has 15 pixels.
  EXPECT_EQ(DecodePng(png.data(), png.size(), sink, ImageLimits{4}), kImageDamaged);
  EXPECT_EQ(DecodePng(png.data(), png.size(), sink, ImageLimits{5}), kImageOk);
  // One call for two decodes: the refused file never reached Allocate.
  EXPECT_EQ(sink.calls, 1);
}

TEST(PngDecoder, NoStorageIsResultOne) {
  struct Refusing : ImageSink {
    bool Allocate(int, int, bool, ImageTarget&) override { return false; }
  } sink;
  Bytes png = SmallRgba();
  // The file itself is intact, so a sink that refuses storage is told apart from damage by its own
  // result code.
  EXPECT_EQ(DecodePng(png.data(), png.size(), sink, {}), kImageNotFound);
}
