// Draws glyphs into surfaces the way all of the engine's text is drawn: an outline around the glyph whose
// coverage is added to the surface's alpha, then the glyph colour blended over it by the glyph's coverage.
#pragma once

#include "platform/GlyphRasterizer.h"
#include "script/message/MessageWindowRecord.h"

class CDirectDrawSurface;

// The glyph's em box goes at (x, y). The outline coverage of a pixel is the sum of half of each coverage
// in its 3 x 3 neighbourhood (at most 255). Clipped to the surface; formats 555, 565, 888, 8888 and the
// DIB mode. False when nothing could be drawn (no pixels, an unknown format).
bool PaintGlyph(CDirectDrawSurface& surface, int x, int y, const platform::Glyph& glyph, TextColour colour,
                TextColour outline);

// Every pixel black (all-zero bytes in every format) and every alpha 0.
void ClearToTransparentBlack(CDirectDrawSurface& surface);

// The glyph turned a quarter clockwise inside its em box of `size` pixels: half-width characters in
// vertical text lie along the column.
platform::Glyph TurnClockwise(const platform::Glyph& glyph, int size);
