// Field-by-field little-endian form of DisplayParams.
#include "script/image/DisplayParams.h"

#include <cstring>

namespace {

// Converts the display block to and from its 284-byte record and tells whether the block asks for
// an effect. Integers pass through PutInt and GetInt one byte at a time, so the record does not
// depend on the machine's byte order. The writer and the reader must keep the same offsets.
void PutInt(uint8_t* out, int32_t value) {
  // Shifted as unsigned, so negative values work too: -2 is stored as FE FF FF FF.
  uint32_t v = static_cast<uint32_t>(value);
  out[0] = uint8_t(v);
  out[1] = uint8_t(v >> 8);
  out[2] = uint8_t(v >> 16);
  out[3] = uint8_t(v >> 24);
}

int32_t GetInt(const uint8_t* in) {
  return static_cast<int32_t>(uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16) |
                              (uint32_t(in[3]) << 24));
}

}  // namespace

void WriteDisplayParams(const DisplayParams& params, uint8_t* out) {
  out[0] = params.level;
  out[1] = params.red;
  out[2] = params.green;
  out[3] = params.blue;
  PutInt(out + 4, params.reverse);
  PutInt(out + 8, params.mono);
  PutInt(out + 12, params.negaposi);
  // The whole 260-byte field is copied, which puts partsX at 16 + 260 = 276.
  std::memcpy(out + 16, params.partsFile, sizeof params.partsFile);
  PutInt(out + 276, params.partsX);
  PutInt(out + 280, params.partsY);
}

DisplayParams ReadDisplayParams(const uint8_t* in) {
  DisplayParams params;
  params.level = in[0];
  params.red = in[1];
  params.green = in[2];
  params.blue = in[3];
  params.reverse = GetInt(in + 4);
  params.mono = GetInt(in + 8);
  params.negaposi = GetInt(in + 12);
  std::memcpy(params.partsFile, in + 16, sizeof params.partsFile);
  params.partsFile[sizeof params.partsFile - 1] = '\0';
  params.partsX = GetInt(in + 276);
  params.partsY = GetInt(in + 280);
  return params;
}

// A non-zero red, green or blue counts even when the level is 0.
bool HasColour(const DisplayParams& params) {
  return params.level != 0 || params.red != 0 || params.green != 0 || params.blue != 0;
}

bool NeedsEffectCopy(const DisplayParams& params) {
  return HasColour(params) || params.reverse != 0 || params.mono != 0 || params.negaposi != 0 ||
         params.partsFile[0] != '\0';
}
