// Fuzz target: BMP files through the BMP decoder.
#include <cstddef>
#include <cstdint>

#include "graphics/image/BmpDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodedImage image;
  if (DecodeBmp(data, size, image, ImageLimits{2048}) == kImageOk) {
    // Touch every decoded byte so that a wrong size shows up under the sanitizers.
    volatile uint32_t sum = 0;
    for (uint8_t b : image.pixels) sum = sum + b;
    for (uint8_t b : image.alpha) sum = sum + b;
  }
  return 0;
}
