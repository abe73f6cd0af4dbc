// The colour and effect block of an image object (also used by the zoom windows), kept whole in save files.
#pragma once

#include <cstddef>
#include <cstdint>

struct DisplayParams {
  // The colour level comes first, then red, green, blue: save files depend on this order.
  uint8_t level = 0;
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  int32_t reverse = 0;
  int32_t mono = 0;
  int32_t negaposi = 0;
  char partsFile[260] = {};
  int32_t partsX = 0;
  int32_t partsY = 0;
};
static_assert(sizeof(DisplayParams) == 284);

inline constexpr size_t kDisplayParamsSize = 284;

// Little-endian bytes of the record, field by field, whatever the compiler's layout.
void WriteDisplayParams(const DisplayParams& params, uint8_t* out);
// The record from its 284 bytes; partsFile is always terminated within its 260 bytes.
DisplayParams ReadDisplayParams(const uint8_t* in);

// True when any colour byte, reverse, mono, negaposi or a part picture asks for an effect copy.
bool NeedsEffectCopy(const DisplayParams& params);
bool HasColour(const DisplayParams& params);
