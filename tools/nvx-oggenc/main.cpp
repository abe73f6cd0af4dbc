// nvx-oggenc: encodes a 16-bit PCM WAVE file as Ogg Vorbis with libvorbisenc, so that a game's music
// and voices can be made from generated sounds without an encoder from elsewhere. The same input gives
// the same bytes on every run.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "OggEncoder.h"
#include "platform/AtomicFile.h"
#include "sound/WaveFile.h"

namespace {

// Parses the command line, reads the whole WAVE file into memory, checks its format, rebuilds the
// samples and hands them to EncodeOggVorbis. The output is written only after encoding has
// succeeded, so an earlier failure leaves the target path untouched. Bad arguments exit with 2,
// while failures in reading, format, encoding or writing exit with 1.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
const char kUsageText[] =
    "usage: nvx-oggenc IN.wav OUT.ogg [--quality Q]\n"
    "\n"
    "  Encodes 16-bit PCM WAVE (mono or stereo, any rate) as Ogg Vorbis; Q from -0.1 to 1.0 (default 0.4).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  float quality = 0.4f;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsageText, stdout);
      return kOk;
    }
    // As the last argument, --quality has no value and falls through to the unknown option error.
    if (arg == "--quality" && i + 1 < argc) {
      char* end = nullptr;
      // Taking the value with ++i keeps a negative one such as -0.1 from being read as an option.
      quality = std::strtof(argv[++i], &end);
      // A non-zero *end means trailing text, so "0.5x" is refused.
      if (!end || *end || quality < -0.1f || quality > 1.0f) {
        std::fprintf(stderr, "nvx-oggenc: the quality must be a number from -0.1 to 1.0\n");
        return kUsage;
      }
      continue;
    }
    // rfind limited to position 0 is a prefix test, so a lone "-" is refused too.
    if (arg.rfind("-", 0) == 0) {
      std::fprintf(stderr, "nvx-oggenc: unknown option '%s'\n%s", arg.c_str(), kUsageText);
      return kUsage;
    }
    files.push_back(arg);
  }
  if (files.size() != 2) {
    std::fputs(kUsageText, stderr);
    return kUsage;
  }
  std::string image;
  if (!platform::ReadWholeFile(files[0], image)) {
    std::fprintf(stderr, "nvx-oggenc: cannot read %s\n", files[0].c_str());
    return kFailed;
  }
  WaveImage wave;
  const auto* bytes = reinterpret_cast<const uint8_t*>(image.data());
  if (ParseWave(bytes, image.size(), wave) != WaveParse::kOk || wave.format.formatTag != platform::kWaveFormatPcm ||
      wave.format.bitsPerSample != 16 || wave.format.channels < 1 || wave.format.channels > 2 ||
      wave.format.samplesPerSec == 0) {
    std::fprintf(stderr, "nvx-oggenc: %s is not a 16-bit mono or stereo PCM WAVE file\n", files[0].c_str());
    return kFailed;
  }
  const int channels = wave.format.channels;
  // The division drops an incomplete last frame: 4003 bytes of stereo give 1000 frames, and 3
  // bytes are ignored.
  const size_t frames = wave.dataBytes / (2u * size_t(channels));
  std::vector<int16_t> pcm(frames * size_t(channels));
  // WAVE stores the low byte first, so the bytes 0x34 0x12 become 0x1234 whatever the byte order
  // of the host.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(wave.data[2 * i] | wave.data[2 * i + 1] << 8);
  std::string ogg;
  if (!EncodeOggVorbis(pcm.data(), frames, channels, long(wave.format.samplesPerSec), quality, "nvx-oggenc", ogg)) {
    std::fprintf(stderr, "nvx-oggenc: libvorbisenc refuses %d channels at %u Hz, quality %.2f\n", channels,
                 unsigned(wave.format.samplesPerSec), double(quality));
    return kFailed;
  }
  std::string error;
  if (!platform::WriteFileAtomic(files[1], ogg, &error)) {
    std::fprintf(stderr, "nvx-oggenc: cannot write %s: %s\n", files[1].c_str(), error.c_str());
    return kFailed;
  }
  return kOk;
}
