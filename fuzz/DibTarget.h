// The body of the picture fuzz targets: one file through CDIB::LoadFromMemory as PNG or BMP.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Settings.h"
#include "graphics/DIB.h"

// bmp is LoadFromMemory's format flag: 1 BMP, 0 PNG.
inline int FuzzDibLoad(const uint8_t* data, size_t size, int bmp) {
  // A smaller picture bound than the default keeps each run fast and within the fuzzer's memory limit.
  static const bool configured = [] {
    AppSettings().Set("max_image_size", "2048");
    return true;
  }();
  (void)configured;
  CDIB dib;
  if (dib.LoadFromMemory(data, 0, size, bmp) == 0) {
    // Touch every decoded byte so that a wrong size shows up under the sanitizers.
    volatile uint32_t sum = 0;
    for (int y = 0; y < dib.GetHeight(); ++y) {
      const uint8_t* row = dib.DibRow(y);
      const uint8_t* alpha = dib.GetAlphaPlane().Row(y);
      for (int x = 0; x < dib.GetWidth(); ++x) sum = sum + row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2] + alpha[x];
    }
  }
  return 0;
}
