// Reads the picture-size bound from the settings.
#include "graphics/image/ImageLimits.h"

#include "core/Settings.h"

ImageLimits ImageLimits::FromSettings() {
  ImageLimits limits;
  long long value = AppSettings().GetInt("max_image_size", kDefaultMaxSize);
  if (value >= 1 && value <= kHardMaxSize) limits.maxSize = static_cast<int>(value);
  return limits;
}
