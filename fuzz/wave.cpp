// Fuzz target: the RIFF/WAVE reader with its codecs (PCM, A-law, mu-law, both ADPCM decoders, MP3 in WAVE)
// as static and streaming buffers, and the ADPCM block decoder on pieces of odd lengths.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "SoundTarget.h"
#include "platform/Adpcm.h"
#include "sound/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsound::PlayBoth(data, size);
  WaveImage wave;
  if (ParseWave(data, size, wave) != WaveParse::kOk) return 0;
  if (wave.data < data || wave.data + wave.dataBytes > data + size) std::abort();
  platform::AdpcmLayout layout;
  if (!platform::ParseAdpcmFormat(wave.format, layout)) return 0;
  std::vector<int16_t> out(size_t(layout.samplesPerBlock) * layout.channels);
  // Every block, and every block cut one byte short: each frame count within the block's.
  for (size_t at = 0; at < wave.dataBytes; at += layout.blockAlign) {
    size_t bytes = std::min<size_t>(layout.blockAlign, wave.dataBytes - at);
    for (size_t cut : {bytes, bytes > 0 ? bytes - 1 : 0}) {
      std::vector<uint8_t> block(wave.data + at, wave.data + at + cut);
      if (platform::DecodeAdpcmBlock(layout, block.data(), block.size(), out.data()) > layout.samplesPerBlock)
        std::abort();
    }
  }
  return 0;
}
