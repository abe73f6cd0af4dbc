// CAcm.
#include "sound/Acm.h"

#include <algorithm>

#include "core/DebugLog.h"
#include "platform/Sjis.h"

// Converts a whole sound held in memory to PCM through one ACM stream. Open finds the MP3 frames
// and hands them to OpenFormat, which settles the destination format, opens the stream and records
// the source; ConvertAll then runs that source through the stream into the caller's vector. Only
// the source pointer is kept, so the image must stay in memory until the conversion is over.
int CAcm::Open(const uint8_t* image, size_t size) {
  Mp3Stream mp3;
  switch (ParseMp3(image, size, mp3)) {
    case Mp3Parse::kOk:
      break;
    case Mp3Parse::kTooShort:
      return 5;
    case Mp3Parse::kTagTooLong:
      return 6;
    case Mp3Parse::kNoSync:
      return 7;
    case Mp3Parse::kNotMpeg1:
      return 8;
    case Mp3Parse::kBadHeader:
      DebugLog().Write(sjis(u8"CAcm::Open MP3が無効なレイヤ").c_str());
      return 1;
  }
  m_mp3Format = mp3.format;
  // From the first frame header on: the decoder needs every header.
  return OpenFormat(m_mp3Format.ToWaveFormat(), image + mp3.offset, mp3.bytes);
}

int CAcm::OpenFormat(const platform::WAVEFORMATEX& sourceFormat, const uint8_t* sourceData, uint32_t sourceBlock) {
  // This is CAcm's own Close, which is not virtual, so the chunk and length fields that CMp3::Open
  // has just set survive it.
  Close();
  platform::WAVEFORMATEX destination;
  if (platform::AcmStream::SuggestFormat(sourceFormat, destination) != platform::AcmResult::kOk) return 1;
  if (m_stream.Open(sourceFormat, destination) != platform::AcmResult::kOk) return 2;
  uint32_t block = 0;
  if (m_stream.Size(sourceBlock, block) != platform::AcmResult::kOk) {
    m_stream.Close();
    return 3;
  }
  if (block == 0) {
    m_stream.Close();
    return 4;
  }
  m_sourceFormat = sourceFormat;
  m_sourceData = sourceData;
  m_sourceBlock = sourceBlock;
  m_destination = destination;
  m_destinationBlock = block;
  m_open = true;
  return 0;
}

int CAcm::ConvertAll(std::vector<uint8_t>& destination) {
  m_converted = 0;
  if (!m_open) return 1;
  // The cap is one byte above the limit, so a sound that is too long shows up as produced >
  // kMaxSoundBytes instead of just filling the buffer.
  if (destination.size() < m_destinationBlock)
    destination.resize(std::min<uint64_t>(m_destinationBlock, kMaxSoundBytes + 1));
  uint64_t produced = 0;
  const uint8_t* source = m_sourceData;
  uint32_t left = m_sourceBlock;
  for (;;) {
    uint32_t got = 0, took = 0;
    auto result = m_stream.Convert(source, left, destination.data() + produced, uint32_t(destination.size() - produced),
                                   took, got);
    produced += got;
    source += took;
    left -= took;
    // A damaged MP3 frame ends the sound; what came before it stays.
    if (result != platform::AcmResult::kOk) {
      if (produced == 0) return 3;
      break;
    }
    if (produced > kMaxSoundBytes) return 3;
    // Once the source is used up the loop still runs while PCM comes out, which drains what the
    // decoder held back. No output and no input taken means no progress, and would repeat for
    // ever.
    if (got == 0 && (left == 0 || took == 0)) break;
    if (produced == destination.size()) {
      if (destination.size() > kMaxSoundBytes) return 3;
      destination.resize(std::min<uint64_t>(destination.size() * 2, kMaxSoundBytes + 1));
    }
  }
  // The vector is not trimmed to the sound; the caller needs this length to know where the PCM
  // ends.
  m_converted = uint32_t(produced);
  return 0;
}

void CAcm::Close() {
  m_stream.Close();
  m_open = false;
  m_sourceData = nullptr;
  m_sourceBlock = 0;
  m_destinationBlock = 0;
  m_converted = 0;
}
