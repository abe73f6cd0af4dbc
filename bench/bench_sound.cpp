// Sound: the mixer with 38 playing buffers for one second of output, decoding one minute of Ogg Vorbis and
// of MP3, one 500 ms refill of a streaming Ogg and MP3 buffer, and the longest hold of the device lock by one
// audio callback; each against real time (counters: x_realtime, hold and refill times in ms). One frame's
// update of the 38 script channels, 8 of them fading or sliding, against the 33 ms of a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "core/EngineClock.h"
#include "core/Task.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "sound/Acm.h"
#include "sound/ChannelVolumes.h"
#include "sound/OggVorbis.h"
#include "sound/SoundFixtures.h"
#include "sound/SoundManager.h"
#include "sound/SoundProcess.h"

namespace {

using namespace soundfixtures;

constexpr size_t kCallbackFrames = 1024;

size_t DecodeOggWhole(const Bytes& ogg) {
  COggVorbis decoder;
  if (decoder.OpenStatic(ogg.data(), ogg.size()) != 0) return 0;
  std::vector<uint8_t> out(decoder.GetTotalLength() + 4096);
  decoder.Decode(out.data(), uint32_t(decoder.GetTotalLength()), 0);
  return out.size();
}

size_t ConvertWhole(CAcm& acm) {
  std::vector<uint8_t> out;
  return acm.ConvertAll(out) == 0 ? acm.GetConvertedLength() : 0;
}

const Bytes& MinuteOgg() {
  static Bytes ogg = OggVorbis(Tone(44100, 2, 44100 * 60), 2, 44100, 0.4f);
  return ogg;
}
const Bytes& MinuteMp3() {
  static Bytes mp3 = Mp3(Tone(44100, 2, 44100 * 60), 2, 44100, 160);
  return mp3;
}

// The game's 38 channels all playing: 2 music streams (44.1 kHz stereo), 2 effects (22.05 kHz stereo), 34
// voices (mono at 22.05, 44.1 and 11.025 kHz, some 8-bit), each at its own volume and pan.
struct Mix38 {
  platform::VirtualClock clock;
  platform::HeadlessAudioDevice device{clock};
  std::vector<std::unique_ptr<platform::AudioBuffer>> buffers;
  Mix38() {
    struct Kind {
      int count;
      platform::AudioFormat format;
    } kinds[] = {{2, {2, 44100, 16}},  {2, {2, 22050, 16}}, {12, {1, 22050, 16}},
                 {12, {1, 44100, 16}}, {6, {1, 11025, 16}}, {4, {1, 22050, 8}}};
    int n = 0;
    for (const auto& k : kinds) {
      for (int i = 0; i < k.count; ++i, ++n) {
        std::unique_ptr<platform::AudioBuffer> b;
        uint32_t bytes = k.format.BytesPerSecond();
        (void)device.CreateBuffer(k.format, bytes, CSoundBuffer::kStaticCaps, b);
        platform::LockedRegion region;
        (void)b->Lock(0, bytes, region);
        for (uint32_t j = 0; j < bytes; ++j) region.first[j] = uint8_t(j * 7 + n);
        (void)b->Unlock(region);
        (void)b->SetVolume(-100 * (n % 20));
        (void)b->SetPan(500 * (n % 9) - 2000);
        (void)b->Play(true);
        buffers.push_back(std::move(b));
      }
    }
  }
};

void BM_Mix38BuffersOneSecond(benchmark::State& state) {
  Mix38 mix;
  std::vector<int16_t> out(kCallbackFrames * 2);
  for (auto _ : state) {
    for (size_t done = 0; done < platform::kDeviceRate; done += kCallbackFrames)
      mix.device.Render(out.data(), kCallbackFrames);
    benchmark::DoNotOptimize(out.data());
  }
  // Seconds of output per second: 100 means 1 % of one core.
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix38BuffersOneSecond)->Unit(benchmark::kMillisecond);

void BM_CallbackLongestLockHold(benchmark::State& state) {
  Mix38 mix;
  std::vector<int16_t> out(kCallbackFrames * 2);
  double longest = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    mix.device.Render(out.data(), kCallbackFrames);  // the whole callback runs under the device lock
    longest =
        std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["longest_hold_ms"] = longest;
}
BENCHMARK(BM_CallbackLongestLockHold)->Unit(benchmark::kMicrosecond);

void BM_DecodeMinuteOfOgg(benchmark::State& state) {
  const Bytes& ogg = MinuteOgg();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeOggWhole(ogg));
  state.counters["x_realtime"] = benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMinuteOfOgg)->Unit(benchmark::kMillisecond);

