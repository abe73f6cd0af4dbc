// The two ADPCM decoders.
#include "platform/Adpcm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace platform {

namespace {

// Decodes Microsoft and IMA ADPCM, each block on its own from the state in its header.
// ParseAdpcmFormat comes first: it checks the format and fills the layout, and the decoders rely
// on its limits, such as at most two channels, without checking them again. DecodeAdpcmBlock then
// picks the decoder by tag. Both predict a sample, correct it by a 4-bit code times a step size,
// and adapt the step to the size of that code.
const int16_t kMsStandardCoefficients[] = {256, 0, 512, -256, 0, 0, 192, 64, 240, 0, 460, -208, 392, -232};
// Factors in 1/256, indexed by the raw nibble: codes near zero shrink the step (230), and the
// largest one, -8, triples it (768).
const int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

const int32_t kImaSteps[89] = {7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
                               25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
                               88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
                               307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
                               1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
                               3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
                               12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Bit 3 of the nibble is the sign, so both halves are alike: small differences lower the step
// index by one, large ones raise it by up to 8.
const int kImaIndexChange[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t Clamp16(int32_t v) {
  return int16_t(std::clamp(v, -32768, 32767));
}

// The 7 header bytes per channel already hold two samples, and every later byte holds two more:
// 256 bytes give 500 frames in mono, 244 in stereo. blockAlign must be larger than the headers, or
// the unsigned subtraction wraps.
size_t MsCapacity(size_t channels, size_t blockAlign) {
  return (blockAlign - 7 * channels) * 2 / channels + 2;
}
size_t ImaCapacity(size_t channels, size_t blockAlign) {
  // Whole groups of 4 bytes (8 samples) per channel after the 4-byte headers.
  return (blockAlign - 4 * channels) / (4 * channels) * 8 + 1;
}

size_t DecodeMs(const AdpcmLayout& l, const uint8_t* p, size_t bytes, int16_t* out) {
  const size_t ch = l.channels;
  if (bytes < 7 * ch) return 0;
  // A block cut short gives fewer frames: 100 bytes in mono hold at most 2 + 93 * 2 = 188.
  size_t frames = std::min<size_t>(l.samplesPerBlock, 2 + (bytes - 7 * ch) * 2 / ch);
  size_t numCoef = l.coefficients.size() / 2;
  int32_t c1[2], c2[2], delta[2], s1[2], s2[2];
  for (size_t c = 0; c < ch; ++c) {
    size_t predictor = p[c];
    if (predictor >= numCoef) {
      std::memset(out, 0, frames * ch * sizeof(int16_t));
      return frames;
    }
    c1[c] = l.coefficients[predictor * 2];
    c2[c] = l.coefficients[predictor * 2 + 1];
    // The header is grouped by field, not by channel: all predictor bytes, then all steps, then
    // the newer samples, then the older ones.
    delta[c] = int16_t(ReadLe16(p + ch + 2 * c));
    s1[c] = int16_t(ReadLe16(p + 3 * ch + 2 * c));
    s2[c] = int16_t(ReadLe16(p + 5 * ch + 2 * c));
  }
  // The older sample comes first.
  for (size_t c = 0; c < ch; ++c) out[c] = int16_t(s2[c]);
  if (frames > 1)
    for (size_t c = 0; c < ch; ++c) out[ch + c] = int16_t(s1[c]);
  const uint8_t* data = p + 7 * ch;
  size_t nibbles = (frames > 2 ? frames - 2 : 0) * ch;
  for (size_t n = 0; n < nibbles; ++n) {
    size_t c = n % ch;
    // The high nibble comes first; in stereo it is the left sample and the low nibble the right
    // one.
    int32_t nibble = (n & 1) ? data[n / 2] & 0x0F : data[n / 2] >> 4;
    int32_t signedNibble = nibble >= 8 ? nibble - 16 : nibble;
    // 64 bits are needed because two products of 16-bit values can add up to 2^31. With s1 = 100,
    // s2 = 80 and the pair (512, -256) the prediction is 120; nibble 0xE (-2) at step 16 makes the
    // sample 88.
    int64_t predicted = (int64_t(s1[c]) * c1[c] + int64_t(s2[c]) * c2[c]) / 256;
    int32_t sample = Clamp16(int32_t(std::clamp<int64_t>(predicted + int64_t(signedNibble) * delta[c], -32768, 32767)));
    s2[c] = s1[c];
    s1[c] = sample;
    // A damaged stream can grow the step without end; keep it where the product still fits.
    delta[c] = std::clamp<int32_t>((kMsAdaptation[nibble] * delta[c]) >> 8, 16, INT32_MAX / 768);
    out[2 * ch + n] = int16_t(sample);
  }
  return frames;
}

size_t DecodeIma(const AdpcmLayout& l, const uint8_t* p, size_t bytes, int16_t* out) {
  const size_t ch = l.channels;
  if (bytes < 4 * ch) return 0;
  // Bytes that do not fill a group for every channel are ignored.
  size_t groups = (bytes - 4 * ch) / (4 * ch);
  size_t frames = std::min<size_t>(l.samplesPerBlock, groups * 8 + 1);
  int32_t predictor[2], index[2];
  for (size_t c = 0; c < ch; ++c) {
    predictor[c] = int16_t(ReadLe16(p + 4 * c));
    index[c] = p[4 * c + 2];
    if (index[c] > 88) {
      std::memset(out, 0, frames * ch * sizeof(int16_t));
      return frames;
    }
    out[c] = int16_t(predictor[c]);
  }
  const uint8_t* data = p + 4 * ch;
  for (size_t g = 0; g * 8 + 1 < frames; ++g) {
    for (size_t c = 0; c < ch; ++c) {
      // Channels alternate in runs of 4 bytes, so a stereo group is 8 left samples followed by 8
      // right ones.
      const uint8_t* group = data + (g * ch + c) * 4;
      for (size_t k = 0; k < 8; ++k) {
        size_t frame = 1 + g * 8 + k;
        if (frame >= frames) break;
        // The low nibble comes first here, the reverse of DecodeMs.
        int32_t nibble = (k & 1) ? group[k / 2] >> 4 : group[k / 2] & 0x0F;
        int32_t step = kImaSteps[index[c]];
        // Shifts add up to about step * (code + 0.5) / 4 without multiplying: step 16 with code 5
        // gives 2 + 4 + 16 = 22. The index then rises by 4, from 8 to 12, for a next step of 23.
        int32_t diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        predictor[c] = Clamp16(nibble & 8 ? predictor[c] - diff : predictor[c] + diff);
        index[c] = std::clamp(index[c] + kImaIndexChange[nibble], 0, 88);
        out[frame * ch + c] = int16_t(predictor[c]);
      }
    }
  }
  return frames;
}

}  // namespace

bool ParseAdpcmFormat(const WAVEFORMATEX& f, AdpcmLayout& layout) {
  layout = {};
  if (f.formatTag != kWaveFormatMsAdpcm && f.formatTag != kWaveFormatImaAdpcm) return false;
  if (f.channels < 1 || f.channels > 2 || f.bitsPerSample != 4 || f.samplesPerSec == 0) return false;
  layout.formatTag = f.formatTag;
  layout.channels = f.channels;
  layout.blockAlign = f.blockAlign;
  size_t header = (f.formatTag == kWaveFormatMsAdpcm ? 7u : 4u) * f.channels;
  if (f.blockAlign <= header) return false;
  size_t capacity =
      f.formatTag == kWaveFormatMsAdpcm ? MsCapacity(f.channels, f.blockAlign) : ImaCapacity(f.channels, f.blockAlign);
  // The first extra field may claim fewer samples than the block can hold, but not more, since the
  // decoders size their output by it.
  size_t claimed = f.extra.size() >= 2 ? ReadLe16(f.extra.data()) : capacity;
  if (claimed == 0 || claimed > capacity) return false;
  layout.samplesPerBlock = uint16_t(claimed);
  if (f.formatTag == kWaveFormatMsAdpcm) {
    size_t count = f.extra.size() >= 4 ? ReadLe16(f.extra.data() + 2) : 0;
    // The coefficient table must be there in full or not at all: seven pairs need 4 + 28 extra
    // bytes. The standard pairs stand in only when the extra data ends before the count.
    if (count > 0 && f.extra.size() >= 4 + count * 4) {
      for (size_t i = 0; i < count * 2; ++i) layout.coefficients.push_back(int16_t(ReadLe16(&f.extra[4 + 2 * i])));
    } else if (count == 0 && f.extra.size() < 4) {
      layout.coefficients.assign(std::begin(kMsStandardCoefficients), std::end(kMsStandardCoefficients));
    } else {
      return false;
    }
  }
  return true;
}

size_t DecodeAdpcmBlock(const AdpcmLayout& layout, const uint8_t* block, size_t bytes, int16_t* out) {
  bytes = std::min<size_t>(bytes, layout.blockAlign);
  return layout.formatTag == kWaveFormatMsAdpcm ? DecodeMs(layout, block, bytes, out)
                                                : DecodeIma(layout, block, bytes, out);
}

}  // namespace platform
