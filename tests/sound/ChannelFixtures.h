// Fixtures of the channel tests: sound files packed into a sound archive of a data folder, the headless
// device recording on a virtual clock with its manager, and the level of a stretch of the recording.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "core/EngineClock.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "sound/SoundManager.h"

namespace channelfixtures {

using soundfixtures::Bytes;

// A tone of `ms` milliseconds at 44100 Hz stereo (both sides alike, no noise): amplitude a, frequency hz.
inline std::vector<int16_t> PlainTone(uint32_t ms, double hz, double amplitude) {
  const uint32_t frames = 44100 * ms / 1000;
  std::vector<int16_t> pcm(size_t(frames) * 2);
  for (uint32_t f = 0; f < frames; ++f) {
    const auto v = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * f / 44100.0)));
    pcm[2 * f] = v;
    pcm[2 * f + 1] = v;
  }
  return pcm;
}

inline Bytes ToneWave(uint32_t ms, double hz, double amplitude) {
  return soundfixtures::PcmWave(PlainTone(ms, hz, amplitude), 2, 44100);
}

inline Bytes ToneOgg(uint32_t ms, double hz, double amplitude) {
  return soundfixtures::OggVorbis(PlainTone(ms, hz, amplitude), 2, 44100, 0.5f);
}

// Two parts one after the other.
inline std::vector<int16_t> Joined(std::vector<int16_t> a, const std::vector<int16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The files in se.arc of `dir` (with empty msg.arc, dat.arc and sys.arc where none exist), opened as the
// current file system until it goes.
class SoundArchive {
 public:
  SoundArchive(const std::filesystem::path& dir, const std::map<std::string, Bytes>& files) {
    for (const char* main : {"msg.arc", "dat.arc"})
      if (!std::filesystem::exists(dir / main)) Pack(dir / main, {}, keys::kDefaultArchiveKey);
    if (!std::filesystem::exists(dir / "sys.arc")) Pack(dir / "sys.arc", {}, keys::kDefaultSystemKey);
    std::vector<ArchiveSource> entries;
    for (const auto& [name, bytes] : files) entries.push_back({name, bytes});
    Pack(dir / "se.arc", entries, keys::kDefaultArchiveKey);
    m_files.SetBaseDirectory(dir);
    m_files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    EXPECT_TRUE(m_files.OpenArchives());
    CFileSystem::SetCurrent(&m_files);
  }
  ~SoundArchive() { CFileSystem::SetCurrent(nullptr); }

 private:
  static void Pack(const std::filesystem::path& path, const std::vector<ArchiveSource>& entries, std::string_view key) {
    std::string bytes, error;
    EXPECT_TRUE(BuildArchive(entries, 0, key, bytes, &error)) << error;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  }

  CFileSystem m_files;
};

// The engine clock for as long as it lives; made before the sound output, whose refill timer takes the
// engine clock of its making.
struct EngineClockScope {
  explicit EngineClockScope(platform::Clock& clock) { SetEngineClock(&clock); }
  ~EngineClockScope() { SetEngineClock(nullptr); }
};

// The headless device recording on `clock`, and a manager on it.
struct SoundOutput {
  explicit SoundOutput(platform::Clock& clock) : device(clock, true) { EXPECT_EQ(manager.Init(&device), 0); }
  platform::HeadlessAudioDevice device;
  CSoundManager manager;
};

// The root mean square of the left (side 0) or right (side 1) samples of the recording from `fromMs` for
// `ms` milliseconds (time 0 is when the device was made).
inline double Level(const std::vector<int16_t>& recording, uint32_t fromMs, uint32_t ms, int side = 0) {
  const size_t first = size_t(fromMs) * 441 / 10, count = size_t(ms) * 441 / 10;
  double sum = 0;
  size_t n = 0;
  for (size_t f = first; f < first + count && 2 * f + 1 < recording.size(); ++f, ++n) {
    const double v = recording[2 * f + side];
    sum += v * v;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

// The level of a tone of amplitude a at attenuation v (hundredths of a decibel).
inline double ExpectedLevel(double amplitude, int32_t volume) {
  return amplitude / std::sqrt(2.0) * std::pow(10.0, volume / 2000.0);
}

}  // namespace channelfixtures
