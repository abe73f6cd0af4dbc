// CMp3: the streaming conversion.
#include "sound/Mp3.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/DebugLog.h"
#include "platform/Sjis.h"
#include "sound/WaveFile.h"

// Feeds a compressed sound to the CAcm stream chunk by chunk and keeps the PCM ready in a ring
// buffer. OpenStream copies the image, has Open parse it and set the chunk size, then allocates
// the ring and fills it; CopyPcm takes PCM from the front and refills behind it through
// PrefetchLocked. The ring does not wrap: its valid PCM starts at offset 0 and is m_valid bytes
// long. The public operations share one recursive mutex, which they need because they call one
// another with it held.
CMp3::~CMp3() {
  Close();
}

// The image is tried as WAVE first, and only one that is not WAVE at all goes to the MP3 parser.
// No ring is made here, so after Open alone Prefetch returns kPrefetchNoRing.
int CMp3::Open(const uint8_t* image, size_t size) {
  std::lock_guard guard(m_lock);
  if (!image || size == 0) return 2;
  WaveImage wave;
  switch (ParseWave(image, size, wave)) {
    case WaveParse::kOk: {
      const auto& f = wave.format;
      // The chunk size is worked out modulo blockAlign, so a zero has to be refused first. With
      // 4005 bytes a second and blocks of 256 the chunk is 3840 bytes; a rate below one block
      // still gives one block.
      if (f.blockAlign == 0 || f.channels == 0) return 1;
      // One second, in whole blocks.
      uint32_t chunk = std::max<uint32_t>(f.avgBytesPerSec - f.avgBytesPerSec % f.blockAlign, f.blockAlign);
      m_data = wave.data;
      m_length = wave.dataBytes;
      m_chunkSize = chunk;
      return OpenFormat(f, wave.data, chunk);
    }
    case WaveParse::kNoFmt:
      return 4;
    case WaveParse::kNoData:
      return 5;
    case WaveParse::kNoImage:
      return 2;
    case WaveParse::kNotWave:
      break;
  }
  Mp3Stream mp3;
  if (size < 129 || ParseMp3(image, size, mp3) != Mp3Parse::kOk) return 1;
  m_mp3Format = mp3.format;
  m_data = image + mp3.offset;
  m_length = mp3.bytes;
  // At 128 kbit/s and 44100 Hz a frame counts as 417 bytes and a chunk as 4170. Padded frames are
  // longer, so a chunk may end inside a frame.
  m_chunkSize = mp3.frameBytes * kMp3ChunkFrames;
  return OpenFormat(m_mp3Format.ToWaveFormat(), m_data, m_chunkSize);
}

int CMp3::OpenStream(const uint8_t* image, size_t size) {
  std::lock_guard guard(m_lock);
  Close();
  if (!image || size == 0) return 2;
  m_copy.reset(new (std::nothrow) uint8_t[size]);
  if (!m_copy) {
    DebugLog().Write(sjis(u8"CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n").c_str());
    return 1;
  }
  std::memcpy(m_copy.get(), image, size);
  // Opening the copy makes m_data point into m_copy, so the caller may release its image after
  // this call.
  int result = Open(m_copy.get(), size);
  if (result != 0) {
    Close();
    return result;
  }
  uint64_t capacity = uint64_t(GetDestinationBlockSize()) * kRingChunks;
  // Streaming needs at least the 32 pieces the ring holds.
  if (uint64_t(m_length) < uint64_t(m_chunkSize) * kRingChunks || capacity > kMaxSoundBytes) {
    Close();
    return 1;
  }
  m_ring.reset(new (std::nothrow) uint8_t[capacity]);
  if (!m_ring) {
    DebugLog().Write(sjis(u8"CSoundBuffer:CreateStreamSoundBuffer メモリたりまへん\n").c_str());
    Close();
    return 1;
  }
  m_ringCapacity = uint32_t(capacity);
  m_valid = 0;
  m_position = 0;
  m_total = 0;
  m_end = false;
  PrefetchLocked(0);
  return 0;
}

int CMp3::Prefetch(int loop) {
  std::lock_guard guard(m_lock);
  return PrefetchLocked(loop);
}

