// Sounds made by the tests: PCM tones, WAVE files of any format, ADPCM encoders, Ogg Vorbis through
// libvorbisenc, MP3 through libmp3lame, and ID3 tags.
#pragma once

#include <lame/lame.h>
#include "OggEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace soundfixtures {

using Bytes = std::vector<uint8_t>;

// Little-endian. Only the low 16 bits are written; higher bits are dropped silently.
inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Writes exactly four characters without a terminator, so `id` must have at least four.
inline void PutTag(Bytes& b, const char* id) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(id[i]));
}

// Interleaved 16-bit samples: a tone per channel (left `hz`, right 1.5 x `hz`) with a little noise, so
// that no two stretches are alike.
inline std::vector<int16_t> Tone(uint32_t rate, uint16_t channels, uint32_t frames, double hz = 440.0,
                                 double amplitude = 12000.0) {
  std::vector<int16_t> pcm(size_t(frames) * channels);
  // A fixed seed gives the same samples for the same arguments, so tests can compare separate
  // runs. It advances once per sample, which gives each channel its own noise.
  uint32_t seed = 1;
  for (uint32_t f = 0; f < frames; ++f) {
    for (uint16_t c = 0; c < channels; ++c) {
      seed = seed * 1103515245u + 12345u;
      // Bits 16 to 23 give 0 to 255, so the noise lies between -512 and 508. The default peak
      // stays near 12512; an amplitude above about 32255 could leave the 16-bit range in the cast
      // below.
      double noise = double(int32_t(seed >> 16 & 0xFF) - 128) * 4;
      double v = amplitude * std::sin(2 * M_PI * hz * (1 + 0.5 * c) * f / rate) + noise;
      pcm[size_t(f) * channels + c] = int16_t(std::lround(v));
    }
  }
  return pcm;
}

inline Bytes ToBytes(const std::vector<int16_t>& pcm) {
  Bytes b(pcm.size() * 2);
  // Low byte first on any host: -2 is 0xFFFE and becomes FE FF. ToSamples reverses this.
  for (size_t i = 0; i < pcm.size(); ++i) b[2 * i] = uint8_t(pcm[i]), b[2 * i + 1] = uint8_t(uint16_t(pcm[i]) >> 8);
  return b;
}

inline std::vector<int16_t> ToSamples(const uint8_t* p, size_t bytes) {
  // An odd last byte is dropped.
  std::vector<int16_t> s(bytes / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(p[2 * i] | p[2 * i + 1] << 8);
  return s;
}

// Tests fill this by position, as in {1, 1, 11025, 11025, 1, 8, {}}, so changing the order of the
// fields would change their headers.
struct WaveFormat {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint32_t avgBytes = 0;  // 0: rate x blockAlign
  uint16_t blockAlign = 4;
  uint16_t bits = 16;
  Bytes extra;  // written with its size when not empty (or when writeExtraSize)
  bool writeExtraSize = false;
};

// A RIFF WAVE file: "fmt " then "data".
inline Bytes Wave(const WaveFormat& s, const Bytes& data) {
  // The format body is built first because its size goes into the RIFF size, which is written
  // before it.
  Bytes fmt;
  Put16(fmt, s.tag);
  Put16(fmt, s.channels);
  Put32(fmt, s.rate);
  Put32(fmt, s.avgBytes ? s.avgBytes : s.rate * s.blockAlign);
  Put16(fmt, s.blockAlign);
  Put16(fmt, s.bits);
  if (!s.extra.empty() || s.writeExtraSize) {
    Put16(fmt, uint32_t(s.extra.size()));
    fmt.insert(fmt.end(), s.extra.begin(), s.extra.end());
  }
  Bytes b;
  PutTag(b, "RIFF");
  // "WAVE", two 8-byte chunk headers, the padded format body and the data. A plain PCM file with
  // its 16-byte body has 36 plus the data size here.
  Put32(b, uint32_t(4 + 8 + fmt.size() + (fmt.size() & 1) + 8 + data.size()));
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, uint32_t(fmt.size()));
  b.insert(b.end(), fmt.begin(), fmt.end());
  // The pad byte keeps the next chunk on an even offset. It counts in the RIFF size but not in the
  // chunk's own size.
  if (fmt.size() & 1) b.push_back(0);
  PutTag(b, "data");
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

inline Bytes PcmWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate) {
  WaveFormat s;
  s.channels = channels;
  s.rate = rate;
  // avgBytes stays 0, so Wave derives it: 22050 Hz mono gives 22050 x 2 = 44100.
  s.blockAlign = uint16_t(channels * 2);
  return Wave(s, ToBytes(pcm));
}

