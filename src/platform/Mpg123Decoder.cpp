// The libmpg123 wrapper.
#include "platform/Mpg123Decoder.h"

#include <mpg123.h>

namespace platform {

Mpg123Decoder::~Mpg123Decoder() {
  Close();
}

bool Mpg123Decoder::Open(uint32_t rate, uint16_t channels) {
  Close();
  if (channels < 1 || channels > 2) return false;
  int error = 0;
  m_handle = mpg123_new(nullptr, &error);
  if (!m_handle) return false;
  m_rate = rate;
  m_channels = channels;
  if (mpg123_param(m_handle, MPG123_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0) != MPG123_OK || !Reset()) {
    Close();
    return false;
  }
  return true;
}

bool Mpg123Decoder::Reset() {
  if (!m_handle) return false;
  m_wrongRate = false;
  mpg123_close(m_handle);
  if (mpg123_format_none(m_handle) != MPG123_OK) return false;
  // Every rate is allowed, so that mpg123 never fails (and prints) when a stream's rate differs from the one
  // declared; Decode refuses such a stream itself. The channel count is fixed: mpg123 converts mono and stereo.
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    if (mpg123_format(m_handle, rates[i], m_channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16) !=
        MPG123_OK)
      return false;
  return mpg123_open_feed(m_handle) == MPG123_OK;
}

void Mpg123Decoder::Close() {
  if (!m_handle) return;
  mpg123_close(m_handle);
  mpg123_delete(m_handle);
  m_handle = nullptr;
}

bool Mpg123Decoder::Decode(const uint8_t* in, size_t inBytes, uint8_t* out, size_t outBytes, size_t& produced) {
  produced = 0;
  if (!m_handle || m_wrongRate) return false;
  if (in && inBytes && mpg123_feed(m_handle, in, inBytes) != MPG123_OK) return false;
  while (produced < outBytes) {
    size_t done = 0;
    int result = mpg123_read(m_handle, out + produced, outBytes - produced, &done);
    produced += done;
    if (result == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate != long(m_rate)) {
        m_wrongRate = true;
        return produced > 0;
      }
      continue;
    }
    if (result == MPG123_OK && done > 0) continue;
    if (result == MPG123_NEED_MORE || result == MPG123_DONE || result == MPG123_OK) return true;
    // A frame the decoder cannot take: what came before it stands; the caller sees the error.
    return produced > 0;
  }
  return true;
}

}  // namespace platform
