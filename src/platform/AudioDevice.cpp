// The software mixer: each buffer resampled from its own rate to the device rate (linear interpolation),
// scaled by its volume and pan, summed in 32 bits and saturated to 16.
#include "platform/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr uint64_t kOne = uint64_t(1) << 32;

// The index counts samples, not bytes or frames. Unsigned 8-bit data is centred on 128 and widened
// to the 16-bit range, so 0 becomes -32768 and 255 becomes 32512; 16-bit data is read as
// little-endian.
template <int Bits>
inline int32_t SampleAt(const uint8_t* data, uint32_t index) {
  if constexpr (Bits == 8) {
    return (int32_t(data[index]) - 128) * 256;
  } else {
    return int16_t(uint16_t(data[index * 2]) | uint16_t(data[index * 2 + 1]) << 8);
  }
}

// Mixes up to `n` device frames of one buffer into acc; returns the frames produced (fewer when a buffer
// that does not loop reaches its end, and then `ended` is set).
template <int Bits, int Channels>
size_t MixVoice(const uint8_t* data, uint32_t frames, uint64_t& position, uint64_t step, bool loop, int32_t gainL,
                int32_t gainR, int32_t* acc, size_t n, bool& ended) {
  const uint64_t end = uint64_t(frames) << 32;
  uint64_t pos = position;
  size_t i = 0;
  // A matching rate is not enough: the position must also sit on a whole frame, or the samples
  // would still need interpolating.
  if (step == kOne && (pos & 0xFFFFFFFFu) == 0) {
    // Same rate as the device: no interpolation, whole runs up to the end of the buffer.
    while (i < n) {
      uint32_t index = uint32_t(pos >> 32);
      size_t run = std::min<size_t>(n - i, frames - index);
      for (size_t k = 0; k < run; ++k, ++index) {
        int32_t l = SampleAt<Bits>(data, index * Channels);
        int32_t r = Channels == 2 ? SampleAt<Bits>(data, index * Channels + 1) : l;
        // Gains are in 1/65536. At 65536 a full-scale sample times the gain still just fits 32
        // bits, so a larger gain would overflow.
        acc[2 * (i + k)] += (l * gainL) >> 16;
        acc[2 * (i + k) + 1] += (r * gainR) >> 16;
      }
      i += run;
      pos = uint64_t(index) << 32;
      if (pos >= end) {
        if (!loop) {
          ended = true;
          break;
        }
        pos = 0;
      }
    }
  } else {
    while (i < n) {
      uint32_t index = uint32_t(pos >> 32);
      // The last frame blends into the first when looping, which avoids a step at the seam;
      // otherwise it blends with itself and holds its value.
      uint32_t next = index + 1 < frames ? index + 1 : (loop ? 0 : index);
      // The top 16 bits of the fraction are the weight of the next frame: halfway (0x8000) between
      // 1000 and 2000 gives 1500.
      int32_t frac = int32_t((pos >> 16) & 0xFFFF);
      int32_t l0 = SampleAt<Bits>(data, index * Channels), l1 = SampleAt<Bits>(data, next * Channels);
      int32_t l = l0 + (((l1 - l0) * frac) >> 16);
      int32_t r = l;
      if constexpr (Channels == 2) {
        int32_t r0 = SampleAt<Bits>(data, index * 2 + 1), r1 = SampleAt<Bits>(data, next * 2 + 1);
        r = r0 + (((r1 - r0) * frac) >> 16);
      }
      acc[2 * i] += (l * gainL) >> 16;
      acc[2 * i + 1] += (r * gainR) >> 16;
      ++i;
      pos += step;
      if (pos >= end) {
        if (!loop) {
          ended = true;
          break;
        }
        // The overshoot is kept rather than reset to 0, so the loop stays in time. The remainder
        // also copes with a step longer than the whole buffer.
        pos %= end;
      }
    }
  }
  position = pos;
  return i;
}

