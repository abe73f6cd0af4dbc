// COggVorbis: the memory callbacks and the decode loop. Every loop of it is bounded: damaged pages are
// skipped a limited number of times in a row, and a wrap or a seek after which nothing comes ends the stream.
#include "sound/OggVorbis.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/DebugLog.h"
#include "platform/Sjis.h"

namespace {

// Holes and damaged pages in a row before the stream counts as ended.
constexpr int kMaxBadReads = 64;

}  // namespace

COggVorbis::COggVorbis() = default;

COggVorbis::~COggVorbis() {
  Close();
}

// Works like fread for vorbisfile: the result counts whole items, and 0 means the end. The
// position may lie past the end, since SeekMemory allows that, so it is compared before the
// subtraction.
size_t COggVorbis::ReadMemory(void* ptr, size_t size, size_t count, void* self) {
  auto* o = static_cast<COggVorbis*>(self);
  if (size == 0 || count == 0 || o->m_position >= o->m_size) return 0;
  size_t left = o->m_size - size_t(o->m_position);
  // Dividing avoids an overflow in size * count. With 10 bytes left, a request for 5 items of 4
  // copies all 10 bytes and returns 2.
  size_t bytes = count > left / size ? left : size * count;
  std::memcpy(ptr, o->m_source + o->m_position, bytes);
  o->m_position += bytes;
  return bytes / size;
}

int COggVorbis::SeekMemory(void* self, ogg_int64_t offset, int origin) {
  auto* o = static_cast<COggVorbis*>(self);
  int64_t base;
  switch (origin) {
    case SEEK_SET:
      base = 0;
      break;
    case SEEK_CUR:
      base = int64_t(o->m_position);
      break;
    case SEEK_END:
      base = int64_t(o->m_size);
      break;
    default:
      DebugLog().Write(sjis(u8"COggVorbis::fseek_memoryで無効なorigin").c_str());
      o->m_position = 0;
      return 0;
  }
  // Offsets that would overflow count as negative results.
  if (offset < 0 ? base < INT64_MIN - offset || base + offset < 0 : base > INT64_MAX - offset) return -1;
  o->m_position = uint64_t(base + offset);
  return 0;
}

// Nothing to release: the image belongs to the caller or to m_owned.
int COggVorbis::CloseMemory(void*) {
  return 0;
}

long COggVorbis::TellMemory(void* self) {
  return long(static_cast<COggVorbis*>(self)->m_position);
}

void COggVorbis::SetSource(const uint8_t* image, size_t size) {
  m_source = image;
  m_size = size;
  m_position = 0;
}

int COggVorbis::OpenStatic(const uint8_t* image, size_t size) {
  return Open(image, size, false);
}

int COggVorbis::OpenStream(const uint8_t* image, size_t size) {
  int result = Open(image, size, true);
  return result == 3 ? 1 : result;
}

int COggVorbis::Open(const uint8_t* image, size_t size, bool copy) {
  if (!image) return 1;
  if (size < 4 || std::memcmp(image, "OggS", 4) != 0) return 2;
  // Close takes the same non-recursive mutex, so it must run before the guard below or the thread
  // would block itself. An image refused by the checks above leaves the stream that was open
  // untouched.
  Close();
  std::lock_guard guard(m_lock);
  if (copy) {
    m_owned.reset(new (std::nothrow) uint8_t[size]);
    if (!m_owned) return 1;
    std::memcpy(m_owned.get(), image, size);
    image = m_owned.get();
  }
  SetSource(image, size);
  ov_callbacks callbacks{&COggVorbis::ReadMemory, &COggVorbis::SeekMemory, &COggVorbis::CloseMemory,
                         &COggVorbis::TellMemory};
  if (ov_open_callbacks(this, &m_file, nullptr, 0, callbacks) != 0) {
    m_owned.reset();
    SetSource(nullptr, 0);
    return 3;
  }
  vorbis_info* info = ov_info(&m_file, -1);
  ogg_int64_t samples = ov_pcm_total(&m_file, -1);
  // At most 255 channels make a block of at most 510 bytes. That is why 512 serves as the divisor
  // below: capping the rate at UINT32_MAX / 512 keeps the bytes per second within 32 bits, and the
  // same bound guards the 64-bit total length.
  if (!info || info->channels < 1 || info->channels > 255 || info->rate <= 0 || samples < 0) {
    ov_clear(&m_file);
    m_owned.reset();
    SetSource(nullptr, 0);
    return 3;
  }
  m_format = {};
  m_format.formatTag = platform::kWaveFormatPcm;
  m_format.channels = uint16_t(info->channels);
  m_format.samplesPerSec = uint32_t(std::min<long>(info->rate, UINT32_MAX / 512));
  m_format.bitsPerSample = 16;
  m_format.blockAlign = uint16_t(m_format.channels * 2);
  m_format.avgBytesPerSec = m_format.blockAlign * m_format.samplesPerSec;
  // 64-bit: a granule position from a damaged last page may claim far more than 4 GB.
  m_totalLength = uint64_t(samples) > UINT64_MAX / 512 ? UINT64_MAX : uint64_t(samples) * m_format.blockAlign;
  m_leftoverCount = 0;
  m_open = true;
  return 0;
}

