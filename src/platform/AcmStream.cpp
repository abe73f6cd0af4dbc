// The conversions behind AcmStream.
#include "platform/AcmStream.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Turns PCM, A-law, mu-law, ADPCM and MP3 data into PCM, with one source format per opened stream.
// SuggestFormat judges the source and names the one PCM destination it can have; Open runs it
// again, accepts no other destination, and prepares what the codec needs: the ADPCM layout, or the
// MP3 decoder and its frame length. Size and Convert give kNotOpen before that, and both switch on
// the tag kept in m_source. MP3 alone has a decoder object that lives on between calls to Convert.
constexpr uint32_t kMp3MaxSamplesPerFrame = 1152;

// The XOR undoes the bit inversion of A-law, after which a set top bit means positive. From
// segment 1 up an offset is added and the value doubles with each segment: 0xAA becomes 0xFF and
// gives (240 + 264) << 6 = 32256, while 0xD5 becomes 0x80 and gives 8.
int16_t ALawToLinear(uint8_t a) {
  a ^= 0x55;
  int32_t t = (a & 0x0F) << 4;
  int32_t segment = (a & 0x70) >> 4;
  if (segment == 0) {
    t += 8;
  } else {
    t = (t + 0x108) << (segment - 1);
  }
  return int16_t((a & 0x80) ? t : -t);
}

// Mu-law stores its bits inverted. The bias 0x84 goes in before the shift and comes off after it,
// so 0xFF gives exactly 0 and 0x00 gives 132 - (252 << 7) = -32124.
int16_t MuLawToLinear(uint8_t u) {
  u = ~u;
  int32_t t = ((u & 0x0F) << 3) + 0x84;
  t <<= (u & 0x70) >> 4;
  return int16_t((u & 0x80) ? 0x84 - t : t - 0x84);
}

WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  WAVEFORMATEX f;
  f.formatTag = kWaveFormatPcm;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.bitsPerSample = bits;
  f.blockAlign = uint16_t(channels * bits / 8);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// The byte rate and the extra bytes are left out, so a destination that differs only there still
// matches.
bool SameFormat(const WAVEFORMATEX& a, const WAVEFORMATEX& b) {
  return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
         a.bitsPerSample == b.bitsPerSample && a.blockAlign == b.blockAlign;
}

// The frame length the MP3 record declares, or one worked out from its byte rate.
uint32_t Mp3FrameBytes(const WAVEFORMATEX& f) {
  // Offset 6 is where ToWaveFormat puts blockSize. Without it, 16000 bytes per second at 44100 Hz
  // give 16000 * 1152 / 44100 = 417. The floor of 24 keeps the result above zero, as Size divides
  // by it.
  uint32_t declared = f.extra.size() >= 8 ? ReadLe16(&f.extra[6]) : 0;
  if (declared == 0 && f.samplesPerSec) declared = uint32_t(uint64_t(f.avgBytesPerSec) * 1152 / f.samplesPerSec);
  return std::max<uint32_t>(declared, 24);
}

}  // namespace

WAVEFORMATEX MPEGLAYER3WAVEFORMAT::ToWaveFormat() const {
  WAVEFORMATEX f = wfx;
  f.formatTag = kWaveFormatMpegLayer3;
  uint8_t e[12] = {uint8_t(id),
                   uint8_t(id >> 8),
                   uint8_t(flags),
                   uint8_t(flags >> 8),
                   uint8_t(flags >> 16),
                   uint8_t(flags >> 24),
                   uint8_t(blockSize),
                   uint8_t(blockSize >> 8),
                   uint8_t(framesPerBlock),
                   uint8_t(framesPerBlock >> 8),
                   uint8_t(codecDelay),
                   uint8_t(codecDelay >> 8)};
  f.extra.assign(e, e + 12);
  return f;
}

AcmStream::~AcmStream() {
  Close();
}

// The destination is written only when the answer is kOk; on kNoConversion it keeps what it held.
AcmResult AcmStream::SuggestFormat(const WAVEFORMATEX& s, WAVEFORMATEX& d) {
  if (s.channels < 1 || s.channels > 2 || s.samplesPerSec == 0) return AcmResult::kNoConversion;
  switch (s.formatTag) {
    case kWaveFormatPcm:
      if ((s.bitsPerSample != 8 && s.bitsPerSample != 16) || s.blockAlign != s.channels * s.bitsPerSample / 8)
        return AcmResult::kNoConversion;
      d = Pcm(s.channels, s.samplesPerSec, s.bitsPerSample);
      return AcmResult::kOk;
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
      if (s.bitsPerSample != 8 || s.blockAlign != s.channels) return AcmResult::kNoConversion;
      break;
    case kWaveFormatMsAdpcm:
    case kWaveFormatImaAdpcm: {
      AdpcmLayout layout;
      if (!ParseAdpcmFormat(s, layout)) return AcmResult::kNoConversion;
      break;
    }
    case kWaveFormatMpegLayer3:
      if (s.samplesPerSec < 8000 || s.samplesPerSec > 48000) return AcmResult::kNoConversion;
      break;
    default:
      return AcmResult::kNoConversion;
  }
  d = Pcm(s.channels, s.samplesPerSec, 16);
  return AcmResult::kOk;
}

