// The bound on picture size that keeps a hostile header from making the program allocate gigabytes.
#pragma once

struct ImageLimits {
  static constexpr int kDefaultMaxSize = 16384;
  static constexpr int kHardMaxSize = 65535;

  // Largest width and largest height accepted, in pixels.
  int maxSize = kDefaultMaxSize;

  // The setting `max_image_size` (values outside 1 .. 65535 fall back to the default).
  static ImageLimits FromSettings();
};
