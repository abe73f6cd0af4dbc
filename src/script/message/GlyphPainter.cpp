// Glyph painting, one pass per glyph over its box grown by the outline.
#include "script/message/GlyphPainter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelFormat.h"

namespace {

// Paints outlined glyphs into surfaces of several pixel formats. PaintGlyph locks the surface,
// BuildBox turns the glyph into a box with separate glyph and outline coverage, and PaintBox
// writes the clipped box as pixels and alpha. The work buffers are thread_local, so they keep
// their storage from glyph to glyph without being shared between threads. ClearToTransparentBlack
// resets a surface before outlines are added to its alpha, and TurnClockwise yields a glyph that
// is painted like any other.
struct Box {
  int width;  // the glyph grown by one pixel of outline on each side
  int height;
  std::vector<uint8_t> coverage;  // the glyph's coverage in the box
  std::vector<uint8_t> outline;   // the outline coverage in the box
};

// Outline coverage from a separable 3 x 3 sum of the halved coverage.
void BuildBox(const platform::Glyph& g, Box& box) {
  box.width = g.width + 2;
  box.height = g.height + 2;
  // The padded copy has two empty pixels on each side, so the sums for the outermost box pixels
  // read zeros instead of running off the buffer.
  int pw = g.width + 4, ph = g.height + 4;
  thread_local std::vector<uint16_t> half, across;
  half.assign(size_t(pw) * size_t(ph), 0);
  for (int j = 0; j < g.height; ++j)
    for (int i = 0; i < g.width; ++i) half[size_t(j + 2) * size_t(pw) + size_t(i + 2)] = g.At(i, j) / 2;
  across.assign(size_t(box.width) * size_t(ph), 0);
  for (int j = 0; j < ph; ++j) {
    const uint16_t* row = &half[size_t(j) * size_t(pw)];
    uint16_t* out = &across[size_t(j) * size_t(box.width)];
    for (int i = 0; i < box.width; ++i) out[i] = uint16_t(row[i] + row[i + 1] + row[i + 2]);
  }
  box.coverage.assign(size_t(box.width) * size_t(box.height), 0);
  box.outline.assign(size_t(box.width) * size_t(box.height), 0);
  for (int j = 0; j < box.height; ++j) {
    const uint16_t* a = &across[size_t(j) * size_t(box.width)];
    const uint16_t* b = a + box.width;
    const uint16_t* c = b + box.width;
    uint8_t* out = &box.outline[size_t(j) * size_t(box.width)];
    // Nine halves of at most 127 can reach 1143, hence the cap. A lone pixel of 255 gives 127 to
    // itself and its eight neighbours; two in reach give 254, three saturate.
    for (int i = 0; i < box.width; ++i) out[i] = uint8_t(std::min(255, a[i] + b[i] + c[i]));
  }
  for (int j = 0; j < g.height; ++j)
    std::copy_n(&g.coverage[size_t(j) * size_t(g.width)], g.width,
                &box.coverage[size_t(j + 1) * size_t(box.width) + 1]);
}

uint8_t Mix(uint8_t under, uint8_t over, uint32_t coverage) {
  return uint8_t((uint32_t(under) * (255 - coverage) + uint32_t(over) * coverage) / 255);
}

template <class F>
void PaintBox(uint8_t* base, int pitch, CAlphaPlane& alpha, int surfaceWidth, int surfaceHeight, int left, int top,
              const Box& box, TextColour colour, TextColour outline) {
  const uint32_t outlinePixel = F::Pack(outline.red, outline.green, outline.blue);
  const uint32_t colourPixel = F::Pack(colour.red, colour.green, colour.blue);
  // Clips in box coordinates: a box 10 wide at left -3 on a surface 5 wide is painted for i from 3
  // to 7.
  int i0 = std::max(0, -left), j0 = std::max(0, -top);
  int i1 = std::min(box.width, surfaceWidth - left), j1 = std::min(box.height, surfaceHeight - top);
  for (int j = j0; j < j1; ++j) {
    uint8_t* row = base + ptrdiff_t(top + j) * pitch;
    uint8_t* alphaRow = alpha.Row(top + j);
    const uint8_t* o = &box.outline[size_t(j) * size_t(box.width)];
    const uint8_t* c = &box.coverage[size_t(j) * size_t(box.width)];
    for (int i = i0; i < i1; ++i) {
      // A glyph coverage of 1 halves to 0, so such a pixel without stronger neighbours is skipped
      // too.
      if (!o[i]) continue;
      uint8_t* p = row + ptrdiff_t(left + i) * F::kBytes;
      uint32_t pixel = outlinePixel;
      if (c[i] == 255) {
        pixel = colourPixel;
      } else if (c[i]) {
        // The glyph's edge is mixed with the outline colour, not with what the surface holds:
        // pixels are overwritten, and the softness towards the background lies in the alpha alone.
        uint8_t bgr[3] = {outline.blue, outline.green, outline.red};
        const uint8_t mixed[3] = {Mix(bgr[0], colour.blue, c[i]), Mix(bgr[1], colour.green, c[i]),
                                  Mix(bgr[2], colour.red, c[i])};
        pixel = F::FromBgr(mixed);
      }
      F::Store(p, pixel);
      if (alphaRow) {
        uint8_t& a = alphaRow[left + i];
        // Added rather than stored, so a glyph's faint rim does not lower the alpha of a neighbour
        // it overlaps.
        a = uint8_t(std::min(255, a + o[i]));
      }
    }
  }
}

}  // namespace

