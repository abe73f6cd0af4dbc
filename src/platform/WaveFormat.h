// Wave format records: the format of a WAVE file's "fmt " chunk and the MPEG layer-3 record built for MP3.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

constexpr uint16_t kWaveFormatPcm = 1;
constexpr uint16_t kWaveFormatMsAdpcm = 2;
constexpr uint16_t kWaveFormatALaw = 6;
constexpr uint16_t kWaveFormatMuLaw = 7;
constexpr uint16_t kWaveFormatImaAdpcm = 0x11;
constexpr uint16_t kWaveFormatMpegLayer3 = 0x55;

struct WAVEFORMATEX {
  uint16_t formatTag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  // The bytes after the 18-byte header (their count is the record's extra size).
  std::vector<uint8_t> extra;
};

// The MP3 record: the wave format (tag 0x55, extra size 12) and the fields of its extra bytes.
struct MPEGLAYER3WAVEFORMAT {
  WAVEFORMATEX wfx;
  uint16_t id = 1;     // MPEG
  uint32_t flags = 2;  // padding off
  uint16_t blockSize = 0;
  uint16_t framesPerBlock = 1;
  uint16_t codecDelay = 1393;

  // The wave format with the fields above written into its 12 extra bytes.
  WAVEFORMATEX ToWaveFormat() const;
};

inline uint16_t ReadLe16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace platform