AcmResult AcmStream::Open(const WAVEFORMATEX& source, const WAVEFORMATEX& destination) {
  // Closing first means that a failed Open leaves the stream closed, whatever was open before;
  // m_open is set last for the same reason.
  Close();
  WAVEFORMATEX suggested;
  if (SuggestFormat(source, suggested) != AcmResult::kOk || !SameFormat(suggested, destination))
    return AcmResult::kNoConversion;
  if (source.formatTag == kWaveFormatMsAdpcm || source.formatTag == kWaveFormatImaAdpcm) {
    if (!ParseAdpcmFormat(source, m_adpcm)) return AcmResult::kNoConversion;
  } else if (source.formatTag == kWaveFormatMpegLayer3) {
    m_mp3 = std::make_unique<Mpg123Decoder>();
    if (!m_mp3->Open(source.samplesPerSec, source.channels)) {
      m_mp3.reset();
      return AcmResult::kError;
    }
    m_mp3FrameBytes = Mp3FrameBytes(source);
  }
  m_source = source;
  m_destination = destination;
  m_open = true;
  return AcmResult::kOk;
}

void AcmStream::Close() {
  m_open = false;
  m_mp3.reset();
  m_adpcm = {};
}

AcmResult AcmStream::Reset() {
  if (!m_open) return AcmResult::kNotOpen;
  // ADPCM needs nothing here, because each block restarts from its own header.
  if (m_mp3 && !m_mp3->Reset()) return AcmResult::kError;
  return AcmResult::kOk;
}

AcmResult AcmStream::Size(uint32_t sourceBytes, uint32_t& destinationBytes) const {
  destinationBytes = 0;
  if (!m_open) return AcmResult::kNotOpen;
  uint64_t out = 0;
  switch (m_source.formatTag) {
    case kWaveFormatPcm:
      out = sourceBytes - sourceBytes % m_source.blockAlign;
      break;
    case kWaveFormatALaw:
    case kWaveFormatMuLaw:
      out = uint64_t(sourceBytes) * 2;
      break;
    case kWaveFormatMsAdpcm:
    case kWaveFormatImaAdpcm: {
      // Rounded up, since Convert also decodes a short last block: 2500 bytes in blocks of 1024
      // count as 3.
      uint64_t blocks = (uint64_t(sourceBytes) + m_adpcm.blockAlign - 1) / m_adpcm.blockAlign;
      out = blocks * m_adpcm.samplesPerBlock * m_source.channels * 2;
      break;
    }
    case kWaveFormatMpegLayer3: {
      // Two frames more: one cut at the front of a piece, one held back from the piece before.
      uint64_t frames = sourceBytes / m_mp3FrameBytes + 2;
      out = frames * kMp3MaxSamplesPerFrame * m_source.channels * 2;
      break;
    }
  }
  destinationBytes = uint32_t(std::min<uint64_t>(out, UINT32_MAX));
  return AcmResult::kOk;
}

AcmResult AcmStream::Convert(const uint8_t* source, uint32_t sourceBytes, uint8_t* destination,
                             uint32_t destinationBytes, uint32_t& sourceUsed, uint32_t& produced) {
  sourceUsed = produced = 0;
  if (!m_open) return AcmResult::kNotOpen;
  if (!source) sourceBytes = 0;
  switch (m_source.formatTag) {
    case kWaveFormatPcm: {
      uint32_t n = std::min(sourceBytes, destinationBytes);
      n -= n % m_source.blockAlign;
      if (n) std::memcpy(destination, source, n);
      sourceUsed = produced = n;
      return AcmResult::kOk;
    }
    case kWaveFormatALaw:
    case kWaveFormatMuLaw: {
      uint32_t n = std::min(sourceBytes, destinationBytes / 2);
      // blockAlign equals the channel count for these formats, so a stereo pair is not split
      // between two calls.
      n -= n % m_source.blockAlign;
      bool alaw = m_source.formatTag == kWaveFormatALaw;
      for (uint32_t i = 0; i < n; ++i) {
        int16_t v = alaw ? ALawToLinear(source[i]) : MuLawToLinear(source[i]);
        destination[2 * i] = uint8_t(v);
        destination[2 * i + 1] = uint8_t(uint16_t(v) >> 8);
      }
      sourceUsed = n;
      produced = n * 2;
      return AcmResult::kOk;
    }
    case kWaveFormatMsAdpcm:
    case kWaveFormatImaAdpcm: {
      const uint32_t blockOut = uint32_t(m_adpcm.samplesPerBlock) * m_source.channels * 2;
      std::vector<int16_t> pcm(size_t(m_adpcm.samplesPerBlock) * m_source.channels);
      // A block is decoded only when there is room for a full one, even if the data left is short.
      // A short piece is used up as a block of its own, so the source has to be cut at block
      // boundaries in every call but the last.
      while (sourceUsed < sourceBytes && destinationBytes - produced >= blockOut) {
        uint32_t bytes = std::min<uint32_t>(m_adpcm.blockAlign, sourceBytes - sourceUsed);
        size_t frames = DecodeAdpcmBlock(m_adpcm, source + sourceUsed, bytes, pcm.data());
        sourceUsed += bytes;
        for (size_t i = 0; i < frames * m_source.channels; ++i) {
          destination[produced++] = uint8_t(pcm[i]);
          destination[produced++] = uint8_t(uint16_t(pcm[i]) >> 8);
        }
      }
      return AcmResult::kOk;
    }
    case kWaveFormatMpegLayer3: {
      size_t done = 0;
      bool ok = m_mp3->Decode(source, sourceBytes, destination, destinationBytes, done);
      // The decoder is handed everything, so all input counts as used even when Decode fails.
      sourceUsed = sourceBytes;
      produced = uint32_t(done);
      return ok ? AcmResult::kOk : AcmResult::kError;
    }
  }
  return AcmResult::kNoConversion;
}

}  // namespace platform
