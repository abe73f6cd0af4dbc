// The MP3 frame parse in front of the decoder: an ID3v2 tag skipped, the first frame header read
// (MPEG-1 only), the ID3v1 trailer left out, and the MPEG layer-3 record built from the header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WaveFormat.h"

enum class Mp3Parse {
  kOk,
  kTooShort,    // 128 bytes or fewer
  kTagTooLong,  // the ID3v2 tag leaves fewer than 128 bytes
  kNoSync,      // the first byte after the tag is not 0xFF
  kNotMpeg1,    // the second byte is below 0xF8 (MPEG-2, 2.5, or no sync)
  kBadHeader,   // the layer bits 00, the reserved sample rate, or a bit rate index of 0 or 15
};

struct Mp3Stream {
  platform::MPEGLAYER3WAVEFORMAT format;
  int layer = 0;
  uint32_t bitRate = 0;     // kbit/s
  uint32_t frameBytes = 0;  // bit rate x 144000 / sample rate
  // The frames: from the first frame header to the end of the image, less an ID3v1 tag.
  uint32_t offset = 0;
  uint32_t bytes = 0;
};

[[nodiscard]] Mp3Parse ParseMp3(const uint8_t* image, size_t size, Mp3Stream& stream);
