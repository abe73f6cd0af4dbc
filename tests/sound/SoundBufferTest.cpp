// Sound buffers on the virtual clock and the headless device: creation codes, every format played through
// the mix sample by sample, streaming against static, the refill chain, play state, volume, pan and mute,
// lost buffers, and one stream refilled by the real timer thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "DecodeHelpers.h"
#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "sound/SoundManager.h"

namespace {

using namespace soundfixtures;

// A sound setup on its own clock: the device records, the manager's refills run from Frame().
struct Rig {
  // The engine clock is set before Init so that the manager starts on the virtual clock. A second
  // Rig takes the clock over from the first, and destroying either one leaves it null.
  explicit Rig(bool record = true) : device(clock, record) {
    SetEngineClock(&clock);
    EXPECT_EQ(manager.Init(&device), 0);
  }
  ~Rig() { SetEngineClock(nullptr); }
  // One frame of the frame loop: time moves on, due refills run.
  void Frame(uint32_t ms = 33) {
    // Time moves first, so a refill that falls due within this step runs in this step. A timer due
    // at 500 ms runs at 528 ms with 33 ms frames.
    clock.Advance(ms);
    manager.RunDueTimers();
  }
  void RunFor(uint32_t ms) {
    // Whole frames only, so the time is rounded up: RunFor(300) runs ten frames, 330 ms, and
    // RunFor(1000) runs 31, 1023 ms.
    for (uint32_t t = 0; t < ms; t += 33) Frame();
  }
  int Load(CSoundBuffer& buffer, const Bytes& image, uint32_t kind) {
    return manager.CreateBuffer(buffer, image.data(), uint32_t(image.size()), kind);
  }

