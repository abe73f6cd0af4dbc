// CMp3: an MP3 or compressed WAVE file converted piece by piece (ten frames or one second at a time) into a
// ring of 32 converted pieces, for streaming.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "sound/Acm.h"

// Prefetch results.
constexpr int kPrefetchDone = 0;
constexpr int kPrefetchNoRing = 1;
constexpr int kPrefetchRingFull = 2;
constexpr int kPrefetchNothing = 3;

class CMp3 : public CAcm {
 public:
  static constexpr uint32_t kRingChunks = 32;
  static constexpr uint32_t kMp3ChunkFrames = 10;

  CMp3() = default;
  ~CMp3() override;

  // 2 a null or empty image; 1 too short, an oversized ID3 tag, no frame sync or an invalid header; 4 and 5 a
  // WAVE file without "fmt " or "data" chunk; else OpenFormat's.
  [[nodiscard]] int Open(const uint8_t* image, size_t size) override;
  // Takes a private copy, opens it and converts ahead. 1 when memory is short or the source is shorter than
  // 32 pieces (a static buffer plays such a sound); else Open's code.
  [[nodiscard]] int OpenStream(const uint8_t* image, size_t size);
  // 0, 1, 2 or 3 as Prefetch; 99 when the source has ended and the rest of the destination is silence.
  int CopyPcm(uint8_t* destination, uint32_t length, int loop);
  int Prefetch(int loop);
  void Reset();
  void Close();

  bool IsEnded() const { return m_end; }
  uint32_t ChunkSize() const { return m_chunkSize; }
  uint32_t RingCapacity() const { return m_ringCapacity; }

 private:
  int PrefetchLocked(int loop);

  bool m_end = false;
  uint32_t m_chunkSize = 0;
  uint32_t m_valid = 0;
  std::unique_ptr<uint8_t[]> m_copy;
  const uint8_t* m_data = nullptr;
  uint32_t m_length = 0;
  uint32_t m_position = 0;
  std::unique_ptr<uint8_t[]> m_ring;
  uint32_t m_ringCapacity = 0;
  std::recursive_mutex m_lock;
  uint64_t m_total = 0;
  // Whether the source gave any PCM since it last wrapped: a looping source that gives none ends.
  bool m_producedSinceWrap = false;
  bool m_failed = false;
};
