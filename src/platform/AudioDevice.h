// The sound output: a device that mixes secondary buffers (volume, pan, looping, play and write cursors,
// Lock/Unlock, lost buffers) into 44100 Hz stereo 16-bit, in place of the original's sound API.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Creation flags of a buffer; the values are those of the original sound API.
constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;
constexpr uint32_t DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

// Hundredths of a decibel; kVolumeMin is silence.
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;

constexpr uint32_t kDeviceRate = 44100;
constexpr uint32_t kDeviceChannels = 2;
constexpr uint32_t kMinBufferRate = 100;
constexpr uint32_t kMaxBufferRate = 100000;
constexpr uint32_t kMinBufferBytes = 4;
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// Unity gain in the mixer's fixed point.
constexpr int32_t kUnityGain = 1 << 16;
// The linear gain (kUnityGain = 1.0) of an attenuation in hundredths of a decibel: 10^(-a/2000), 0 from 10000 on.
int32_t GainOfAttenuation(int32_t hundredthsDb);

struct AudioFormat {
  uint16_t channels = 2;
  uint32_t sampleRate = kDeviceRate;
  uint16_t bitsPerSample = 16;
  uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
  uint32_t BytesPerSecond() const { return BlockAlign() * sampleRate; }
};

enum class AudioResult {
  kOk,
  kInvalidParam,
  kBufferLost,
  kRefused,             // the device does not make buffers of these flags or this format
  kControlUnavailable,  // the buffer was made without the control (pan, volume)
  kOutOfMemory,
};

// Status bits.
constexpr uint32_t kAudioStatusPlaying = 1;
constexpr uint32_t kAudioStatusBufferLost = 2;
constexpr uint32_t kAudioStatusLooping = 4;

// A locked region of a buffer: two parts when it wraps past the end.
struct LockedRegion {
  uint8_t* first = nullptr;
  uint32_t firstBytes = 0;
  uint8_t* second = nullptr;
  uint32_t secondBytes = 0;
};

class AudioDevice;

// One playable buffer of PCM. Every call may come from any thread; the device's short lock guards the
// state the mixer reads. The bytes themselves are written between Lock and Unlock without that lock:
// writers keep behind the play cursor (the mixer's read position), as with the original.
class AudioBuffer {
 public:
  ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  [[nodiscard]] AudioResult Play(bool looping);
  AudioResult Stop();
  [[nodiscard]] AudioResult GetStatus(uint32_t& status);
  // Byte offsets of the mixer's read position and of where writing is safe again.
  [[nodiscard]] AudioResult GetCurrentPosition(uint32_t& play, uint32_t& write);
  AudioResult SetCurrentPosition(uint32_t play);
  [[nodiscard]] AudioResult SetVolume(int32_t volume);
  [[nodiscard]] AudioResult SetPan(int32_t pan);
  int32_t Volume();
  int32_t Pan();
  [[nodiscard]] AudioResult Lock(uint32_t offset, uint32_t bytes, LockedRegion& region);
  [[nodiscard]] AudioResult Unlock(const LockedRegion& region);
  [[nodiscard]] AudioResult Restore();

  const AudioFormat& Format() const { return m_format; }
  uint32_t Size() const { return m_bytes; }
  uint32_t Caps() const { return m_caps; }

 private:
  friend class AudioDevice;
  AudioBuffer(AudioDevice& device, const AudioFormat& format, uint32_t bytes, uint32_t caps,
              std::unique_ptr<uint8_t[]> data);
  void UpdateGainsLocked();

  AudioDevice& m_device;
  const AudioFormat m_format;
  const uint32_t m_bytes;
  const uint32_t m_frames;
  const uint32_t m_caps;
  std::unique_ptr<uint8_t[]> m_data;
  // Guarded by the device's lock.
  bool m_playing = false;
  bool m_looping = false;
  bool m_lost = false;
  uint64_t m_position = 0;  // frames, 32.32 fixed point
  uint64_t m_step = 0;      // source frames per device frame, 32.32
  int32_t m_volume = 0;
  int32_t m_pan = 0;
  int32_t m_gainLeft = kUnityGain;
  int32_t m_gainRight = kUnityGain;
};

// The mixer and the buffers it plays. A concrete device decides when mixing happens: the SDL device in its
// audio callback, the headless one whenever a buffer is touched, up to the clock's present time.
class AudioDevice {
 public:
  AudioDevice() = default;
  virtual ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  virtual const char* Name() const = 0;

  // Buffers of 8 or 16 bits, 1 or 2 channels, 100 to 100000 Hz, 4 bytes to 256 MB; the buffer must not
  // outlive the device.
  [[nodiscard]] AudioResult CreateBuffer(const AudioFormat& format, uint32_t bytes, uint32_t caps,
                                         std::unique_ptr<AudioBuffer>& out);

  // Mixes `frames` device frames (interleaved stereo) of every playing buffer into `out`, or only advances
  // the buffers when `out` is null. Takes the device lock for the call.
  void Render(int16_t* out, size_t frames);

  // For tests: refuse every buffer whose flags contain any of these bits.
  void SetRefusedCaps(uint32_t caps);
  // For tests: every buffer becomes lost (stopped, Lock and Play fail) as when the device was taken away;
  // the next `failedRestores` calls of Restore still fail (-1: all of them).
  void LoseBuffers(int failedRestores = 0);
  size_t PlayingCount();

 protected:
  // Called with the lock held before a buffer's state is read or changed: the headless device mixes up to
  // the present time here.
  virtual void SyncLocked() {}
  void RenderLocked(int16_t* out, size_t frames);
  // How far ahead of the play cursor the write cursor stands, in device frames (one mixing period).
  uint32_t m_writeAheadFrames = 441;
  std::mutex m_lock;

 private:
  friend class AudioBuffer;
  void StartLocked(AudioBuffer* buffer);
  void StopLocked(AudioBuffer* buffer);

  std::vector<AudioBuffer*> m_buffers;
  std::vector<AudioBuffer*> m_playing;
  std::vector<int32_t> m_accumulator;
  uint32_t m_refusedCaps = 0;
  int m_restoreFailures = 0;
};

}  // namespace platform
