// MP3 decoding through libmpg123 in feed mode: bytes go in piece by piece, the decoder's state (bit
// reservoir, a frame cut between two pieces) carries across, and 16-bit PCM comes out.
#pragma once

#include <cstddef>
#include <cstdint>

struct mpg123_handle_struct;

namespace platform {

class Mpg123Decoder {
 public:
  Mpg123Decoder() = default;
  ~Mpg123Decoder();
  Mpg123Decoder(const Mpg123Decoder&) = delete;
  Mpg123Decoder& operator=(const Mpg123Decoder&) = delete;

  // Output is always 16-bit signed at this rate and channel count (mpg123 converts mono and stereo).
  [[nodiscard]] bool Open(uint32_t rate, uint16_t channels);
  // Feeds `in` and writes as much PCM as is ready and fits; what does not fit stays for the next call
  // (call with no input to take it). False on a decoder error.
  [[nodiscard]] bool Decode(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes, size_t& produced);
  // Back to the state of a fresh stream.
  [[nodiscard]] bool Reset();
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }

 private:
  mpg123_handle_struct* m_handle = nullptr;
  uint32_t m_rate = 0;
  uint16_t m_channels = 0;
  // The stream's rate is not the one declared: nothing more comes out until Reset.
  bool m_wrongRate = false;
};

}  // namespace platform