int CMp3::PrefetchLocked(int loop) {
  if (!m_ring) return kPrefetchNoRing;
  // Tells a call that finds the source already used up (kPrefetchNothing) from the one that
  // reaches the end itself (kPrefetchDone), when not looping.
  bool startedAtEnd = m_position >= m_length;
  for (;;) {
    // A conversion starts only when the PCM of a whole chunk has room behind the valid bytes.
    if (m_ringCapacity - m_valid < GetDestinationBlockSize()) return kPrefetchRingFull;
    uint32_t chunk = std::min(m_chunkSize, m_length - m_position);
    uint32_t took = 0, got = 0;
    auto result =
        m_stream.Convert(m_data + m_position, chunk, m_ring.get() + m_valid, m_ringCapacity - m_valid, took, got);
    m_position += took;
    m_total += took;
    m_valid += got;
    if (got) m_producedSinceWrap = true;
    if (result != platform::AcmResult::kOk && got == 0) {
      // A frame the decoder refuses: the source ends there; a wrap starts the decoder afresh.
      m_position = m_length;
      m_failed = true;
    } else if (m_position < m_length) {
      // A piece shorter than a frame gives nothing yet: the next one completes it.
      if (took == 0 && got == 0) return kPrefetchNothing;
      continue;
    } else if (got) {
      // The source is used up; the decoder may still hold PCM back.
      continue;
    }
    // The source is used up and nothing more comes out.
    if (startedAtEnd && !loop) return kPrefetchNothing;
    DebugLog().Write(sjis(u8"Mp3Fileの終端に来てるもよう").c_str());
    m_end = true;
    if (loop && m_producedSinceWrap) {
      // The decoder is reset only after a refused frame; on an ordinary wrap it runs straight on
      // into the start of the source.
      if (m_failed) (void)m_stream.Reset();
      m_failed = false;
      m_position = 0;
      m_producedSinceWrap = false;
      startedAtEnd = false;
      continue;
    }
    // m_valid stays as it is, so this silence is not counted as PCM.
    std::memset(m_ring.get() + m_valid, 0, m_ringCapacity - m_valid);
    return loop ? kPrefetchNothing : kPrefetchDone;
  }
}

int CMp3::CopyPcm(uint8_t* destination, uint32_t length, int loop) {
  std::lock_guard guard(m_lock);
  uint32_t at = 0;
  // A request larger than the stock is served in rounds: all valid PCM is handed over, the ring is
  // emptied and then refilled from offset 0.
  while (m_valid < length - at) {
    DebugLog().Printf(
        sjis(u8"CMp3::CopyPcmで有効なバッファサイズより大きいサイズを要求された ValidSize %d demandSize %d").c_str(),
        int(m_valid), int(length - at));
    if (m_valid) std::memcpy(destination + at, m_ring.get(), m_valid);
    at += m_valid;
    m_valid = 0;
    PrefetchLocked(loop);
    if (m_valid == 0) {
      std::memset(destination + at, 0, length - at);
      return 99;
    }
  }
  uint32_t take = length - at;
  std::memcpy(destination + at, m_ring.get(), take);
  // Moves the rest back to offset 0, where the next copy expects it; the ranges may overlap, hence
  // memmove.
  std::memmove(m_ring.get(), m_ring.get() + take, m_valid - take);
  m_valid -= take;
  // The result tells how the refill went, not the copy: kPrefetchRingFull is an ordinary success.
  return PrefetchLocked(loop);
}

void CMp3::Reset() {
  std::lock_guard guard(m_lock);
  m_position = 0;
  m_valid = 0;
  m_total = 0;
  m_end = false;
  m_producedSinceWrap = false;
  m_failed = false;
  (void)m_stream.Reset();
  PrefetchLocked(0);
}

void CMp3::Close() {
  std::lock_guard guard(m_lock);
  // The stream is closed before the private copy and the ring it worked on are freed.
  CAcm::Close();
  m_copy.reset();
  m_ring.reset();
  m_ringCapacity = 0;
  m_valid = 0;
  m_data = nullptr;
  m_length = 0;
  m_position = 0;
  m_chunkSize = 0;
  m_end = false;
  m_total = 0;
}
