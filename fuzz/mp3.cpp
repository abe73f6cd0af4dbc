// Fuzz target: the MP3 frame parse with mpg123 behind it, whole (CAcm) and in pieces (CMp3, looping and
// not), and as static and streaming buffers.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SoundTarget.h"
#include "sound/Acm.h"
#include "sound/Mp3.h"
#include "sound/Mp3Header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Mp3Stream stream;
  if (ParseMp3(data, size, stream) == Mp3Parse::kOk) {
    if (uint64_t(stream.offset) + stream.bytes > size || stream.frameBytes == 0) std::abort();
  }
  CAcm whole;
  if (whole.Open(data, size) == 0) {
    std::vector<uint8_t> pcm;
    if (whole.ConvertAll(pcm) == 0 && whole.GetConvertedLength() > pcm.size()) std::abort();
  }
  CMp3 pieces;
  if (pieces.OpenStream(data, size) == 0) {
    std::vector<uint8_t> out(17640);
    for (int i = 0; i < 48; ++i) {
      int result = pieces.CopyPcm(out.data(), uint32_t(out.size()), i >= 24);
      if (result == 99 && i < 24) i = 23;
    }
    pieces.Reset();
  }
  fuzzsound::PlayBoth(data, size);
  return 0;
}
