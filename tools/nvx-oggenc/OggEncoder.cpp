// Ogg Vorbis from interleaved 16-bit samples through libvorbisenc.
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

// Feeds the samples to libvorbisenc in small chunks and appends the finished Ogg pages to `out`,
// which is not cleared first. Three header packets go in ahead of the audio. The drain lambda then
// moves blocks through analysis and bitrate management into packets and pages, after each chunk
// and once more at the end.
bool EncodeOggVorbis(const int16_t* pcm, size_t frames, int channels, long rate, float quality, const char* encoderTag,
                     std::string& out) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  if (encoderTag) vorbis_comment_add_tag(&vc, "ENCODER", encoderTag);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, kOggSerial);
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
  // 2500 frames go in as 1024, 1024 and 452.
  for (size_t start = 0; start < frames; start += 1024) {
    const size_t n = std::min<size_t>(1024, frames - start);
    float** buffer = vorbis_analysis_buffer(&vd, int(n));
    // Splits interleaved samples into one array per channel: in stereo, frame 2 of channel 1 is
    // pcm[5]. Dividing by 32768 maps -32768 to -1.0.
    for (size_t f = 0; f < n; ++f)
      for (int c = 0; c < channels; ++c)
        buffer[c][f] = float(pcm[(start + f) * size_t(channels) + size_t(c)]) / 32768.0f;
    vorbis_analysis_wrote(&vd, int(n));
    drain();
  }
  // A count of zero marks the end of the stream, so that drain gets the remaining blocks.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page)) append();
  // Torn down in reverse, since the block and the dsp state depend on `vi`.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return true;
}
