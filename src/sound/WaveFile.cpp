// RIFF/WAVE chunk walk. Sizes are checked in 64 bits against the image before any read.
#include "sound/WaveFile.h"

#include <algorithm>
#include <cstring>

using platform::ReadLe16;
using platform::ReadLe32;

// Walks the RIFF chunks of an in-memory image until one fmt and one data chunk have been taken, in
// whichever order they come, and reports which is lacking otherwise. The format is copied out, but
// wave.data points into the image, so the image must outlive the result.
WaveParse ParseWave(const uint8_t* image, size_t size, WaveImage& wave) {
  wave = {};
  if (!image || size == 0) return WaveParse::kNoImage;
  if (size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
    return WaveParse::kNotWave;
  // The RIFF size leaves out its own 8 header bytes: a claimed 36 ends the walk at 44, or sooner
  // when the image is shorter.
  uint64_t end = std::min<uint64_t>(size, uint64_t(ReadLe32(image + 4)) + 8);
  bool haveFmt = false, haveData = false;
  uint64_t at = 12;
  while (at + 8 <= end && !(haveFmt && haveData)) {
    const uint8_t* header = image + at;
    uint64_t bytes = ReadLe32(header + 4);
    uint64_t body = at + 8;
    if (!haveFmt && std::memcmp(header, "fmt ", 4) == 0) {
      if (bytes < 16 || body + bytes > size) {
        break;  // an unreadable fmt chunk ends the walk
      } else {
        const uint8_t* f = image + body;
        auto& fmt = wave.format;
        fmt.formatTag = ReadLe16(f);
        fmt.channels = ReadLe16(f + 2);
        fmt.samplesPerSec = ReadLe32(f + 4);
        fmt.avgBytesPerSec = ReadLe32(f + 8);
        fmt.blockAlign = ReadLe16(f + 12);
        fmt.bitsPerSample = ReadLe16(f + 14);
        if (bytes >= 18) {
          size_t extra = std::min<size_t>(ReadLe16(f + 16), size_t(bytes - 18));
          fmt.extra.assign(f + 18, f + 18 + extra);
        }
        haveFmt = true;
      }
    } else if (!haveData && std::memcmp(header, "data", 4) == 0) {
      wave.data = image + body;
      // With body at 44 in a 100-byte image, a claim of 1000 bytes is cut to 56.
      wave.dataBytes = uint32_t(std::min<uint64_t>(bytes, size - std::min<uint64_t>(body, size)));
      haveData = true;
    }
    // Chunks are padded to an even length.
    at = body + bytes + (bytes & 1);
  }
  if (!haveFmt) return WaveParse::kNoFmt;
  if (!haveData) return WaveParse::kNoData;
  return WaveParse::kOk;
}
