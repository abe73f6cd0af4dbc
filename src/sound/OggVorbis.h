// Ogg Vorbis decoding from a file image in memory through vorbisfile, with a 4096-byte leftover between
// requests, whole-stream looping and a loop position.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/WaveFormat.h"

// Decode results.
constexpr int kDecodeFromLeftover = 0;
constexpr int kDecodeFilled = 1;
constexpr int kDecodeEnded = 99;  // the source has ended; the rest of the destination is silence

class COggVorbis {
 public:
  static constexpr size_t kRequestBytes = 4096;

  COggVorbis();
  ~COggVorbis();
  COggVorbis(const COggVorbis&) = delete;
  COggVorbis& operator=(const COggVorbis&) = delete;

  // 0 when open; 1 a null image, 2 not "OggS", 3 vorbisfile cannot open it. The image must outlive the decoder.
  [[nodiscard]] int OpenStatic(const uint8_t* image, size_t size);
  // The same on a private copy of the image; 1 for a null image or when vorbisfile cannot open it.
  [[nodiscard]] int OpenStream(const uint8_t* image, size_t size);
  void Close();
  // Fills `destination` with 16-bit little-endian PCM: 0 when served from the leftover alone, 1 when
  // decoded (the stream wrapped to its start with loop 1, or continued from the loop position), 99 at the end.
  int Decode(uint8_t* destination, size_t length, int loop);
  void Reset();
  void SetLoopPosition(uint32_t milliseconds);

  const platform::WAVEFORMATEX* GetFormat() const { return m_open ? &m_format : nullptr; }
  // Bytes of PCM of the whole stream (64-bit: a damaged stream may claim anything).
  uint64_t GetTotalLength() const { return m_open ? m_totalLength : 0; }
  bool IsOpen() const { return m_open; }

  // The memory callbacks given to vorbisfile (public for tests and the fuzz target).
  static size_t ReadMemory(void* ptr, size_t size, size_t count, void* self);
  static int SeekMemory(void* self, ogg_int64_t offset, int origin);
  static int CloseMemory(void* self);
  static long TellMemory(void* self);
  // Points the callbacks at an image without opening a stream (tests).
  void SetSource(const uint8_t* image, size_t size);

 private:
  int Open(const uint8_t* image, size_t size, bool copy);

  const uint8_t* m_source = nullptr;
  size_t m_size = 0;
  uint64_t m_position = 0;
  std::unique_ptr<uint8_t[]> m_owned;
  bool m_open = false;
  platform::WAVEFORMATEX m_format;
  uint64_t m_totalLength = 0;
  OggVorbis_File m_file{};
  uint8_t m_leftover[kRequestBytes];
  size_t m_leftoverCount = 0;
  std::mutex m_lock;
  uint32_t m_loopPosition = 0;
};
