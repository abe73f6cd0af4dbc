// Fuzz target: the Ogg memory callbacks driven by the input's own bytes, then the Ogg Vorbis decoder's
// Decode loop with the loop flag, a loop position and odd request sizes, and static and streaming buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "SoundTarget.h"
#include "sound/OggVorbis.h"

namespace {

// The first bytes as a little program of reads and seeks against the image; the callbacks' promises hold.
void DriveCallbacks(const uint8_t* data, size_t size) {
  COggVorbis o;
  o.SetSource(data, size);
  uint8_t out[64];
  for (size_t i = 0; i + 3 < std::min<size_t>(size, 96); i += 3) {
    long before = COggVorbis::TellMemory(&o);
    if (data[i] & 1) {
      size_t itemSize = data[i + 1] % 9, count = data[i + 2] % 9;
      size_t items = COggVorbis::ReadMemory(out, itemSize, count, &o);
      if (items > count || (itemSize && COggVorbis::TellMemory(&o) - before > long(itemSize * count))) std::abort();
      if (COggVorbis::TellMemory(&o) > long(size) && COggVorbis::TellMemory(&o) != before) std::abort();
    } else {
      int64_t offset = int64_t(int8_t(data[i + 1])) * (data[i] & 0x80 ? 1 << 20 : 1);
      int result = COggVorbis::SeekMemory(&o, offset, data[i + 2] % 4);
      if (result == -1 && COggVorbis::TellMemory(&o) != before) std::abort();
      if (COggVorbis::TellMemory(&o) < 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DriveCallbacks(data, size);
  COggVorbis decoder;
  if (decoder.OpenStatic(data, size) == 0) {
    uint32_t loopPosition = size > 8 ? data[size - 1] * 20u : 0;
    decoder.SetLoopPosition(loopPosition);
    std::vector<uint8_t> out(9001);
    for (int i = 0; i < 40; ++i) {
      size_t length = 1 + (i * 2741) % out.size();
      int result = decoder.Decode(out.data(), length, i % 3 == 0);
      if (result != 0 && result != 1 && result != 99) std::abort();
    }
    decoder.Reset();
    (void)decoder.Decode(out.data(), out.size(), 0);
  }
  fuzzsound::PlayBoth(data, size);
  return 0;
}
