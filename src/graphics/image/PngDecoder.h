// PNG pictures through libpng: every colour type and bit depth becomes 8-bit blue, green, red and,
// for the colour types that carry it, alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/image/DecodedImage.h"
#include "graphics/image/ImageLimits.h"

// Decodes a whole PNG file held in memory into the sink. Returns kImageOk; kImageNotPng without the
// signature; kImagePngStruct / kImagePngInfo when libpng cannot set up; kImageDamaged for data
// libpng rejects, data that ends early, or a picture beyond the limits; kImageNotFound when there
// is no memory. After a failure the sink's storage holds no meaningful picture.
int DecodePng(const uint8_t* data, size_t size, ImageSink& sink, const ImageLimits& limits);
