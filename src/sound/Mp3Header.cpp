// MPEG-1 frame header fields.
#include "sound/Mp3Header.h"

#include <cstring>

namespace {

// kbit/s by layer (1 to 3) and bit rate index; index 0 ("free") and 15 are not usable.
const uint16_t kBitRates[3][16] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
};
// ParseMp3 refuses rate index 3 before it reads this table, so the 0 never becomes a divisor.
const uint32_t kSampleRates[4] = {44100, 48000, 32000, 0};

}  // namespace

Mp3Parse ParseMp3(const uint8_t* image, size_t size, Mp3Stream& stream) {
  stream = {};
  if (!image || size <= 128) return Mp3Parse::kTooShort;
  uint64_t at = 0;
  if (std::memcmp(image, "ID3", 3) == 0) {
    // The tag size has 7 bits in each of four bytes and leaves out the 10-byte tag header: bytes
    // 0, 0, 2, 1 give 257, so the frames start at 267.
    at = 10 + ((uint64_t(image[6] & 0x7F) << 21) | (uint64_t(image[7] & 0x7F) << 14) |
               (uint64_t(image[8] & 0x7F) << 7) | uint64_t(image[9] & 0x7F));
    // The first test keeps size - at from wrapping round when the tag claims more than the image
    // holds.
    if (at > size || size - at < 128) return Mp3Parse::kTagTooLong;
  }
  const uint8_t* h = image + at;
  if (h[0] != 0xFF) return Mp3Parse::kNoSync;
  if (h[1] < 0xF8) return Mp3Parse::kNotMpeg1;
  int layerBits = (h[1] >> 1) & 3;
  int rateIndex = (h[2] >> 2) & 3;
  int bitRateIndex = h[2] >> 4;
  if (layerBits == 0 || rateIndex == 3) return Mp3Parse::kBadHeader;
  // The bits count backwards: 01 is layer 3, 10 layer 2 and 11 layer 1.
  stream.layer = 4 - layerBits;
  stream.bitRate = kBitRates[stream.layer - 1][bitRateIndex];
  if (stream.bitRate == 0) return Mp3Parse::kBadHeader;
  uint32_t rate = kSampleRates[rateIndex];
  uint16_t channels = (h[3] >> 6) == 3 ? 1 : 2;
  // The header's padding bit is not counted: 128 kbit/s at 44100 Hz gives 417.
  stream.frameBytes = stream.bitRate * 144000 / rate;

  auto& f = stream.format;
  f.wfx.formatTag = platform::kWaveFormatMpegLayer3;
  f.wfx.channels = channels;
  f.wfx.samplesPerSec = rate;
  f.wfx.avgBytesPerSec = stream.bitRate * 1000 / 8;
  f.wfx.blockAlign = 1;
  f.wfx.bitsPerSample = 0;
  f.blockSize = uint16_t(stream.frameBytes);

  uint64_t end = size;
  // A "TAG" that would begin before the first frame is ignored, so end - at cannot go below zero.
  if (std::memcmp(image + size - 128, "TAG", 3) == 0 && size - 128 >= at) end = size - 128;
  stream.offset = uint32_t(at);
  stream.bytes = uint32_t(end - at);
  return Mp3Parse::kOk;
}