// The same movement without the sums.
void AdvanceVoice(uint32_t frames, uint64_t& position, uint64_t step, bool loop, size_t n, bool& ended) {
  const uint64_t end = uint64_t(frames) << 32;
  // All n steps are taken at once, so the cost does not grow with the time skipped. Unlike
  // MixVoice, this rewinds an ended voice itself.
  uint64_t pos = position + step * n;
  if (pos >= end) {
    if (loop) {
      pos %= end;
    } else {
      ended = true;
      pos = 0;
    }
  }
  position = pos;
}

}  // namespace

// Hundredths of a decibel become an amplitude factor, hence the division by 2000: 602 gives about
// half of kUnityGain. From 10000 on the result is true silence rather than a tiny gain.
int32_t GainOfAttenuation(int32_t hundredthsDb) {
  if (hundredthsDb <= 0) return kUnityGain;
  if (hundredthsDb >= 10000) return 0;
  return int32_t(std::lround(kUnityGain * std::pow(10.0, -hundredthsDb / 2000.0)));
}

AudioBuffer::AudioBuffer(AudioDevice& device, const AudioFormat& format, uint32_t bytes, uint32_t caps,
                         std::unique_ptr<uint8_t[]> data)
    : m_device(device),
      m_format(format),
      m_bytes(bytes),
      m_frames(bytes / format.BlockAlign()),
      m_caps(caps),
      m_data(std::move(data)) {
  // Source frames per device frame: a buffer at half the device rate gets 0.5, or 1 << 31. Equal
  // rates give exactly kOne, which the direct path in MixVoice tests for.
  m_step = (uint64_t(format.sampleRate) << 32) / kDeviceRate;
}

