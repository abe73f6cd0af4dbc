// PNG encoding with libpng into memory; errors long-jump back here and become an empty result.
#include "platform/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/AtomicFile.h"

namespace platform {
namespace {

// A picture is repacked from four-byte pixels into tight RGB rows, run through libpng, and
// gathered in a string by this callback, which finds the string through libpng's io pointer. An
// empty string stands for failure all the way up, which works because a finished PNG has at least
// its signature. WritePngXrgb turns that into an error message and otherwise hands the bytes to
// the file writer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Given null instead, libpng would use its stdio flush and take the string for a FILE.
void NoFlush(png_structp) {}

// Kept apart from the objects with destructors, so the long jump skips none of them.
bool Encode(std::string& out, std::vector<uint8_t>& rgb, int width, int height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Must come before the calls below: an error in one of them returns here with a non-zero value,
  // and both structs are freed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 3);
  png_write_info(png, info);
  // Rows have no padding. The cast comes first so the offset is not computed in int.
  for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<size_t>(y) * width * 3);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::string EncodePngXrgb(const uint8_t* pixels, int width, int height, int pitch) {
  if (!pixels || width <= 0 || height <= 0) return {};
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // The signed product lets a negative pitch walk upwards from the first row.
    const uint8_t* src = pixels + static_cast<ptrdiff_t>(pitch) * y;
    uint8_t* dst = rgb.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      // Source bytes 10, 20, 30, 0 are blue, green, red and filler; they become 30, 20, 10.
      dst[x * 3 + 0] = src[x * 4 + 2];
      dst[x * 3 + 1] = src[x * 4 + 1];
      dst[x * 3 + 2] = src[x * 4 + 0];
    }
  }
  std::string out;
  if (!Encode(out, rgb, width, height)) return {};
  return out;
}

bool WritePngXrgb(const std::filesystem::path& path, const uint8_t* pixels, int width, int height, int pitch,
                  std::string* error) {
  std::string png = EncodePngXrgb(pixels, width, height, pitch);
  if (png.empty()) {
    if (error) *error = "cannot encode " + path.string();
    return false;
  }
  return WriteFileAtomic(path, png, error);
}

}  // namespace platform
