// nvx-oggenc: encodes a 16-bit PCM WAVE file as Ogg Vorbis with libvorbisenc, so that a game's music
// and voices can be made from generated sounds without an encoder from elsewhere. The same input gives
// the same bytes on every run.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "sound/WaveFile.h"

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;
// A fixed stream serial number keeps the output the same from run to run.
constexpr int kSerial = 20261221;

const char kUsageText[] =
    "usage: nvx-oggenc IN.wav OUT.ogg [--quality Q]\n"
    "\n"
    "  Encodes 16-bit PCM WAVE (mono or stereo, any rate) as Ogg Vorbis; Q from -0.1 to 1.0 (default 0.4).\n";

// The whole Ogg Vorbis file of interleaved samples.
bool Encode(const int16_t* pcm, size_t frames, int channels, long rate, float quality, std::string& out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "nvx-oggenc");
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kSerial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  ogg_page page;
  auto append = [&] {
    out.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
  };
  while (ogg_stream_flush(&os, &page)) append();
  auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) append();
      }
    }
  };
  for (size_t start = 0; start < frames; start += 1024) {
    const size_t n = std::min<size_t>(1024, frames - start);
    float** buffer = vorbis_analysis_buffer(&vd, int(n));
    for (size_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        buffer[c][f] = float(pcm[(start + f) * size_t(channels) + size_t(c)]) / 32768.0f;
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) append();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}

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
    if (arg == "--quality" && i + 1 < argc) {
      char* end = nullptr;
      quality = std::strtof(argv[++i], &end);
      if (!end || *end || quality < -0.1f || quality > 1.0f) {
        std::fprintf(stderr, "nvx-oggenc: the quality must be a number from -0.1 to 1.0\n");
        return kUsage;
      }
      continue;
    }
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
  const size_t frames = wave.dataBytes / (2u * size_t(channels));
  std::vector<int16_t> pcm(frames * size_t(channels));
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(wave.data[2 * i] | wave.data[2 * i + 1] << 8);
  std::string ogg;
  if (!Encode(pcm.data(), frames, channels, long(wave.format.samplesPerSec), quality, ogg)) {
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