bool PaintGlyph(CDirectDrawSurface& surface, int x, int y, const platform::Glyph& glyph, TextColour colour,
                TextColour outline) {
  if (glyph.width <= 0 || glyph.height <= 0 || !surface.HasPixelMemory()) return false;
  uint8_t* base = surface.Lock();
  if (!base) {
    surface.Unlock();
    return false;
  }
  thread_local Box box;
  BuildBox(glyph, box);
  // One pixel up and left of the glyph, to make room for the outline.
  int left = x + glyph.left - 1, top = y + glyph.top - 1;
  bool drawn = pixel::WithFormat(surface.GetPixelFormat(), 0, [&](auto format) {
                 using F = decltype(format);
                 PaintBox<F>(base, surface.GetPitch(), surface.GetAlphaPlane(), surface.GetWidth(), surface.GetHeight(),
                             left, top, box, colour, outline);
                 return 1;
               }) != 0;
  surface.Unlock();
  return drawn;
}

void ClearToTransparentBlack(CDirectDrawSurface& surface) {
  if (uint8_t* base = surface.HasPixelMemory() ? surface.Lock() : nullptr) {
    size_t row = size_t(surface.GetWidth()) * size_t(pixel::BytesPerPixel(surface.GetPixelFormat()));
    for (int y = 0; y < surface.GetHeight(); ++y) std::memset(base + ptrdiff_t(y) * surface.GetPitch(), 0, row);
    surface.Unlock();
  }
  // Done outside the branch above, so the alpha is reset even when there are no pixels to clear.
  surface.GetAlphaPlane().Fill(0);
}

platform::Glyph TurnClockwise(const platform::Glyph& glyph, int size) {
  platform::Glyph turned;
  turned.width = glyph.height;
  turned.height = glyph.width;
  // The gap below the glyph becomes the gap on its left: with size 24, top 4 and height 18, left
  // is 2. In the same way the bottom row becomes the left column.
  turned.left = size - glyph.top - glyph.height;
  turned.top = glyph.left;
  turned.coverage.resize(glyph.coverage.size());
  for (int j = 0; j < turned.height; ++j)
    for (int i = 0; i < turned.width; ++i)
      turned.coverage[size_t(j) * size_t(turned.width) + size_t(i)] = glyph.At(j, glyph.height - 1 - i);
  return turned;
}
