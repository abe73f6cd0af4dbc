// Our own RIFF chunk reader for WAVE file images in memory: the "fmt " record and the "data" chunk.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/WaveFormat.h"

enum class WaveParse {
  kOk,
  kNoImage,  // a null or empty image
  kNotWave,  // not a RIFF "WAVE" file
  kNoFmt,    // no readable "fmt " chunk (missing, under 16 bytes, or running past the image)
  kNoData,   // no "data" chunk
};

struct WaveImage {
  platform::WAVEFORMATEX format;
  const uint8_t* data = nullptr;
  // Clamped to the image when the chunk claims more.
  uint32_t dataBytes = 0;
};

[[nodiscard]] WaveParse ParseWave(const uint8_t* image, size_t size, WaveImage& wave);
