// PNG decoding with libpng, with an error handler of our own so that bad data is a result code.
#include "graphics/image/PngDecoder.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "graphics/image/RowCopy.h"

namespace {

constexpr size_t kSignatureSize = 8;
// No chunk we read (the palette) comes near this; it bounds what hostile ancillary data can claim.
constexpr png_alloc_size_t kChunkMallocMax = 8u << 20;
// Deflate cannot expand data by more than 1032 to 1; a header asking for more pixels than the rest
// of the file can hold lies about its size and is refused before anything is allocated.
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 1024;

// Everything that must survive a longjmp lives here, outside the frames that call setjmp; it has no
// destructor, so a jump skips nothing.
struct PngReadState {
  std::jmp_buf jump;
  bool armed = false;
  png_structp png = nullptr;
  png_infop info = nullptr;
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t pos = 0;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  bool alpha = false;
  int passes = 1;
  ImageTarget target;
  uint8_t* scratch = nullptr;  // one 4-byte row, or the whole picture when interlaced
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
  auto* state = static_cast<PngReadState*>(png_get_error_ptr(png));
  if (state->armed) std::longjmp(state->jump, 1);
  // Only while libpng builds its structures, which keep their own jump target.
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, size_t count) {
  auto* state = static_cast<PngReadState*>(png_get_io_ptr(png));
  if (count > state->size - state->pos) png_error(png, "data ends early");
  std::memcpy(out, state->data + state->pos, count);
  state->pos += count;
}

// Header and transformations. No object with a destructor between setjmp and the return.
int ReadPngHeader(PngReadState* s, const ImageLimits* limits) {
  if (setjmp(s->jump)) return kImageDamaged;
  s->armed = true;
  png_structp png = s->png;
  png_infop info = s->info;

  png_set_read_fn(png, s, ReadBytes);
  png_set_sig_bytes(png, kSignatureSize);
  png_set_user_limits(png, limits->maxSize, limits->maxSize);
  png_set_chunk_malloc_max(png, kChunkMallocMax);
  // Only the pixels matter: ancillary chunks are skipped unread, tRNS too (its transparency is not
  // kept, so expanding it would only be undone).
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  static const png_byte kIgnored[] = {'t', 'R', 'N', 'S', 0};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 1);

  png_read_info(png, info);
  int bitDepth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &s->width, &s->height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
  const png_uint_32 maxSize = static_cast<png_uint_32>(limits->maxSize);
  if (s->width == 0 || s->height == 0 || s->width > maxSize || s->height > maxSize) return kImageDamaged;

  const uint64_t channels = png_get_channels(png, info);
  const uint64_t packedBytes = uint64_t{s->width} * s->height * channels * static_cast<uint64_t>(bitDepth) / 8;
  if (packedBytes > (s->size - s->pos) * kMaxInflateRatio + kInflateSlack) return kImageDamaged;

  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (bitDepth > 8) png_set_strip_16(png);
  if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  s->alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  s->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // The rows libpng will hand out must be exactly what the copy below expects.
  const png_uint_32 outChannels = s->alpha ? 4 : 3;
  if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != outChannels ||
      png_get_rowbytes(png, info) != size_t{s->width} * outChannels)
    return kImageDamaged;
  return kImageOk;
}

// The pixel rows. Without alpha libpng writes straight into the picture; with alpha each row passes
// through the scratch buffer and is split. No object with a destructor between setjmp and the return.
int ReadPngRows(PngReadState* s) {
  if (setjmp(s->jump)) return kImageDamaged;
  png_structp png = s->png;
  const size_t width = s->width;
  const ptrdiff_t pitch = s->target.pitch;
  const size_t padding = static_cast<size_t>(pitch) - width * 3;

  if (!s->alpha) {
    for (png_uint_32 y = 0; y < s->height; ++y) {
      uint8_t* row = s->target.bgr + y * pitch;
      if (padding) std::memset(row + width * 3, 0, padding);
      if (s->passes > 1) std::memset(row, 0, width * 3);
    }
    for (int pass = 0; pass < s->passes; ++pass)
      for (png_uint_32 y = 0; y < s->height; ++y) png_read_row(png, s->target.bgr + y * pitch, nullptr);
    std::memset(s->target.alpha, 255, width * s->height);
    return kImageOk;
  }

  const bool interlaced = s->passes > 1;
  for (int pass = 0; pass < s->passes; ++pass) {
    for (png_uint_32 y = 0; y < s->height; ++y) {
      uint8_t* row = s->scratch + (interlaced ? y * width * 4 : 0);
      png_read_row(png, row, nullptr);
      if (!interlaced) SplitBgraRow(row, s->target.bgr + y * pitch, s->target.alpha + y * width, s->width);
    }
  }
  for (png_uint_32 y = 0; y < s->height; ++y) {
    uint8_t* bgr = s->target.bgr + y * pitch;
    if (interlaced) SplitBgraRow(s->scratch + y * width * 4, bgr, s->target.alpha + y * width, s->width);
    if (padding) std::memset(bgr + width * 3, 0, padding);
  }
  return kImageOk;
}

}  // namespace

int DecodePng(const uint8_t* data, size_t size, ImageSink& sink, const ImageLimits& limits) {
  if (data == nullptr || size < kSignatureSize || png_sig_cmp(data, 0, kSignatureSize) != 0) return kImageNotPng;

  PngReadState state;
  state.data = data;
  state.size = size;
  state.pos = kSignatureSize;
  state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnPngError, OnPngWarning);
  if (state.png == nullptr) return kImagePngStruct;
  state.info = png_create_info_struct(state.png);
  if (state.info == nullptr) {
    png_destroy_read_struct(&state.png, nullptr, nullptr);
    return kImagePngInfo;
  }

  std::vector<uint8_t> scratch;
  int result = ReadPngHeader(&state, &limits);
  if (result == kImageOk) {
    const int width = static_cast<int>(state.width);
    const int height = static_cast<int>(state.height);
    // Every PNG brings its alpha plane: its own channel, or 255 throughout.
    if (!sink.Allocate(width, height, true, state.target)) {
      result = kImageNotFound;
    } else if (state.alpha) {
      try {
        scratch.resize(size_t{state.width} * 4 * (state.passes > 1 ? state.height : 1));
        state.scratch = scratch.data();
      } catch (const std::bad_alloc&) {
        result = kImageNotFound;
      }
    }
  }
  if (result == kImageOk) result = ReadPngRows(&state);
  png_destroy_read_struct(&state.png, &state.info, nullptr);
  return result;
}