// IMA ADPCM, with the decoder's reconstruction (what a correct decoder must give back) in *decoded.
inline Bytes ImaAdpcmWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                          std::vector<int16_t>* decoded) {
  static const int steps[89] = {
      7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
      31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
      130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
      544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
      2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
      9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
  // Indexed by the whole nibble. The second half repeats the first because bit 3 is only the sign,
  // which does not affect the step.
  static const int change[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  // Samples per channel in a block: one in the 4-byte header, then eight for each 4 bytes of data.
  // A stereo block of 2048 bytes gives 255 x 8 + 1 = 2041.
  const size_t spb = (blockAlign - 4 * channels) / (4 * channels) * 8 + 1;
  const size_t frames = pcm.size() / channels;
  Bytes data;
  decoded->clear();
  // Two entries, so at most two channels. The step index carries on from block to block, while the
  // prediction restarts from a real sample in each block header.
  int index[2] = {0, 0};
  for (size_t start = 0; start < frames; start += spb) {
    Bytes block(blockAlign, 0);
    int pred[2];
    std::vector<int16_t> out(spb * channels, 0);
    for (int c = 0; c < channels; ++c) {
      pred[c] = pcm[start * channels + c];
      block[4 * c] = uint8_t(pred[c]);
      block[4 * c + 1] = uint8_t(pred[c] >> 8);
      block[4 * c + 2] = uint8_t(index[c]);
      out[c] = int16_t(pred[c]);
    }
    for (size_t k = 1; k < spb; ++k) {
      for (int c = 0; c < channels; ++c) {
        // Beyond the input the target is the current prediction, so the padding stays close to the
        // last value.
        int target = start + k < frames ? pcm[(start + k) * channels + c] : pred[c];
        int step = steps[index[c]];
        int diff = target - pred[c];
        // Greedy quantising against the step, its half and its quarter. With step 7 and a
        // difference of 10: 10 >= 7 sets bit 2 and leaves 3, 3 >= 3 sets bit 1 and leaves 0, so
        // the nibble is 6.
        int nibble = 0;
        if (diff < 0) nibble = 8, diff = -diff;
        if (diff >= step) nibble |= 4, diff -= step;
        if (diff >= step / 2) nibble |= 2, diff -= step / 2;
        if (diff >= step / 4) nibble |= 1;
        // Rebuilds the difference from the nibble alone, as a decoder does, so that rounding
        // errors do not build up between the two. Nibble 6 at step 7 gives 0 + 3 + 7 = 10, and the
        // index then rises by 6.
        int d = step >> 3;
        if (nibble & 1) d += step >> 2;
        if (nibble & 2) d += step >> 1;
        if (nibble & 4) d += step;
        pred[c] = std::clamp(nibble & 8 ? pred[c] - d : pred[c] + d, -32768, 32767);
        index[c] = std::clamp(index[c] + change[nibble], 0, 88);
        out[k * channels + c] = int16_t(pred[c]);
        // Channels alternate in runs of 4 bytes, eight samples each, with the earlier sample in
        // the low nibble. In stereo, sample 10 of channel 1 has g = 1 and j = 1, so it goes to the
        // high half of byte 8 + 3 x 4 = 20.
        size_t g = (k - 1) / 8, j = (k - 1) % 8;
        uint8_t& byte = block[4 * channels + (g * channels + c) * 4 + j / 2];
        byte |= uint8_t(j & 1 ? nibble << 4 : nibble);
      }
    }
    data.insert(data.end(), block.begin(), block.end());
    // The last block is whole too: a decoder gives its padding back.
    decoded->insert(decoded->end(), out.begin(), out.end());
  }
  WaveFormat s;
  s.tag = 0x11;
  s.channels = channels;
  s.rate = rate;
  s.blockAlign = blockAlign;
  s.bits = 4;
  // The product is taken in 64 bits so that it cannot overflow; 44100 Hz with 2048-byte blocks of
  // 2041 samples gives 44251.
  s.avgBytes = uint32_t(uint64_t(rate) * blockAlign / spb);
  Put16(s.extra, uint32_t(spb));
  return Wave(s, data);
}

// Microsoft ADPCM with the standard coefficients (predictor 0 only), reconstruction in *decoded.
inline Bytes MsAdpcmWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, uint16_t blockAlign,
                         std::vector<int16_t>* decoded) {
  static const int adapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};
  // Each channel has 7 header bytes that hold two samples, and every data byte holds two more
  // nibbles. A stereo block of 2048 bytes gives 2034 + 2 = 2036.
  const size_t spb = (blockAlign - 7 * channels) * 2 / channels + 2;
  const size_t frames = pcm.size() / channels;
  Bytes data;
  decoded->clear();
  for (size_t start = 0; start < frames; start += spb) {
    Bytes block(blockAlign, 0);
    std::vector<int16_t> out(spb * channels, 0);
    int delta[2], s1[2], s2[2];
    // Zero beyond the input, so the last block is filled up towards silence. This also covers a
    // block that starts on the very last frame.
    auto at = [&](size_t k, int c) { return start + k < frames ? pcm[(start + k) * channels + c] : 0; };
    for (int c = 0; c < channels; ++c) {
      // Delta restarts at 16 in each block, so blocks can be decoded independently.
      delta[c] = 16;
      // s2 is the older sample and comes out first, but the header stores s1 before it. Each
      // header field is written for all channels before the next one: in stereo, delta is at 2, s1
      // at 6, s2 at 10 and the nibbles start at 14.
      s2[c] = at(0, c);
      s1[c] = at(1, c);
      block[c] = 0;
      block[channels + 2 * c] = uint8_t(delta[c]), block[channels + 2 * c + 1] = 0;
      block[3 * channels + 2 * c] = uint8_t(s1[c]), block[3 * channels + 2 * c + 1] = uint8_t(s1[c] >> 8);
      block[5 * channels + 2 * c] = uint8_t(s2[c]), block[5 * channels + 2 * c + 1] = uint8_t(s2[c] >> 8);
      out[c] = int16_t(s2[c]);
      out[channels + c] = int16_t(s1[c]);
    }
    size_t nib = 0;
    for (size_t k = 2; k < spb; ++k) {
      for (int c = 0; c < channels; ++c, ++nib) {
        // With these coefficients the prediction is simply the previous decoded sample.
        int predicted = s1[c] * 256 / 256;  // coefficients (256, 0)
        int e = (at(k, c) - predicted);
        int q = int(std::lround(double(e) / delta[c]));
        // The nibble is signed, so the error is limited to -8 to 7 deltas. From 1000 with delta
        // 16, a target of 1050 gives 50 / 16, rounded to 3, and the decoded sample is 1048.
        q = std::clamp(q, -8, 7);
        int sample = std::clamp(predicted + q * delta[c], -32768, 32767);
        int nibble = q & 0x0F;
        s2[c] = s1[c];
        s1[c] = sample;
        // Large errors widen delta and small ones narrow it, never below 16: nibble 7 takes 16 to
        // 38, while nibble 3 would give 14 and is held at 16.
        delta[c] = std::max(16, adapt[nibble] * delta[c] >> 8);
        out[k * channels + c] = int16_t(sample);
        uint8_t& byte = block[7 * channels + nib / 2];
        // The first nibble goes in the high half, the opposite of the IMA layout above. `nib` runs
        // over all channels, so a stereo byte holds left and right of one frame.
        byte |= uint8_t(nib & 1 ? nibble : nibble << 4);
      }
    }
    data.insert(data.end(), block.begin(), block.end());
    decoded->insert(decoded->end(), out.begin(), out.end());
  }
  WaveFormat s;
  s.tag = 2;
  s.channels = channels;
  s.rate = rate;
  s.blockAlign = blockAlign;
  s.bits = 4;
  s.avgBytes = uint32_t(uint64_t(rate) * blockAlign / spb);
  Put16(s.extra, uint32_t(spb));
  // Seven coefficient pairs follow. The blocks name predictor 0, so the first pair must remain
  // (256, 0) to match the prediction above.
  Put16(s.extra, 7);
  const int16_t coefs[14] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
  for (int16_t v : coefs) Put16(s.extra, uint16_t(v));
  return Wave(s, data);
}

