// The mixing device on the headless clock: formats it refuses, sample-exact pass-through, the volume and
// pan law, resampling, cursors on the clock, looping, Lock across the wrap, lost buffers, and the timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/OneShotTimer.h"
#include "platform/headless/HeadlessAudioDevice.h"

namespace {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::AudioResult;
using platform::HeadlessAudioDevice;
using platform::LockedRegion;
using platform::VirtualClock;

constexpr uint32_t kCaps = platform::DSBCAPS_GLOBALFOCUS | platform::DSBCAPS_CTRLVOLUME | platform::DSBCAPS_CTRLPAN;

// Creates a buffer and fills it through one lock of its whole length. Starting at 0, that region
// can't wrap, so the first part holds all bytes. The size must be a length the device accepts, and
// bytes must hold that many.
std::unique_ptr<AudioBuffer> MakeBuffer(platform::AudioDevice& device, AudioFormat format, const void* bytes,
                                        uint32_t size, uint32_t caps = kCaps) {
  std::unique_ptr<AudioBuffer> buffer;
  EXPECT_EQ(device.CreateBuffer(format, size, caps, buffer), AudioResult::kOk);
  // The expectation above doesn't stop the function, so a failed creation has to leave here before
  // the null pointer is used.
  if (!buffer) return nullptr;
  LockedRegion region;
  EXPECT_EQ(buffer->Lock(0, size, region), AudioResult::kOk);
  std::memcpy(region.first, bytes, size);
  EXPECT_EQ(buffer->Unlock(region), AudioResult::kOk);
  return buffer;
}

TEST(AudioDeviceTest, RefusesFormatsAndFlagsItCannotPlay) {
  VirtualClock clock;
  HeadlessAudioDevice device(clock);
  struct Case {
    AudioFormat format;
    uint32_t bytes;
  } bad[] = {
      {{2, 44100, 24}, 600}, {{0, 44100, 16}, 400},  {{3, 44100, 16}, 600},
      {{2, 99, 16}, 400},    {{2, 100001, 16}, 400}, {{1, 8000, 8}, 3},
  };
  std::unique_ptr<AudioBuffer> buffer;
  // Each row breaks one rule: 24 bits, no channel, three channels, a rate just below 100 or just
  // above 100000, and a size of 3 bytes. The calls after the loop show that both end rates and 4
  // bytes are accepted.
  for (const auto& c : bad)
    EXPECT_EQ(device.CreateBuffer(c.format, c.bytes, kCaps, buffer), AudioResult::kInvalidParam);
  EXPECT_EQ(device.CreateBuffer({1, 100, 8}, 4, kCaps, buffer), AudioResult::kOk);
  EXPECT_EQ(device.CreateBuffer({2, 100000, 16}, 4, kCaps, buffer), AudioResult::kOk);
  device.SetRefusedCaps(platform::DSBCAPS_CTRLPAN);
  // A flag that the device turns down has its own result, distinct from a malformed format.
  // Dropping just the pan flag makes the same buffer possible.
  EXPECT_EQ(device.CreateBuffer({2, 44100, 16}, 400, kCaps, buffer), AudioResult::kRefused);
  EXPECT_EQ(device.CreateBuffer({2, 44100, 16}, 400, kCaps & ~platform::DSBCAPS_CTRLPAN, buffer), AudioResult::kOk);
  // Without the pan control the pan is refused and the sound stays centred.
  EXPECT_EQ(buffer->SetPan(5000), AudioResult::kControlUnavailable);
  // Volumes run from -10000 to 0; both values lie one step outside.
  EXPECT_EQ(buffer->SetVolume(1), AudioResult::kInvalidParam);
  EXPECT_EQ(buffer->SetVolume(-10001), AudioResult::kInvalidParam);
}

TEST(AudioDeviceTest, DeviceRateStereoPassesThroughSampleExactly) {
  VirtualClock clock(5000);
  HeadlessAudioDevice device(clock, true);
  std::vector<int16_t> pcm(44100 * 2);
  // 7919 is odd, so the samples pass through all 65536 values before repeating, and a sample that
  // is shifted, swapped or rounded shows up.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((i * 7919) % 65536 - 32768);
  auto buffer = MakeBuffer(device, {2, 44100, 16}, pcm.data(), uint32_t(pcm.size() * 2));
  clock.Advance(100);  // silence before the sound starts
  ASSERT_EQ(buffer->Play(false), AudioResult::kOk);
  clock.Advance(1200);
  auto out = device.Recording();
  // 1300 ms at 44.1 frames per ms are 57330 frames of two samples: 4410 of silence, 44100 of sound
  // and 8820 of silence again.
  ASSERT_EQ(out.size(), size_t(1300 * 441 / 10 * 2));
  for (size_t i = 0; i < 4410 * 2; ++i) ASSERT_EQ(out[i], 0) << i;
  for (size_t i = 0; i < pcm.size(); ++i) ASSERT_EQ(out[4410 * 2 + i], pcm[i]) << i;
  for (size_t i = 4410 * 2 + pcm.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
  // Starts at 1 so that the 0 below must have been written by the call.
  uint32_t status = 1;
  ASSERT_EQ(buffer->GetStatus(status), AudioResult::kOk);
  EXPECT_EQ(status, 0u);  // stopped at its end
}

TEST(AudioDeviceTest, TheRecordingIsWrittenAsAWaveFile) {
  testsupport::TempDir dir;
  VirtualClock clock;
  HeadlessAudioDevice device(clock, true);
  std::vector<int16_t> pcm = {100, -100, 200, -200, 300, -300};
  auto buffer = MakeBuffer(device, {2, 44100, 16}, pcm.data(), 12);
  ASSERT_EQ(buffer->Play(false), AudioResult::kOk);
  clock.Advance(10);
  ASSERT_TRUE(device.WriteWav(dir / "out.wav"));
  std::string file;
  ASSERT_TRUE(platform::ReadWholeFile(dir / "out.wav", file));
  // A 44-byte header, then 10 ms of sound: 441 frames of 4 bytes, however short the buffer was.
  ASSERT_EQ(file.size(), 44u + 441 * 4);
  EXPECT_EQ(file.substr(0, 4), "RIFF");
  EXPECT_EQ(file.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(file.substr(36, 4), "data");
  int16_t first[6];
  std::memcpy(first, file.data() + 44, 12);
  // The three source frames come first and unchanged; silence fills the rest.
  EXPECT_EQ(std::vector<int16_t>(first, first + 6), pcm);
  EXPECT_FALSE(device.WriteWav(dir / "missing" / "out.wav"));
}

TEST(AudioDeviceTest, VolumePanAndFormatsFollowTheLaw) {
  struct Case {
    AudioFormat format;
    int32_t volume, pan;
    int16_t left, right;  // expected output for a constant full input (16-bit: 20000; 8-bit: 0xC0)
  } cases[] = {
      {{2, 44100, 16}, 0, 0, 20000, 20000},   {{2, 44100, 16}, -600, 0, 10024, 10024},  // 10^(-0.3)
      {{2, 44100, 16}, 0, 2000, 2000, 20000},                                           // left down 20 dB
      {{2, 44100, 16}, 0, -10000, 20000, 0},                                            // right silent
      {{2, 44100, 16}, -10000, 0, 0, 0},      {{1, 44100, 16}, 0, 0, 20000, 20000},     // mono on both sides
      {{1, 44100, 8}, 0, 0, 16384, 16384},                                              // 0xC0 is +64 of 128
      {{2, 22050, 16}, 0, 0, 20000, 20000},                                             // resampled, still constant
      {{1, 11025, 8}, -2000, 0, 1638, 1638},
  };
  // Volume and pan count hundredths of a decibel, so the factor is 10^(v / 2000): -600 gives 0.501
  // and 10024 of 20000. A positive pan lowers the left side and a negative one the right, and
  // -10000 is silence. An 8-bit sample is centred on 128: 0xC0 is 64 above it, which scales to
  // 16384.
  for (const auto& c : cases) {
    VirtualClock clock;
    HeadlessAudioDevice device(clock, true);
    // A tenth of a second, looped for 250 ms, so the output crosses the buffer's end twice. The
    // level must also hold at those seams, where resampling goes from the last frame to the first.
    uint32_t frames = c.format.sampleRate / 10;
    std::vector<uint8_t> bytes(frames * c.format.BlockAlign());
    if (c.format.bitsPerSample == 8) {
      std::fill(bytes.begin(), bytes.end(), 0xC0);
    } else {
      // 16-bit samples are stored low byte first: 20000 is 0x4E20, so 0x20 comes before 0x4E.
      for (size_t i = 0; i < bytes.size(); i += 2) bytes[i] = 20000 & 0xFF, bytes[i + 1] = 20000 >> 8;
    }
    auto buffer = MakeBuffer(device, c.format, bytes.data(), uint32_t(bytes.size()));
    ASSERT_EQ(buffer->SetVolume(c.volume), AudioResult::kOk);
    ASSERT_EQ(buffer->SetPan(c.pan), AudioResult::kOk);
    ASSERT_EQ(buffer->Play(true), AudioResult::kOk);
    clock.Advance(250);
    auto out = device.Recording();
    // 250 ms make 22050 samples; the check keeps the loop below from passing on an almost empty
    // recording.
    ASSERT_GT(out.size(), 20000u);
    for (size_t i = 0; i < out.size(); i += 2) {
      // One unit of tolerance covers the rounding of the scaled value.
      ASSERT_NEAR(out[i], c.left, 1) << "rate " << c.format.sampleRate << " frame " << i / 2;
      ASSERT_NEAR(out[i + 1], c.right, 1) << "rate " << c.format.sampleRate << " frame " << i / 2;
    }
  }
}

TEST(AudioDeviceTest, ResamplingInterpolatesAndTakesTheSourceDuration) {
  VirtualClock clock;
  HeadlessAudioDevice device(clock, true);
  // A 22050 Hz mono ramp: every second output frame is halfway between two inputs.
  std::vector<int16_t> ramp(2205);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = int16_t(i * 10);
  auto buffer = MakeBuffer(device, {1, 22050, 16}, ramp.data(), uint32_t(ramp.size() * 2));
  ASSERT_EQ(buffer->Play(false), AudioResult::kOk);
  clock.Advance(150);
  auto out = device.Recording();
  // The source rises by 10 per input frame at half the device's rate, so output frame f is 5f:
  // frame 2 is input 1 (10), and frame 3 lies halfway to input 2 (15). The last two frames are
  // left out, as frame 4409 has no following input to lean on.
  for (size_t f = 0; f + 2 < 4410; ++f) ASSERT_EQ(out[2 * f], int16_t(f * 5)) << f;
  // 100 ms of source lasts 100 ms: silence after the 4410th frame.
  EXPECT_NE(out[2 * 4408], 0);
  for (size_t f = 4410; f < out.size() / 2; ++f) ASSERT_EQ(out[2 * f], 0) << f;
}

TEST(AudioDeviceTest, CursorsFollowTheClockAndLoopingWraps) {
  VirtualClock clock;
  HeadlessAudioDevice silent(clock), recording(clock, true);
  // The same checks run with and without recording, so the cursors must come from the clock and
  // not depend on the output being kept.
  for (platform::AudioDevice* device :
       {static_cast<platform::AudioDevice*>(&silent), static_cast<platform::AudioDevice*>(&recording)}) {
    std::unique_ptr<AudioBuffer> buffer;
    ASSERT_EQ(device->CreateBuffer({2, 22050, 16}, 22050 * 4, kCaps, buffer), AudioResult::kOk);  // one second
    uint32_t play = 1, write = 1;
    ASSERT_EQ(buffer->GetCurrentPosition(play, write), AudioResult::kOk);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
    // Both devices share the clock, which the first round has already moved, so the times are
    // taken from this start.
    uint32_t start = clock.Now();
    ASSERT_EQ(buffer->Play(true), AudioResult::kOk);
    clock.Set(start + 500);
    ASSERT_EQ(buffer->GetCurrentPosition(play, write), AudioResult::kOk);
    // Positions are in bytes: 500 ms are 11025 frames of 4 bytes. While the buffer plays, the
    // write cursor lies ahead of this.
    EXPECT_EQ(play, 11025u * 4);
    EXPECT_GT(write, play);
    clock.Set(start + 1250);
    ASSERT_EQ(buffer->GetCurrentPosition(play, write), AudioResult::kOk);
    // 1250 ms is 250 ms into the second round, or 5512.5 frames. Dividing before multiplying drops
    // the half frame and leaves 22048, the start of a whole frame.
    EXPECT_EQ(play, (22050u / 4) * 4);
    uint32_t status = 0;
    ASSERT_EQ(buffer->GetStatus(status), AudioResult::kOk);
    EXPECT_EQ(status, platform::kAudioStatusPlaying | platform::kAudioStatusLooping);
    ASSERT_EQ(buffer->Stop(), AudioResult::kOk);
    clock.Advance(400);
    ASSERT_EQ(buffer->GetCurrentPosition(play, write), AudioResult::kOk);
    EXPECT_EQ(play, (22050u / 4) * 4);  // stopped where it was
    // Once the buffer is stopped, the write cursor falls back to the play cursor.
    EXPECT_EQ(write, play);
  }
}

TEST(AudioDeviceTest, LockWrapsAndRejectsBadRegions) {
  VirtualClock clock;
  HeadlessAudioDevice device(clock);
  std::unique_ptr<AudioBuffer> buffer;
  ASSERT_EQ(device.CreateBuffer({2, 44100, 16}, 1000, kCaps, buffer), AudioResult::kOk);
  LockedRegion region;
  ASSERT_EQ(buffer->Lock(800, 400, region), AudioResult::kOk);
  // 800 + 400 runs past the 1000 bytes, so the lock splits into 200 bytes up to the end and 200
  // from the start. The second part is therefore the buffer's first byte, 800 before the first
  // part.
  EXPECT_EQ(region.firstBytes, 200u);
  EXPECT_EQ(region.secondBytes, 200u);
  EXPECT_EQ(region.second + 800, region.first);
  EXPECT_EQ(buffer->Unlock(region), AudioResult::kOk);
  // An offset equal to the size is already outside, although a longer lock from inside may wrap. A
  // length above the size and a length of zero are refused too.
  EXPECT_EQ(buffer->Lock(1000, 4, region), AudioResult::kInvalidParam);
  EXPECT_EQ(buffer->Lock(0, 1004, region), AudioResult::kInvalidParam);
  EXPECT_EQ(buffer->Lock(0, 0, region), AudioResult::kInvalidParam);
  // Points at a local variable, so Unlock has to compare the region with the buffer's own memory.
  LockedRegion foreign{reinterpret_cast<uint8_t*>(&region), 4, nullptr, 0};
  EXPECT_EQ(buffer->Unlock(foreign), AudioResult::kInvalidParam);
}

TEST(AudioDeviceTest, LostBuffersFailUntilRestored) {
  VirtualClock clock;
  HeadlessAudioDevice device(clock);
  std::unique_ptr<AudioBuffer> buffer;
  ASSERT_EQ(device.CreateBuffer({2, 44100, 16}, 4000, kCaps, buffer), AudioResult::kOk);
  ASSERT_EQ(buffer->Play(true), AudioResult::kOk);
  // The argument is how many Restore calls still fail before one succeeds, as the three calls
  // below show.
  device.LoseBuffers(2);
  uint32_t status = 0;
  ASSERT_EQ(buffer->GetStatus(status), AudioResult::kOk);
  // Losing the buffer also ends playback: neither the playing nor the looping flag remains. Asking
  // for the status still succeeds, so this is how a caller can notice the loss.
  EXPECT_EQ(status, platform::kAudioStatusBufferLost);
  LockedRegion region;
  EXPECT_EQ(buffer->Lock(0, 4, region), AudioResult::kBufferLost);
  EXPECT_EQ(buffer->Play(false), AudioResult::kBufferLost);
  EXPECT_EQ(buffer->Restore(), AudioResult::kBufferLost);
  EXPECT_EQ(buffer->Restore(), AudioResult::kBufferLost);
  EXPECT_EQ(buffer->Restore(), AudioResult::kOk);
  EXPECT_EQ(buffer->Lock(0, 4, region), AudioResult::kOk);
  EXPECT_EQ(buffer->Play(false), AudioResult::kOk);
}

TEST(OneShotTimerTest, VirtualClockRunsDueCallbacksInDeadlineOrder) {
  VirtualClock clock(100);
  platform::OneShotTimer timer(clock);
  // On a virtual clock nothing fires by itself; due callbacks run inside RunDue, on the caller's
  // thread.
  EXPECT_FALSE(timer.HasThread());
  std::vector<int> order;
  // Delays count from the current time of 100, so the three timers are due at 600, 400 and 500.
  // This one is started first but runs second.
  uint32_t late = timer.Start(500, [&] { order.push_back(2); });
  (void)timer.Start(300, [&] {
    order.push_back(1);
    // Re-armed from its own callback: due 500 ms after now, not in this run.
    (void)timer.Start(500, [&] { order.push_back(3); });
  });
  uint32_t cancelled = timer.Start(400, [&] { order.push_back(99); });
  EXPECT_NE(late, 0u);
  clock.Advance(299);
  EXPECT_EQ(timer.RunDue(), 0);
  timer.Cancel(cancelled);
  // The time is now 699 and both remaining timers are overdue. The first callback arms its new
  // timer from 699, so it is due at 1199; 499 ms later it is still waiting and one more
  // millisecond releases it.
  clock.Advance(300);
  EXPECT_EQ(timer.RunDue(), 2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  clock.Advance(499);
  EXPECT_EQ(timer.RunDue(), 0);
  clock.Advance(1);
  EXPECT_EQ(timer.RunDue(), 1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(timer.PendingCount(), 0u);
}

TEST(OneShotTimerTest, RealClockThreadFiresAndCancelWaitsForARunningCallback) {
  platform::RealClock clock;
  platform::OneShotTimer timer(clock);
  ASSERT_TRUE(timer.HasThread());
  // Atomic, because the callback runs on the timer's own thread while this thread polls the value.
  std::atomic<int> state{0};
  uint32_t id = timer.Start(1, [&] {
    state = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state = 2;
  });
  while (state == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The callback is inside its 100 ms sleep at this point. Cancel must not return before it ends,
  // otherwise state would still be 1, and a caller could release what the callback still uses.
  timer.Cancel(id);
  EXPECT_EQ(state, 2);
  std::atomic<bool> fired{false};
  uint32_t never = timer.Start(10000, [&] { fired = true; });
  // Cancelled long before its ten seconds are up, so it leaves the pending list without running.
  timer.Cancel(never);
  EXPECT_EQ(timer.PendingCount(), 0u);
  EXPECT_FALSE(fired);
}

}  // namespace