void BM_DecodeMinuteOfMp3(benchmark::State& state) {
  const Bytes& mp3 = MinuteMp3();
  for (auto _ : state) {
    CAcm acm;
    if (acm.Open(mp3.data(), mp3.size()) != 0) state.SkipWithError("mp3 did not open");
    benchmark::DoNotOptimize(ConvertWhole(acm));
  }
  state.counters["x_realtime"] = benchmark::Counter(60.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMinuteOfMp3)->Unit(benchmark::kMillisecond);

// One refill of a playing stream after 500 ms, as the timer runs it (arg 0: Ogg, 1: MP3).
void BM_StreamRefill500ms(benchmark::State& state) {
  platform::VirtualClock clock(1000);
  SetEngineClock(&clock);
  {
    platform::HeadlessAudioDevice device(clock);
    CSoundManager manager;
    (void)manager.Init(&device);
    const Bytes& image = state.range(0) == 0 ? MinuteOgg() : MinuteMp3();
    CSoundBuffer buffer;
    if (manager.CreateBuffer(buffer, image.data(), uint32_t(image.size()), kSoundStream) != 0)
      state.SkipWithError("no stream");
    (void)buffer.Play(1);
    double longest = 0;
    for (auto _ : state) {
      state.PauseTiming();
      clock.Advance(500);
      device.Sync();
      state.ResumeTiming();
      auto start = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(buffer.ReadStream());
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["longest_ms"] = longest;
  }
  SetEngineClock(nullptr);
}
BENCHMARK(BM_StreamRefill500ms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(240);

// The 38 script channels, each playing a looping effect from a sound archive; 8 of them fade in, fade out
// or slide over a time that never ends. The device has a clock of its own that stands still, so the
// frame's cost is the channels' and not the mixer's.
struct ChannelFrame {
  platform::VirtualClock engineClock{1000};
  platform::VirtualClock deviceClock{1000};
  platform::HeadlessAudioDevice device{deviceClock};
  CSoundManager manager;
  CTaskManager tasks;
  CHookList hooks;
  CFileSystem files;
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("nvx-bench-channels-" + std::to_string(::getpid()));
  std::unique_ptr<CSoundProcess[]> channels = std::make_unique<CSoundProcess[]>(kSoundChannelCount);
  bool ok = true;

  ChannelFrame() {
    SetEngineClock(&engineClock);
    CTask::SetContext(&tasks, &hooks);
    ok = manager.Init(&device) == 0 && Pack();
    files.SetBaseDirectory(dir);
    files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    ok = ok && files.OpenArchives();
    CFileSystem::SetCurrent(&files);
    for (int n = 0; n < kSoundChannelCount && ok; ++n) {
      CSoundProcess& channel = channels[n];
      channel.SetManager(&manager);
      ok = channel.Load("tone.wav", kSoundKindStatic) && channel.Play(1);
      channel.SetCategoryVolume(-2000);
      if (n % 5 == 0 && n < 40) {
        const int kind = n / 5 % 3;
        if (kind == 0) ok = ok && channel.FadeIn(0xFFFFFFF0u, 1);
        if (kind == 1) ok = ok && channel.FadeOut(0xFFFFFFF0u, 1);
        if (kind == 2) ok = ok && channel.SlideVolume(0xFFFFFFF0u, -8000);
      }
    }
  }
  ~ChannelFrame() {
    channels.reset();
    tasks.RemoveAll();
    CTask::SetContext(nullptr, nullptr);
    CFileSystem::SetCurrent(nullptr);
    SetEngineClock(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  bool Pack() {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const Bytes tone = PcmWave(Tone(22050, 1, 22050), 1, 22050);
    for (const char* name : {"msg.arc", "dat.arc", "sys.arc", "se.arc"}) {
      std::vector<ArchiveSource> entries;
      if (std::string(name) == "se.arc") entries.push_back({"tone.wav", tone});
      std::string bytes;
      const bool system = std::string(name) == "sys.arc";
      if (!BuildArchive(entries, 0, system ? keys::kDefaultSystemKey : keys::kDefaultArchiveKey, bytes)) return false;
      std::ofstream(dir / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return true;
  }
  size_t Linked() const {
    size_t linked = 0;
    for (int n = 0; n < kSoundChannelCount; ++n) linked += tasks.Contains(&channels[n]) ? 1 : 0;
    return linked;
  }
  // What the interpreter asks of the voice channels once a frame.
  bool VoicePlaying() {
    for (int n = kFirstVoiceChannel; n < kSoundChannelCount; ++n)
      if (channels[n].IsPlaying() && !channels[n].IsLooping()) return true;
    return false;
  }
};

void BM_ChannelFrame38Channels8Fading(benchmark::State& state) {
  ChannelFrame frame;
  if (!frame.ok || frame.Linked() != 8) {
    state.SkipWithError("the channels did not load or fade");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame.engineClock.Advance(33);
    frame.tasks.BeginFrame();
    frame.tasks.RunPass(0);
    frame.tasks.RunPass(1);
    frame.tasks.EndFrame();
    benchmark::DoNotOptimize(frame.VoicePlaying());
  }
  // Per cent of one frame of 33.3 ms.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["frame_percent"] = seconds / double(state.iterations()) * 30.0 * 100.0;
}
BENCHMARK(BM_ChannelFrame38Channels8Fading)->Unit(benchmark::kMicrosecond);

}  // namespace