// The buffer leaves both lists under the lock before its memory goes, since a render would
// otherwise follow a dangling pointer. The device has to outlive its buffers, as they keep a
// reference to it.
AudioBuffer::~AudioBuffer() {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  m_device.StopLocked(this);
  auto& all = m_device.m_buffers;
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// The position is not touched, so playing resumes where Stop left it. On a buffer that is already
// playing, only the loop flag changes.
AudioResult AudioBuffer::Play(bool looping) {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  if (m_lost) return AudioResult::kBufferLost;
  m_looping = looping;
  m_device.StartLocked(this);
  return AudioResult::kOk;
}

AudioResult AudioBuffer::Stop() {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  m_device.StopLocked(this);
  return AudioResult::kOk;
}

AudioResult AudioBuffer::GetStatus(uint32_t& status) {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  status = 0;
  // The loop flag is reported only while playing, although m_looping keeps its value after a stop.
  if (m_playing) status |= kAudioStatusPlaying | (m_looping ? kAudioStatusLooping : 0);
  if (m_lost) status |= kAudioStatusBufferLost;
  return AudioResult::kOk;
}

AudioResult AudioBuffer::GetCurrentPosition(uint32_t& play, uint32_t& write) {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  uint32_t frame = uint32_t(m_position >> 32);
  play = frame * m_format.BlockAlign();
  write = play;
  if (m_playing && m_frames) {
    // Device frames are turned into source frames and rounded up, so the write position does not
    // fall short: 441 frames at step 0.5 give 221. It wraps at the end of the buffer, and equals
    // the play position when stopped.
    uint64_t ahead = (uint64_t(m_device.m_writeAheadFrames) * m_step + kOne - 1) >> 32;
    write = uint32_t((frame + ahead) % m_frames) * m_format.BlockAlign();
  }
  return AudioResult::kOk;
}

AudioResult AudioBuffer::SetCurrentPosition(uint32_t play) {
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  if (play >= m_bytes) return AudioResult::kInvalidParam;
  // An offset inside a frame is rounded down to its start, so byte 10 of 4-byte frames means frame
  // 2. The fraction is cleared as well.
  m_position = uint64_t(play / m_format.BlockAlign()) << 32;
  return AudioResult::kOk;
}

// Pan only attenuates, and always the far side: a positive value lowers the left channel, a
// negative one the right. It adds to the volume: volume -600 with pan 1000 attenuates the left by
// 1600 and the right by 600.
void AudioBuffer::UpdateGainsLocked() {
  int32_t attenuation = -m_volume;
  m_gainLeft = GainOfAttenuation(attenuation + std::max(0, m_pan));
  m_gainRight = GainOfAttenuation(attenuation + std::max(0, -m_pan));
}

AudioResult AudioBuffer::SetVolume(int32_t volume) {
  // The capability is checked before the range, so a buffer made without volume control gives
  // kControlUnavailable even for a bad value.
  if (!(m_caps & DSBCAPS_CTRLVOLUME)) return AudioResult::kControlUnavailable;
  if (volume < kVolumeMin || volume > kVolumeMax) return AudioResult::kInvalidParam;
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  m_volume = volume;
  UpdateGainsLocked();
  return AudioResult::kOk;
}

AudioResult AudioBuffer::SetPan(int32_t pan) {
  if (!(m_caps & DSBCAPS_CTRLPAN)) return AudioResult::kControlUnavailable;
  if (pan < kPanLeft || pan > kPanRight) return AudioResult::kInvalidParam;
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  m_pan = pan;
  UpdateGainsLocked();
  return AudioResult::kOk;
}

int32_t AudioBuffer::Volume() {
  std::lock_guard guard(m_device.m_lock);
  return m_volume;
}

int32_t AudioBuffer::Pan() {
  std::lock_guard guard(m_device.m_lock);
  return m_pan;
}

// The buffer is treated as a ring: 300 bytes from offset 900 of 1000 give 100 bytes at the end and
// 200 at the start. The pointers lead straight into the sample memory, not to a copy. On failure
// the region is left empty.
AudioResult AudioBuffer::Lock(uint32_t offset, uint32_t bytes, LockedRegion& region) {
  region = {};
  std::lock_guard guard(m_device.m_lock);
  m_device.SyncLocked();
  if (m_lost) return AudioResult::kBufferLost;
  if (offset >= m_bytes || bytes == 0 || bytes > m_bytes) return AudioResult::kInvalidParam;
  region.first = m_data.get() + offset;
  region.firstBytes = std::min(bytes, m_bytes - offset);
  if (region.firstBytes < bytes) {
    region.second = m_data.get();
    region.secondBytes = bytes - region.firstBytes;
  }
  return AudioResult::kOk;
}

// Nothing needs copying back, so this only checks that both parts lie within the buffer; an empty
// second part is accepted. It does not check that they match an earlier Lock.
AudioResult AudioBuffer::Unlock(const LockedRegion& region) {
  const uint8_t* begin = m_data.get();
  const uint8_t* end = begin + m_bytes;
  auto inside = [&](const uint8_t* p, uint32_t n) {
    return (!p && n == 0) || (p >= begin && p <= end && n <= uint32_t(end - p));
  };
  if (!region.first || !inside(region.first, region.firstBytes) || !inside(region.second, region.secondBytes))
    return AudioResult::kInvalidParam;
  return AudioResult::kOk;
}

AudioResult AudioBuffer::Restore() {
  std::lock_guard guard(m_device.m_lock);
  if (!m_lost) return AudioResult::kOk;
  if (m_device.m_restoreFailures != 0) {
    // A positive count allows that many refusals, shared by all buffers of the device. A negative
    // one is never counted down, so Restore keeps failing until LoseBuffers sets another value.
    if (m_device.m_restoreFailures > 0) --m_device.m_restoreFailures;
    return AudioResult::kBufferLost;
  }
  // The memory of a lost buffer is gone: it comes back silent.
  std::memset(m_data.get(), m_format.bitsPerSample == 8 ? 0x80 : 0, m_bytes);
  m_lost = false;
  return AudioResult::kOk;
}

AudioDevice::~AudioDevice() = default;

AudioResult AudioDevice::CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t caps,
                                      std::unique_ptr<AudioBuffer>& out) {
  out.reset();
  if ((format.bitsPerSample != 8 && format.bitsPerSample != 16) || (format.channels != 1 && format.channels != 2) ||
      format.sampleRate < kMinBufferRate || format.sampleRate > kMaxBufferRate || bytes < kMinBufferBytes ||
      bytes > kMaxBufferBytes || (caps & DSBCAPS_PRIMARYBUFFER))
    return AudioResult::kInvalidParam;
  std::lock_guard guard(m_lock);
  if (caps & m_refusedCaps) return AudioResult::kRefused;
  // Whole frames only; a partial frame at the end is never played.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[bytes]);
  if (!data) return AudioResult::kOutOfMemory;
  std::memset(data.get(), format.bitsPerSample == 8 ? 0x80 : 0, bytes);
  out.reset(new AudioBuffer(*this, format, bytes, caps, std::move(data)));
  if (out->m_frames == 0) {
    out.reset();
    return AudioResult::kInvalidParam;
  }
  m_buffers.push_back(out.get());
  return AudioResult::kOk;
}