  // The order matters: the device is built on the clock, and the manager, declared last, is
  // destroyed first, while the device it was given still exists.
  platform::VirtualClock clock{1000};
  platform::HeadlessAudioDevice device;
  CSoundManager manager;
};

// The recording of `image` played from the rig's first frame for `ms`.
std::vector<int16_t> Record(const Bytes& image, uint32_t kind, uint32_t ms, int loop = 0) {
  Rig rig;
  // Declared after the rig, so that the buffer goes before the manager and device it plays on.
  // Tests that make their own rig keep the same order.
  CSoundBuffer buffer;
  EXPECT_EQ(rig.Load(buffer, image, kind), 0);
  EXPECT_EQ(buffer.Play(loop), kPlayStarted);
  rig.RunFor(ms);
  return rig.device.Recording();
}

TEST(SoundBufferTest, CreationCodesAndTheirLogLines) {
  Bytes pcm = PcmWave(Tone(22050, 1, 2205), 1, 22050);
  Bytes noFmt = pcm;
  // Offsets in the image from PcmWave: the "fmt " tag is at 12, its 16 bytes of body start at 20,
  // and the "data" tag follows at 36.
  std::memcpy(noFmt.data() + 12, "fmtX", 4);
  Bytes noData = pcm;
  std::memcpy(noData.data() + 36, "dat_", 4);
  Bytes wma = Wave({0x161, 2, 44100, 16000, 2230, 16, {}}, Bytes(4460, 1));
  Bytes zeroChannels = Wave({1, 0, 44100, 0, 0, 16, {}}, Bytes(400, 1));
  // Generated from a fixed rule, so the bytes are the same on each run.
  Bytes random(3000);
  for (size_t i = 0; i < random.size(); ++i) random[i] = uint8_t(i * 37 + 11);
  random[0] = 0x12;
  // MP3 in WAVE whose frames are at another rate than the header says.
  Bytes wrongRate = Wave({0x55, 1, 8000, 8000, 1, 0, {1, 0, 2, 0, 0, 0, 208, 0, 1, 0, 0x71, 5}},
                         Mp3(Tone(44100, 1, 4000), 1, 44100, 64));
  Bytes empty;
  struct Case {
    const char* name;
    const Bytes* image;
    uint32_t kind;
    int code;
    // Null means that the log line is not checked. Several cases share a code, so the log line is
    // what tells them apart.
    const char8_t* log;
  } cases[] = {
      {"empty", &empty, kSoundStatic, 2, u8"CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗"},
      {"no fmt", &noFmt, kSoundStatic, 4, u8"CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない"},
      {"no data", &noData, kSoundStatic, 5, u8"CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ"},
      {"wma", &wma, kSoundStatic, 6, u8"CSoundBuffer::非対応のWAVE FORMAT"},
      {"no channels", &zeroChannels, kSoundStatic, 6, u8"CSoundBuffer::非対応のWAVE FORMAT"},
      {"mp3 in wave at the wrong rate", &wrongRate, kSoundStatic, 9, u8"CSoundBuffer::Acmでの変換に失敗"},
      {"random bytes", &random, kSoundStatic, 7, u8"CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない"},
      {"random stream", &random, kSoundStream, 1, u8"CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n"},
      {"short wave stream", &pcm, kSoundStream, 1, u8"CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n"},
      {"neither flag", &pcm, 0, 1, nullptr},
  };
  Rig rig;
  for (const auto& c : cases) {
    // A fresh buffer for each case, on one shared rig, so no case can inherit loaded sound from
    // another.
    CSoundBuffer buffer;
    EXPECT_EQ(rig.Load(buffer, *c.image, c.kind), c.code) << c.name;
    if (c.log) {
      EXPECT_EQ(DebugLog().GetLastMessage(), sjis(c.log)) << c.name;
    }
    // A failed load leaves the buffer with nothing to play, and Play says so by its return code.
    EXPECT_EQ(buffer.Play(0), kPlayNothingLoaded) << c.name;
    EXPECT_EQ(buffer.Kind(), kSoundKindNone) << c.name;
  }
  // A device that makes no buffers at all.
  rig.device.SetRefusedCaps(platform::DSBCAPS_GLOBALFOCUS);
  CSoundBuffer buffer;
  EXPECT_EQ(rig.Load(buffer, pcm, kSoundStatic), 7);
  // Code 7 is also what the random bytes gave; the log line shows that the device refused this
  // time. The text is compared as it stands, spelling included.
  EXPECT_EQ(DebugLog().GetLastMessage(), sjis(u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗"));
}

TEST(SoundBufferTest, WithoutADeviceEverythingFailsQuietly) {
  // No Rig here, because it expects Init to succeed. The clock is local, so the engine's pointer
  // to it has to be cleared by hand at the end.
  platform::VirtualClock clock;
  SetEngineClock(&clock);
  CSoundManager manager;
  EXPECT_EQ(manager.Init(nullptr), 1);
  EXPECT_FALSE(manager.IsInitialised());
  Bytes pcm = PcmWave(Tone(22050, 1, 2205), 1, 22050);
  CSoundBuffer buffer;
  EXPECT_EQ(manager.CreateBuffer(buffer, pcm.data(), uint32_t(pcm.size()), kSoundStatic), 1);
  EXPECT_EQ(manager.CreateBuffer(buffer, pcm.data(), uint32_t(pcm.size()), kSoundStream), 1);
  EXPECT_EQ(buffer.Play(1), kPlayNothingLoaded);
  EXPECT_EQ(buffer.IsPlaying(), 0);
  // With no device there is no timer to run, and the call must still be harmless.
  EXPECT_EQ(manager.RunDueTimers(), 0);
  SetEngineClock(nullptr);
}

TEST(SoundBufferTest, EveryStaticFormatPlaysSampleExactly) {
  // Half a second at 44100 Hz stereo, the layout of the recording, so the mix can be compared
  // without any rate conversion.
  std::vector<int16_t> tone = Tone(44100, 2, 22050);
  std::vector<int16_t> ima, ms;
  Bytes imaWave = ImaAdpcmWave(tone, 2, 44100, 2048, &ima);
  Bytes msWave = MsAdpcmWave(tone, 2, 44100, 2048, &ms);
  Bytes ogg = OggVorbis(tone, 2, 44100);
  Bytes mp3 = WithId3Tags(Mp3(tone, 2, 44100));
  // The MP3 and Ogg references come from decoding the same bytes directly, so these cases test the
  // way from decoder to mix. The ADPCM references come from the encoders' own reconstruction
  // instead.
  CAcm mp3Decoder;
  ASSERT_EQ(mp3Decoder.Open(mp3.data(), mp3.size()), 0);
  struct Case {
    const char* name;
    Bytes image;
    std::vector<int16_t> pcm;
  } cases[] = {
      {"pcm", PcmWave(tone, 2, 44100), tone},
      {"ima adpcm", imaWave, ima},
      {"ms adpcm", msWave, ms},
      {"ogg", ogg, DecodeOggWhole(ogg)},
      {"mp3", mp3, ConvertWhole(mp3Decoder)},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> out = Record(c.image, kSoundStatic, 1000);
    // Makes sure the recording holds the whole reference before std::equal reads that far, and at
    // least 2000 samples of silence after it. The ADPCM references are longer than the tone
    // because their last block is padded: 11 IMA blocks of 2041 frames are 22451, not 22050.
    ASSERT_GE(out.size(), c.pcm.size() + 2000) << c.name;
    EXPECT_TRUE(std::equal(c.pcm.begin(), c.pcm.end(), out.begin())) << c.name;
    EXPECT_TRUE(std::all_of(out.begin() + c.pcm.size(), out.end(), [](int16_t s) { return s == 0; })) << c.name;
  }
}

TEST(SoundBufferTest, StreamsSoundLikeTheirStaticBuffers) {
  // Long enough to stream (32 pieces), played for a while with refills every 500 ms, and looping past the end.
  std::vector<int16_t> ima;
  // 33 seconds of mono. The reconstruction is required by the encoder but not compared here, since
  // the static recording is the reference.
  Bytes imaWave = ImaAdpcmWave(Tone(22050, 1, 22050 * 33), 1, 22050, 512, &ima);
  struct Case {
    const char* name;
    Bytes image;
    uint32_t ms;
    int loop;
  } cases[] = {
      {"ogg", OggVorbis(Tone(44100, 2, 44100 * 3), 2, 44100), 4000, 0},
      {"ogg 22050 mono looping", OggVorbis(Tone(22050, 1, 33075), 1, 22050), 4000, 1},
      {"mp3", Mp3(Tone(44100, 2, 44100 * 9), 2, 44100), 6000, 0},
      {"pcm wave 8-bit 11025", Wave({1, 1, 11025, 11025, 1, 8, {}}, Bytes(11025 * 33, 0x90)), 3000, 0},
      {"ima adpcm", imaWave, 3000, 0},
  };
  for (const auto& c : cases) {
    // Each recording has its own rig and the same virtual time, so the sizes must agree. The
    // non-looping Ogg lasts 3 s and is recorded for 4 s, which also compares the silence after the
    // end; the looping one lasts 1.5 s and wraps twice.
    std::vector<int16_t> fromStatic = Record(c.image, kSoundStatic, c.ms, c.loop);
    std::vector<int16_t> fromStream = Record(c.image, kSoundStream, c.ms, c.loop);
    ASSERT_EQ(fromStream.size(), fromStatic.size()) << c.name;
    size_t at = std::mismatch(fromStatic.begin(), fromStatic.end(), fromStream.begin()).first - fromStatic.begin();
    EXPECT_EQ(at, fromStatic.size()) << c.name << ": differs at frame " << at / 2;
  }
}

TEST(SoundBufferTest, AShortStreamStopsOnTheThirdRefillThatMeetsTheEnd) {
  Rig rig;
  Bytes ogg = OggVorbis(Tone(44100, 2, 26460), 2, 44100);  // 0.6 s
  CSoundBuffer buffer;
  ASSERT_EQ(rig.Load(buffer, ogg, kSoundStream), 0);
  EXPECT_EQ(rig.manager.StreamCount(), 1u);
  uint32_t start = rig.clock.Now();
  ASSERT_EQ(buffer.Play(0), kPlayStarted);
  uint32_t stoppedAt = 0;
  // 33 ms frames delay each refill a little. The first is due at 500 and runs at 528, the second
  // is due at 1028 and runs at 1056, the third is due at 1556 and runs at 1584, where the stream
  // stops. The frame limit ends the test if it never does.
  for (int frame = 0; frame < 90 && !stoppedAt; ++frame) {
    rig.Frame();
    if (!buffer.IsPlaying()) stoppedAt = rig.clock.Now() - start;
  }
  // Refills at about 500, 1000 and 1500 ms (each re-armed from the frame it ran in).
  EXPECT_GE(stoppedAt, 1500u);
  EXPECT_LE(stoppedAt, 1600u);
  // rfind from position 0 tests for a prefix, because the message goes on with a number.
  EXPECT_EQ(DebugLog().GetLastMessage().rfind("CSoundBufferStream SILENCE!! but... a = ", 0), 0u);
  EXPECT_EQ(rig.manager.Timer()->PendingCount(), 0u);
  // Stopped means rewound: it plays again from the start.
  auto out = rig.device.Recording();
  std::vector<int16_t> pcm = DecodeOggWhole(ogg);
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.end(), out.begin()));
  // The recording also holds the silence after the sound, so its present size is where the second
  // play begins.
  size_t sound = out.size();
  EXPECT_EQ(buffer.Play(0), kPlayStarted);
  rig.RunFor(700);
  out = rig.device.Recording();
  // 10000 samples are 5000 frames, about 113 ms, well within the 726 ms that were run.
  EXPECT_TRUE(std::equal(pcm.begin(), pcm.begin() + 10000, out.begin() + sound));
}

TEST(SoundBufferTest, AStreamWithALoopPositionRepeatsItsSectionWithoutAGap) {
  Rig rig;
  Bytes ogg = OggVorbis(Tone(44100, 2, 66150), 2, 44100);  // 1.5 s
  std::vector<int16_t> pcm = DecodeOggWhole(ogg);
  CSoundBuffer buffer;
  ASSERT_EQ(rig.Load(buffer, ogg, kSoundStream), 0);
  ASSERT_EQ(buffer.Play(0), kPlayStarted);
  // Set after Play, so the test covers a position given to a running stream. 500 ms is frame
  // 22050: the first pass lasts 1.5 s and each repeat 1.0 s.
  buffer.SetLoopPosition(500);
  rig.RunFor(5000);
  // Play was given loop 0, so the loop position alone keeps the stream going. In 5016 ms it passes
  // the joins at 1.5, 2.5, 3.5 and 4.5 s.
  EXPECT_EQ(buffer.IsPlaying(), 1);
  std::vector<int16_t> expected(pcm);
  while (expected.size() < 44100 * 2 * 5) expected.insert(expected.end(), pcm.begin() + 22050 * 2, pcm.end());
  auto out = rig.device.Recording();
  // The expected sound is built in whole repeats and comes out longer than the recording, so only
  // the common length is compared.
  size_t n = std::min(out.size(), expected.size());
  size_t at = std::mismatch(out.begin(), out.begin() + n, expected.begin()).first - out.begin();
  EXPECT_EQ(at, n) << "differs at frame " << at / 2;
}

TEST(SoundBufferTest, PlayPauseAndThePlayTime) {
  Rig rig;
  Bytes wave = PcmWave(Tone(44100, 2, 44100 * 2), 2, 44100);
  CSoundBuffer buffer;
  ASSERT_EQ(rig.Load(buffer, wave, kSoundStatic), 0);
  EXPECT_EQ(buffer.Pause(), 1);  // not playing
  EXPECT_EQ(buffer.Play(0), kPlayStarted);
  rig.RunFor(300);
  // A second Play does not restart the sound, but its loop argument still takes effect.
  EXPECT_EQ(buffer.Play(1), kPlayAlreadyPlaying);
  EXPECT_EQ(buffer.GetLoopFlag(), 1);
  uint32_t played = buffer.GetPlayTime();
  EXPECT_GE(played, 300u);
  EXPECT_EQ(buffer.Pause(), 0);
  EXPECT_EQ(buffer.IsPaused(), 1);
  EXPECT_EQ(buffer.IsPlaying(), 0);
  // Pausing a paused buffer counts as not playing and is refused.
  EXPECT_EQ(buffer.Pause(), 1);
  rig.RunFor(1000);
  // Play time stands still during a pause and continues from the same value: after the 100 ms
  // frame below it is exactly 100 more.
  EXPECT_EQ(buffer.GetPlayTime(), played);
  EXPECT_EQ(buffer.Play(0), kPlayStarted);
  EXPECT_EQ(buffer.IsPaused(), 0);
  rig.Frame(100);
  EXPECT_EQ(buffer.GetPlayTime(), played + 100);
  // The pause did not move the sound on: 400 ms of it played, then silence only for the pause.
  buffer.Stop();
  EXPECT_EQ(buffer.GetPlayTime(), 0u);
  EXPECT_EQ(buffer.IsPlaying(), 0);
}

TEST(SoundBufferTest, VolumeMuteAndPan) {
  Rig rig;
  // A constant level in both channels, so a single sample anywhere shows the gain in force at that
  // time.
  Bytes wave = PcmWave(std::vector<int16_t>(44100 * 2, 16000), 2, 44100);
  CSoundBuffer buffer;
  ASSERT_EQ(rig.Load(buffer, wave, kSoundStatic), 0);
  // Volumes are hundredths of a decibel from -10000 to 0; values outside are refused with 1.
  EXPECT_EQ(buffer.SetVolume(1), 1);
  EXPECT_EQ(buffer.SetVolume(-10001), 1);
  EXPECT_EQ(buffer.SetVolume(-600), 0);
  buffer.SetMute(1);
  // Muting does not overwrite the stored volume, which is why unmuting can bring it back.
  EXPECT_EQ(buffer.GetVolume(), -600);
  ASSERT_EQ(buffer.Play(1), kPlayStarted);
  rig.Frame(100);
  buffer.SetMute(0);
  buffer.SetPan(-10000);
  rig.Frame(100);
  auto out = rig.device.Recording();
  // Each 100 ms frame mixes 4410 frames, so frame 4400 is from the muted part and frame 8000 from
  // the part after unmuting.
  EXPECT_EQ(out[2 * 4400], 0);
  EXPECT_EQ(out[2 * 4400 + 1], 0);
  // -600 is -6 dB: 16000 x 10^(-6/20) is about 8019. Full left pan silences the right channel and
  // does not lower the left.
  EXPECT_NEAR(out[2 * 8000], 8019, 1);
  EXPECT_EQ(out[2 * 8000 + 1], 0);

  // A device that refuses pan control: the buffer is made with the reduced flags and stays centred.
  Rig reduced;
  reduced.device.SetRefusedCaps(platform::DSBCAPS_CTRLPAN);
  CSoundBuffer centred;
  ASSERT_EQ(reduced.Load(centred, wave, kSoundStatic), 0);
  EXPECT_EQ(centred.Caps(), CSoundBuffer::kStaticReducedCaps);
  centred.SetPan(-10000);
  ASSERT_EQ(centred.Play(1), kPlayStarted);
  reduced.Frame(100);
  out = reduced.device.Recording();
  // Both channels at the full 16000 show that the pan call had no effect on a buffer without pan
  // control.
  EXPECT_EQ(out[2 * 2000], 16000);
  EXPECT_EQ(out[2 * 2000 + 1], 16000);
}

TEST(SoundBufferTest, OneRefillChainPerBuffer) {
  Rig rig;
  Bytes ogg = OggVorbis(Tone(44100, 2, 44100 * 3), 2, 44100);
  CSoundBuffer buffer;
  ASSERT_EQ(rig.Load(buffer, ogg, kSoundStream), 0);
  platform::OneShotTimer& timer = *rig.manager.Timer();
  ASSERT_EQ(buffer.Play(0), kPlayStarted);
  EXPECT_EQ(timer.PendingCount(), 1u);
  // 627 ms go by, so the first refill has run and the pending timer is the one it armed for the
  // next.
  rig.RunFor(600);
  EXPECT_EQ(buffer.Pause(), 0);
  EXPECT_EQ(buffer.Play(0), kPlayStarted);
  // Resuming must not add a second chain beside the first; two chains would refill the same buffer
  // twice per period.
  EXPECT_EQ(timer.PendingCount(), 1u);
  EXPECT_EQ(buffer.Play(0), kPlayAlreadyPlaying);
  EXPECT_EQ(timer.PendingCount(), 1u);
  buffer.Stop();
  EXPECT_EQ(timer.PendingCount(), 0u);
  ASSERT_EQ(buffer.Play(0), kPlayStarted);
  // Loading again ends the old chain; releasing ends all.
  ASSERT_EQ(rig.Load(buffer, ogg, kSoundStream), 0);
  EXPECT_EQ(timer.PendingCount(), 0u);
  // The buffer is listed once even though it was loaded twice.
  EXPECT_EQ(rig.manager.StreamCount(), 1u);
  ASSERT_EQ(buffer.Play(0), kPlayStarted);
  buffer.Release();
  EXPECT_EQ(timer.PendingCount(), 0u);
  EXPECT_EQ(rig.manager.StreamCount(), 0u);
  // Time enough for a leftover refill to fall due on the released buffer, if one had been kept.
  rig.RunFor(1000);
  EXPECT_EQ(buffer.IsPlaying(), 0);
}

TEST(SoundBufferTest, LostBuffersAreRestoredAndReleased) {
  Bytes ogg = OggVorbis(Tone(44100, 2, 44100 * 3), 2, 44100);
  Bytes wave = PcmWave(Tone(22050, 1, 22050), 1, 22050);
  // The number of restore attempts that fail before one succeeds; -1 means that none does.
  for (int failedRestores : {0, 3, -1}) {
    Rig rig;
    CSoundBuffer stream, sound;
    ASSERT_EQ(rig.Load(stream, ogg, kSoundStream), 0);
    ASSERT_EQ(rig.Load(sound, wave, kSoundStatic), 0);
    ASSERT_EQ(stream.Play(1), kPlayStarted);
    rig.RunFor(200);
    rig.device.LoseBuffers(failedRestores);
    // The waits between attempts move the virtual clock, so the clock difference measures them: 3
    // failures give 30 ms.
    uint32_t before = rig.clock.Now();
    EXPECT_EQ(rig.manager.OnWindowMessage(nullptr, platform::WM_ACTIVATEAPP, 1, 0), 0);
    // Each failed attempt waits 10 ms; one that never succeeds gives up after a bounded number.
    uint32_t waited = rig.clock.Now() - before;
    EXPECT_EQ(waited, failedRestores < 0 ? 10u * CSoundBuffer::kMaxRestoreAttempts : 10u * failedRestores);
    EXPECT_EQ(stream.IsPlaying(), 0);
    // The stream is released even when its restore succeeded, so it has to be loaded again before
    // it can play.
    EXPECT_EQ(stream.Play(0), kPlayNothingLoaded);
    EXPECT_EQ(rig.manager.Timer()->PendingCount(), 0u);
    // The static buffer was not listed: its own Play finds it lost and releases it.
    EXPECT_EQ(sound.Play(0), 1);
    EXPECT_EQ(sound.Play(0), kPlayNothingLoaded);
    // The same buffer object can be loaded and played again in all three cases.
    EXPECT_EQ(rig.Load(stream, ogg, kSoundStream), 0);
    EXPECT_EQ(stream.Play(0), kPlayStarted);
  }
}

TEST(SoundBufferTest, TheRealTimerThreadRefillsAStream) {
  platform::RealClock clock;
  // The clock lives outside the inner block, so the buffer, manager and device are gone before the
  // engine's pointer to it is cleared.
  SetEngineClock(&clock);
  {
    platform::HeadlessAudioDevice device(clock, true);
    CSoundManager manager;
    ASSERT_EQ(manager.Init(&device), 0);
    // No Frame() calls are made here; without the thread no refill would run and the test would
    // prove nothing.
    ASSERT_TRUE(manager.Timer()->HasThread());
    Bytes ogg = OggVorbis(Tone(44100, 2, 44100 * 3), 2, 44100);
    std::vector<int16_t> pcm = DecodeOggWhole(ogg);
    CSoundBuffer buffer;
    ASSERT_EQ(manager.CreateBuffer(buffer, ogg.data(), uint32_t(ogg.size()), kSoundStream), 0);
    size_t start = device.FramesRendered();
    ASSERT_EQ(buffer.Play(0), kPlayStarted);
    // Keep the device mixing while the refills come from the timer thread.
    for (int i = 0; i < 160; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      // At least 1.6 s pass in all, enough for refills at 500 ms intervals to matter.
      device.Sync();
    }
    // Releasing before the recording is read ends the refills, so the timer thread no longer works
    // on this buffer.
    buffer.Release();
    auto out = device.Recording();
    // The play started within a few milliseconds of `start`; from there on it is the sound.
    size_t offset = start * 2;
    while (offset < out.size() && out[offset] == 0 && out[offset + 1] == 0) offset += 2;
    // At most 1.5 s of the 3 s sound is compared, which leaves room in `pcm` for the shifted
    // start. More than one second is required, so that the comparison reaches beyond the first
    // refills.
    size_t frames = std::min<size_t>((out.size() - offset) / 2, 44100 * 3 / 2);
    ASSERT_GT(frames, 44100u);
    // The zero frames skipped above may belong to the sound itself or to the time before it
    // started. The first comparison shifts `pcm` by the frames skipped, for a play that began
    // exactly at `start`; the second takes the first audible frame as the beginning of `pcm`.
    EXPECT_TRUE(
        std::equal(out.begin() + offset, out.begin() + offset + frames * 2, pcm.begin() + (offset - start * 2)) ||
        std::equal(out.begin() + offset, out.begin() + offset + frames * 2, pcm.begin()));
  }
  SetEngineClock(nullptr);
}

}  // namespace
