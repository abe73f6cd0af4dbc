// The SDL audio device on SDL's disk driver (no sound card needed): two sounds played half a second apart
// come out in the driver's file sample for sample, in order and at about the right times.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/AudioDevice.h"
#include "platform/sdl/SdlAudioDevice.h"
#include "sound/DecodeHelpers.h"
#include "sound/SoundManager.h"

namespace {

// With a swing of 8000 around 9000, the left samples stay between 1000 and 17000 and the right
// ones are their negatives. No frame is silent, so silence ahead of a sound can't pass for its
// start.
std::vector<int16_t> Tone(double hz, size_t frames) {
  std::vector<int16_t> pcm(frames * 2);
  for (size_t f = 0; f < frames; ++f) {
    pcm[2 * f] = int16_t(8000 * std::sin(2 * M_PI * hz * f / 44100) + 9000);
    pcm[2 * f + 1] = int16_t(-pcm[2 * f]);
  }
  return pcm;
}

// Fills the whole buffer in one lock from offset 0: 13230 frames are 26460 samples, 52920 bytes.
std::unique_ptr<platform::AudioBuffer> Load(platform::AudioDevice& device, const std::vector<int16_t>& pcm) {
  std::unique_ptr<platform::AudioBuffer> buffer;
  uint32_t bytes = uint32_t(pcm.size() * 2);
  EXPECT_EQ(device.CreateBuffer({2, 44100, 16}, bytes, platform::DSBCAPS_CTRLVOLUME, buffer),
            platform::AudioResult::kOk);
  platform::LockedRegion region;
  EXPECT_EQ(buffer->Lock(0, bytes, region), platform::AudioResult::kOk);
  std::memcpy(region.first, pcm.data(), bytes);
  EXPECT_EQ(buffer->Unlock(region), platform::AudioResult::kOk);
  return buffer;
}

// The frame at which `sound` starts in `out`, or -1.
long Find(const std::vector<int16_t>& out, const std::vector<int16_t>& sound, size_t from) {
  // Steps by frames of two samples, so a match can't begin on a right sample. The bound keeps the
  // comparison inside `out`; a sound longer than what is left gives -1.
  for (size_t f = from; f + sound.size() / 2 <= out.size() / 2; ++f)
    if (std::equal(sound.begin(), sound.end(), out.begin() + 2 * f)) return long(f);
  return -1;
}

TEST(SdlAudioTest, DiskDriverFileHoldsTheSoundsAtTheirTimes) {
  testsupport::TempDir dir;
  std::string file = (dir / "out.raw").string();
  // SDL takes its driver and output file from the environment when audio is opened, so both are
  // set before the device is created.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::string error;
  auto device = platform::CreateSdlAudioDevice(&error);
  if (!device) GTEST_SKIP() << "no SDL disk audio: " << error;
  std::vector<int16_t> first = Tone(440, 13230), second = Tone(660, 13230);  // 300 ms each
  auto a = Load(*device, first);
  auto b = Load(*device, second);
  ASSERT_EQ(a->Play(false), platform::AudioResult::kOk);
  // Longer than the 300 ms tone, so the first sound is over before the second starts; mixed
  // together, their overlap would match neither.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(b->Play(false), platform::AudioResult::kOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  // The buffers go before their device, and the device before the file is read, so nothing is
  // still being written to it.
  a.reset();
  b.reset();
  device.reset();

  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  long at = Find(out, first, 0);
  ASSERT_GE(at, 0) << "the first sound is not in the output";
  // Starting at the first sound's end puts a hit at least 13230 frames, or 300 ms, after `at`.
  // Starts exactly half a second apart would give 22050 frames, a gap of 500.
  long later = Find(out, second, size_t(at) + first.size() / 2);
  ASSERT_GE(later, 0) << "the second sound is not in the output after the first";
  // Half a second apart by the wall clock; the disk driver's own pacing may lag, never run ahead much.
  double gapMs = (later - at) * 1000.0 / 44100;
  EXPECT_GE(gapMs, 300.0);
  EXPECT_LE(gapMs, 1500.0);
  EXPECT_LE(at * 1000.0 / 44100, 400.0);
}

// A streaming Ogg refilled by the timer thread and a static MP3 through the sound manager.
TEST(SdlAudioTest, StreamingAndStaticBuffersPlayThroughTheDiskDriver) {
  testsupport::TempDir dir;
  std::string file = (dir / "out.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  std::string error;
  auto device = platform::CreateSdlAudioDevice(&error);
  if (!device) GTEST_SKIP() << "no SDL disk audio: " << error;
  using namespace soundfixtures;
  // The qualifier is needed: the two-argument Tone of this namespace would hide the fixture's one.
  Bytes ogg = OggVorbis(soundfixtures::Tone(44100, 2, 44100 * 3), 2, 44100);
  Bytes mp3 = Mp3(soundfixtures::Tone(44100, 2, 11025, 880), 2, 44100);
  // Both codecs are lossy, so the output is compared with decoded samples, not with the tones that
  // were encoded.
  std::vector<int16_t> oggPcm = DecodeOggWhole(ogg);
  CAcm mp3Decoder;
  ASSERT_EQ(mp3Decoder.Open(mp3.data(), mp3.size()), 0);
  std::vector<int16_t> mp3Pcm = ConvertWhole(mp3Decoder);
  {
    // The inner block ends the buffers and then the manager while the device still exists.
    CSoundManager manager;
    ASSERT_EQ(manager.Init(device.get()), 0);
    CSoundBuffer music, effect;
    ASSERT_EQ(manager.CreateBuffer(music, ogg.data(), uint32_t(ogg.size()), kSoundStream), 0);
    ASSERT_EQ(manager.CreateBuffer(effect, mp3.data(), uint32_t(mp3.size()), kSoundStatic), 0);
    ASSERT_EQ(music.Play(0), kPlayStarted);
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    // The three-second stream is still running here; at minimum volume it adds nothing to the
    // effect, which can then match exactly.
    music.SetVolume(platform::kVolumeMin);
    ASSERT_EQ(effect.Play(0), kPlayStarted);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  device.reset();
  std::ifstream in(file, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<int16_t> out(raw.size() / 2);
  std::memcpy(out.data(), raw.data(), out.size() * 2);
  // Two seconds of the stream, across its refills, exactly; then the effect alone.
  std::vector<int16_t> music(oggPcm.begin(), oggPcm.begin() + 44100 * 2 * 2);
  // Finds the start by the first 1000 frames alone, then compares all 176400 samples once from
  // there.
  long at = Find(out, std::vector<int16_t>(music.begin(), music.begin() + 2000), 0);
  ASSERT_GE(at, 0) << "the stream is not in the output";
  ASSERT_LE(size_t(at) * 2 + music.size(), out.size());
  EXPECT_TRUE(std::equal(music.begin(), music.end(), out.begin() + at * 2));
  EXPECT_GE(Find(out, mp3Pcm, size_t(at) + music.size() / 2), 0) << "the effect is not in the output";
}

}  // namespace
