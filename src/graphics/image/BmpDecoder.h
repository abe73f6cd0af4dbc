// BMP pictures: 24 bits with an optional alpha plane after the rows, and 32 bits with alpha.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/image/DecodedImage.h"
#include "graphics/image/ImageLimits.h"

// Decodes a whole BMP file held in memory into the sink. Returns kImageOk, kImageBadFormat for a
// bit depth other than 24 or 32, kImageDamaged when the header does not fit the data or the
// picture exceeds the limits, kImageNotFound when the sink has no storage.
int DecodeBmp(const uint8_t* data, size_t size, ImageSink& sink, const ImageLimits& limits);