void AudioDevice::StartLocked(AudioBuffer* buffer) {
  // A second entry in m_playing would mix the buffer twice and move it at double speed.
  if (!buffer->m_playing) {
    buffer->m_playing = true;
    m_playing.push_back(buffer);
  }
}

void AudioDevice::StopLocked(AudioBuffer* buffer) {
  if (!buffer->m_playing) return;
  buffer->m_playing = false;
  m_playing.erase(std::remove(m_playing.begin(), m_playing.end(), buffer), m_playing.end());
}

void AudioDevice::Render(int16_t* out, size_t frames) {
  std::lock_guard guard(m_lock);
  RenderLocked(out, frames);
}

void AudioDevice::RenderLocked(int16_t* out, size_t frames) {
  // Without an output the voices still advance and end, so positions and status stay right while
  // nothing is heard.
  if (!out) {
    for (AudioBuffer* b : m_playing) {
      bool ended = false;
      AdvanceVoice(b->m_frames, b->m_position, b->m_step, b->m_looping, frames, ended);
      if (ended) b->m_playing = false;
    }
  } else {
    m_accumulator.assign(frames * 2, 0);
    int32_t* acc = m_accumulator.data();
    for (AudioBuffer* b : m_playing) {
      bool ended = false;
      const uint8_t* d = b->m_data.get();
      auto mix = b->m_format.bitsPerSample == 16 ? (b->m_format.channels == 2 ? MixVoice<16, 2> : MixVoice<16, 1>)
                                                 : (b->m_format.channels == 2 ? MixVoice<8, 2> : MixVoice<8, 1>);
      mix(d, b->m_frames, b->m_position, b->m_step, b->m_looping, b->m_gainLeft, b->m_gainRight, acc, frames, ended);
      if (ended) {
        b->m_playing = false;
        // MixVoice leaves an ended voice at or past its end; rewinding it here lets the next Play
        // start from the first frame.
        b->m_position = 0;
      }
    }
    // Saturation waits until every voice is summed, so loud voices of opposite sign can still
    // cancel; 30000 + 30000 becomes 32767 instead of wrapping.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = int16_t(std::clamp(acc[i], -32768, 32767));
  }
  // Ended voices are only flagged in the loops above and removed here, because erasing during the
  // walk would invalidate its iterators.
  m_playing.erase(std::remove_if(m_playing.begin(), m_playing.end(), [](AudioBuffer* b) { return !b->m_playing; }),
                  m_playing.end());
}

void AudioDevice::SetRefusedCaps(uint32_t caps) {
  std::lock_guard guard(m_lock);
  m_refusedCaps = caps;
}

// Every buffer is marked lost, playing or not. Its memory stays allocated, and Restore later fills
// it with silence. The playing flags and m_playing are cleared together, as StartLocked and
// StopLocked trust them to agree.
void AudioDevice::LoseBuffers(int failedRestores) {
  std::lock_guard guard(m_lock);
  SyncLocked();
  for (AudioBuffer* b : m_buffers) {
    b->m_lost = true;
    b->m_playing = false;
  }
  m_playing.clear();
  m_restoreFailures = failedRestores;
}

size_t AudioDevice::PlayingCount() {
  std::lock_guard guard(m_lock);
  SyncLocked();
  return m_playing.size();
}

}  // namespace platform
