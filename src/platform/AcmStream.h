// Conversion of compressed WAVE formats and MP3 to PCM, with the calls the decoders make of the original's
// compression manager: suggest a format, open, size, convert. Codecs: PCM (copied), A-law and mu-law,
// Microsoft and IMA ADPCM, and MP3 (tag 0x55, through libmpg123); any other format has no conversion.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/Adpcm.h"
#include "platform/Mpg123Decoder.h"
#include "platform/WaveFormat.h"

namespace platform {

enum class AcmResult {
  kOk,
  kNoConversion,  // no codec converts this format (or not to that destination)
  kNotOpen,
  kError,  // the codec failed on the data
};

class AcmStream {
 public:
  AcmStream() = default;
  ~AcmStream();
  AcmStream(const AcmStream&) = delete;
  AcmStream& operator=(const AcmStream&) = delete;

  // The PCM format `source` converts to: its channels and rate, 16 bits (a PCM source keeps its format).
  [[nodiscard]] static AcmResult SuggestFormat(const WAVEFORMATEX& source, WAVEFORMATEX& destination);
  [[nodiscard]] AcmResult Open(const WAVEFORMATEX& source, const WAVEFORMATEX& destination);
  // An upper bound of what converting `sourceBytes` gives, as far as the format tells (an MP3 whose later
  // frames are smaller than the first may give more: Convert then keeps the rest for the next call).
  [[nodiscard]] AcmResult Size(uint32_t sourceBytes, uint32_t& destinationBytes) const;
  // Converts as much as fits. The state carries across calls: MP3 takes every source byte and may hold
  // decoded PCM back until there is room (call again with no source to take it).
  [[nodiscard]] AcmResult Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination,
                                  uint32_t destinationBytes, uint32_t& sourceUsed, uint32_t& produced);
  // Forgets the state, as for a new stream.
  [[nodiscard]] AcmResult Reset();
  void Close();
  bool IsOpen() const { return m_open; }
  const WAVEFORMATEX& Source() const { return m_source; }
  const WAVEFORMATEX& Destination() const { return m_destination; }

 private:
  bool m_open = false;
  WAVEFORMATEX m_source, m_destination;
  AdpcmLayout m_adpcm;
  uint32_t m_mp3FrameBytes = 0;
  std::unique_ptr<Mpg123Decoder> m_mp3;
};

}  // namespace platform