// Ogg Vorbis through libvorbisenc (quality 0.3).
inline Bytes OggVorbis(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, float quality = 0.3f) {
  std::string ogg;
  // Aborts on failure, since no test can go on without its input. Empty `pcm` passes zero frames
  // and is used for the stream without samples.
  if (!EncodeOggVorbis(pcm.data(), pcm.size() / channels, channels, long(rate), quality, nullptr, ogg)) std::abort();
  return Bytes(ogg.begin(), ogg.end());
}

// MP3 through libmp3lame at a constant bit rate, without an info frame or tags. A rate under 32000 gives MPEG-2.
inline Bytes Mp3(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate, int kbps = 128) {
  lame_t lame = lame_init();
  lame_set_num_channels(lame, channels);
  lame_set_in_samplerate(lame, int(rate));
  // The same rate in and out keeps the encoder from choosing another output rate by itself.
  lame_set_out_samplerate(lame, int(rate));
  lame_set_brate(lame, kbps);
  lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
  lame_set_bWriteVbrTag(lame, 0);
  lame_set_quality(lame, 7);
  if (lame_init_params(lame) < 0) std::abort();
  size_t frames = pcm.size() / channels;
  // LAME's worst case of 1.25 bytes per sample plus 7200, with room to spare for the flush.
  Bytes out(frames * 5 / 4 + 7200 + 16384);
  std::vector<short> samples(pcm.begin(), pcm.end());
  int bytes = channels == 2
                  ? lame_encode_buffer_interleaved(lame, samples.data(), int(frames), out.data(), int(out.size()))
                  : lame_encode_buffer(lame, samples.data(), samples.data(), int(frames), out.data(), int(out.size()));
  if (bytes < 0) std::abort();
  // The encoder holds back samples until it is flushed; without this the end of the sound would be
  // missing. The result is appended after the bytes already written.
  int tail = lame_encode_flush(lame, out.data() + bytes, int(out.size() - bytes));
  if (tail < 0) std::abort();
  out.resize(size_t(bytes + tail));
  lame_close(lame);
  return out;
}

