// CAcm: a whole sound converted to PCM in one step (compressed WAVE data, or an MP3 file) through the
// platform's AcmStream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/AcmStream.h"
#include "platform/WaveFormat.h"
#include "sound/Mp3Header.h"

// The largest PCM a sound may decode to (the largest buffer the device makes).
constexpr uint64_t kMaxSoundBytes = 0x0FFFFFFF;

class CAcm {
 public:
  CAcm() = default;
  virtual ~CAcm() = default;
  CAcm(const CAcm&) = delete;
  CAcm& operator=(const CAcm&) = delete;

  // An MP3 file over its whole length: 5 size <= 128, 6 an ID3 tag leaving fewer than 128 bytes, 7 no 0xFF
  // first byte, 8 a second byte below 0xF8, 1 an invalid layer, sample rate or bit rate; else OpenFormat's.
  [[nodiscard]] virtual int Open(const uint8_t* image, size_t size);
  // 1 no PCM format suggested, 2 no conversion opened, 3 no size for one source block, 4 a size of 0.
  [[nodiscard]] virtual int OpenFormat(const platform::WAVEFORMATEX& sourceFormat, const uint8_t* sourceData,
                                       uint32_t sourceBlock);
  // Converts the whole source block: 1 not open, 3 the conversion failed (or would pass kMaxSoundBytes).
  // `destination` grows when an MP3 gives more than its size said.
  [[nodiscard]] virtual int ConvertAll(std::vector<uint8_t>& destination);
  uint32_t GetConvertedLength() const { return m_converted; }
  void Close();

  bool IsOpen() const { return m_open; }
  const platform::WAVEFORMATEX& GetDestinationFormat() const { return m_destination; }
  // What ACM reports for one source block.
  uint32_t GetDestinationBlockSize() const { return m_destinationBlock; }

 protected:
  const uint8_t* m_sourceData = nullptr;
  platform::WAVEFORMATEX m_sourceFormat;
  uint32_t m_sourceBlock = 0;
  platform::WAVEFORMATEX m_destination;
  platform::AcmStream m_stream;
  uint32_t m_destinationBlock = 0;
  platform::MPEGLAYER3WAVEFORMAT m_mp3Format;
  bool m_open = false;
  uint32_t m_converted = 0;
};