void COggVorbis::Close() {
  std::lock_guard guard(m_lock);
  // Must come before m_owned is freed, as the open stream still reads through the callbacks.
  // m_file is cleared only if an open succeeded.
  if (m_open) ov_clear(&m_file);
  m_open = false;
  m_owned.reset();
  SetSource(nullptr, 0);
  m_format = {};
  m_totalLength = 0;
  m_leftoverCount = 0;
  m_loopPosition = 0;
}

// Serves the leftover first, then decodes until the destination is full. The whole length is
// written in every case, with silence after the end.
int COggVorbis::Decode(uint8_t* destination, size_t length, int loop) {
  std::lock_guard guard(m_lock);
  if (m_leftoverCount >= length) {
    std::memcpy(destination, m_leftover, length);
    std::memmove(m_leftover, m_leftover + length, m_leftoverCount - length);
    m_leftoverCount -= length;
    return kDecodeFromLeftover;
  }
  size_t at = m_leftoverCount;
  std::memcpy(destination, m_leftover, at);
  m_leftoverCount = 0;
  if (!m_open) {
    std::memset(destination + at, 0, length - at);
    return kDecodeEnded;
  }
  int badReads = 0;
  // Set by a wrap or seek and cleared by the next PCM: a pass that gives nothing would repeat for ever.
  bool afterSeek = false;
  // Decoding goes through this buffer because ov_read may give more than is still wanted; the
  // surplus fits m_leftover, which has the same size.
  char chunk[kRequestBytes];
  while (at < length) {
    int bitstream = 0;
    long got = ov_read(&m_file, chunk, int(kRequestBytes), 0, 2, 1, &bitstream);
    if (got < 0) {
      // Up to 64 failed reads in a row are skipped; the next one counts as the end of the stream,
      // which may still lead to a wrap.
      if (++badReads <= kMaxBadReads) continue;
      got = 0;
    }
    if (got == 0) {
      // Loop 1 wins over the loop position and goes back to the start. Otherwise a position other
      // than 0 is used, in seconds for vorbisfile: 1500 becomes 1.5. A failed seek falls through
      // to the silent end.
      if ((loop == 1 || m_loopPosition) && !afterSeek) {
        int seek = loop == 1 ? ov_pcm_seek(&m_file, 0) : ov_time_seek(&m_file, m_loopPosition / 1000.0);
        if (seek == 0) {
          afterSeek = true;
          badReads = 0;
          continue;
        }
      }
      std::memset(destination + at, 0, length - at);
      return kDecodeEnded;
    }
    badReads = 0;
    afterSeek = false;
    size_t take = std::min<size_t>(size_t(got), length - at);
    std::memcpy(destination + at, chunk, take);
    at += take;
    // If 1000 bytes were wanted and 4096 came, 3096 are kept for the next call.
    if (take < size_t(got)) {
      m_leftoverCount = size_t(got) - take;
      std::memcpy(m_leftover, chunk + take, m_leftoverCount);
    }
  }
  return kDecodeFilled;
}

void COggVorbis::Reset() {
  std::lock_guard guard(m_lock);
  // The leftover was decoded at the old place and would otherwise be heard before the start of the
  // stream.
  m_leftoverCount = 0;
  if (m_open) ov_time_seek(&m_file, 0);
}

// Close sets the position back to 0, and opening a stream calls Close, so it has to be set after
// the open. Reset keeps it.
void COggVorbis::SetLoopPosition(uint32_t milliseconds) {
  std::lock_guard guard(m_lock);
  m_loopPosition = milliseconds;
}
