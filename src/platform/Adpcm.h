// Decoders of the two ADPCM WAVE formats (Microsoft ADPCM, IMA ADPCM) to 16-bit PCM, block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/WaveFormat.h"

namespace platform {

struct AdpcmLayout {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint16_t blockAlign = 0;
  uint16_t samplesPerBlock = 0;
  std::vector<int16_t> coefficients;  // Microsoft ADPCM: pairs (c1, c2)
};

// Checks the format (1 or 2 channels, a block that holds its header, the samples per block it claims, the
// coefficient table); false when it cannot be decoded.
[[nodiscard]] bool ParseAdpcmFormat(const WAVEFORMATEX& format, AdpcmLayout& layout);
// Decodes one block, possibly cut short at the end of the data, into `out` (room for samplesPerBlock
// frames, interleaved); the frames written, 0 when not even the header is there. A damaged header
// (predictor or step index out of range) gives a silent block of the same length.
size_t DecodeAdpcmBlock(const AdpcmLayout& layout, const uint8_t* block, size_t bytes, int16_t* out);

}  // namespace platform
