// The sound device of headless runs: no output, the buffers' cursors advance with the clock exactly as
// a real device's would; optionally the mix is kept and written as a WAV file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Clock.h"

namespace platform {

class HeadlessAudioDevice final : public AudioDevice {
 public:
  // With `record` the mix of every frame is kept (44100 Hz stereo 16-bit) until WriteWav.
  explicit HeadlessAudioDevice(Clock& clock, bool record = false);
  const char* Name() const override { return "headless"; }

  // Mixes up to the clock's present time.
  void Sync();
  // Device frames mixed since the device was made.
  uint64_t FramesRendered();
  // The recording so far, interleaved left/right.
  std::vector<int16_t> Recording();
  // Writes the recording up to the present time as a WAV file.
  [[nodiscard]] bool WriteWav(const std::filesystem::path& path, std::string* error = nullptr);

 protected:
  void SyncLocked() override;

 private:
  Clock& m_clock;
  bool m_record;
  uint32_t m_lastNow;
  uint64_t m_elapsedMs = 0;
  uint64_t m_rendered = 0;
  std::vector<int16_t> m_pcm;
};

// A 44100 Hz stereo 16-bit WAV file of interleaved samples.
std::string EncodeWav(const int16_t* samples, size_t frames, uint16_t channels = 2, uint32_t rate = kDeviceRate);

}  // namespace platform
