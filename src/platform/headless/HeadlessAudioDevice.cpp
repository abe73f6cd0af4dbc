// The headless sound device: mixing driven by the clock instead of a sound card.
#include "platform/headless/HeadlessAudioDevice.h"

#include <algorithm>

#include "platform/AtomicFile.h"

namespace platform {

namespace {

// Keeps a mix in step with a clock: with m_lock held, SyncLocked works out how many frames the
// elapsed time has made due and renders the ones still missing. With recording on they are
// appended to m_pcm, which Recording copies out and WriteWav turns into a file image through
// EncodeWav. Put16 and Put32 write numbers low byte first, as WAV needs, whatever the host's byte
// order.
void Put16(std::string& s, uint32_t v) {
  s += char(v & 0xFF);
  s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Mixing a long stretch at once in pieces keeps the 32.32 positions far from overflow.
constexpr size_t kMaxRenderFrames = 1 << 16;

}  // namespace

std::string EncodeWav(const int16_t* samples, size_t frames, uint16_t channels, uint32_t rate) {
  uint32_t dataBytes = uint32_t(frames * channels * 2);
  std::string s;
  s.reserve(44 + dataBytes);
  s += "RIFF";
  Put32(s, 36 + dataBytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, channels);
  Put32(s, rate);
  Put32(s, rate * channels * 2);
  Put16(s, channels * 2);
  Put16(s, 16);
  s += "data";
  Put32(s, dataBytes);
  for (size_t i = 0; i < frames * channels; ++i) Put16(s, uint16_t(samples[i]));
  return s;
}

HeadlessAudioDevice::HeadlessAudioDevice(Clock& clock, bool record)
    : m_clock(clock), m_record(record), m_lastNow(clock.Now()) {}

void HeadlessAudioDevice::SyncLocked() {
  uint32_t now = m_clock.Now();
  // Unsigned 32-bit subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32
  // ms.
  m_elapsedMs += uint32_t(now - m_lastNow);
  m_lastNow = now;
  // Worked out from the total time, so rounding does not build up: at 44100 Hz, 1 ms gives 44
  // frames but 10 ms gives 441.
  uint64_t target = m_elapsedMs * kDeviceRate / 1000;
  while (m_rendered < target) {
    size_t n = size_t(std::min<uint64_t>(target - m_rendered, kMaxRenderFrames));
    if (m_record) {
      size_t at = m_pcm.size();
      m_pcm.resize(at + n * 2);
      RenderLocked(m_pcm.data() + at, n);
    } else {
      RenderLocked(nullptr, n);
    }
    m_rendered += n;
  }
}

void HeadlessAudioDevice::Sync() {
  std::lock_guard guard(m_lock);
  SyncLocked();
}

uint64_t HeadlessAudioDevice::FramesRendered() {
  std::lock_guard guard(m_lock);
  SyncLocked();
  return m_rendered;
}

std::vector<int16_t> HeadlessAudioDevice::Recording() {
  std::lock_guard guard(m_lock);
  SyncLocked();
  return m_pcm;
}

bool HeadlessAudioDevice::WriteWav(const std::filesystem::path& path, std::string* error) {
  std::lock_guard guard(m_lock);
  SyncLocked();
  return WriteFileAtomic(path, EncodeWav(m_pcm.data(), m_pcm.size() / 2), error);
}

}  // namespace platform
