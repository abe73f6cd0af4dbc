// Fuzz target: a movie from outside, opened from memory through the restricted FFmpeg context (and through
// the disguise mapping when it starts with the fuzz key "KEY!"), a few pictures decoded and converted, a
// seek, a pause and a loop.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Clock.h"
#include "platform/MovieSource.h"
#include "platform/MovieStream.h"
#include "platform/headless/HeadlessAudioDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kKey[] = {'K', 'E', 'Y', '!'};
  std::unique_ptr<platform::MovieSource> source = platform::MovieSourceFromMemory(data, size);
  if (size >= sizeof kKey && std::memcmp(data, kKey, sizeof kKey) == 0 &&
      platform::Undisguise(source, kKey) != platform::MovieSourceResult::kOk)
    return 0;
  platform::MovieLimits limits;
  limits.maxWidth = limits.maxHeight = 256;
  limits.packetsPerUpdate = 256;
  limits.probeBytes = 1 << 16;
  platform::VirtualClock clock;
  platform::HeadlessAudioDevice device(clock);
  platform::MovieStream stream;
  if (stream.Open(std::move(source), &device, limits) != platform::MovieOpenResult::kOk) return 0;
  if (stream.Width() <= 0 || stream.Height() <= 0 || stream.Width() > 256 || stream.Height() > 256) std::abort();
  const int pitch = stream.Width() * 4;
  std::vector<uint8_t> pixels(size_t(pitch) * stream.Height());
  auto play = [&](int frames) {
    for (int f = 0; f < frames && !stream.IsEnded(); ++f) {
      clock.Advance(33);
      stream.Update(clock.Now());
      if (stream.HasPicture() && !stream.ConvertPicture(pixels.data(), pitch, 8888)) std::abort();
    }
  };
  stream.Run(clock.Now());
  play(10);
  stream.Pause(clock.Now());
  clock.Advance(100);
  stream.Run(clock.Now());
  if (stream.Seek(200, clock.Now())) play(4);
  stream.SetLooping(true);
  play(20);
  return 0;
}