// An ID3v2.3 tag of `size` bytes of body in front, and an ID3v1 trailer.
inline Bytes WithId3Tags(const Bytes& mp3, uint32_t bodySize = 300) {
  Bytes b = {'I', 'D', '3', 3, 0, 0};
  // ID3v2 sizes use seven bits per byte, so no size byte can look like a sync byte. 300 is 2 x 128
  // + 44, written as 0, 0, 2, 44; the body must be smaller than 2^28 bytes.
  b.push_back(uint8_t(bodySize >> 21 & 0x7F));
  b.push_back(uint8_t(bodySize >> 14 & 0x7F));
  b.push_back(uint8_t(bodySize >> 7 & 0x7F));
  b.push_back(uint8_t(bodySize & 0x7F));
  // A text frame whose bytes would look like a frame sync to a parser that did not skip the tag.
  for (uint32_t i = 0; i < bodySize; ++i) b.push_back(i % 7 == 0 ? 0xFF : uint8_t('a' + i % 26));
  b.insert(b.end(), mp3.begin(), mp3.end());
  Bytes v1(128, 0);
  std::memcpy(v1.data(), "TAGTitle", 8);
  // 0xFF bytes in the trailer too, so a parser that reads on past the last frame meets false sync
  // bytes.
  for (size_t i = 8; i < 125; ++i) v1[i] = 0xFF;
  b.insert(b.end(), v1.begin(), v1.end());
  return b;
}

}  // namespace soundfixtures
