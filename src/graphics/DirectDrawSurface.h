// CDirectDrawSurface: a picture in the display's pixel format with an alpha plane of the same size, and
// every software drawing operation on it (blits, blends, fills, scaled, rotated and line drawing).
//
// Format codes 555, 565, 888 and 8888 keep the pixels in plain surface memory in that layout; format
// code 0 (DIB mode) keeps them in the CDIB part as 24 bits. Alpha always lives in the alpha plane;
// the fourth byte of an 8888 pixel is not alpha (colours write 0 there, blends treat it as a channel).
//
// Return codes of the drawing operations: 0 done; 1 nothing drawn (empty clip, no pixel memory from
// Lock, a format the operation cannot draw); 2 or 3 a surface has no pixel memory (3 for blits, also
// when source and destination differ in format); 4 source and destination are the same surface
// where that is refused. Positions and sizes are pixels; rectangles are clipped before any access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/Clip.h"
#include "graphics/DIB.h"
#include "graphics/DirectDrawTypes.h"
#include "graphics/SurfaceMemory.h"

class CSurfaceRegistry;

// What the surface memory said of itself after creation (the height without the two spare rows).
struct SurfaceDesc {
  int width = 0;
  int height = 0;
  int pitch = 0;
  int bitsPerPixel = 0;
  uint8_t* memory = nullptr;
};

class CDirectDrawSurface : public CDIB {
 public:
  CDirectDrawSurface();
  ~CDirectDrawSurface() override;

  // WM_PAINT on the back buffer (format code other than 0): marks it all dirty and asks the registry's
  // owner to present. Returns 0.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // Frees pixels and alpha, empties the file name and leaves the registry.
  void Release() override;

  // ---- Life cycle ----

  // A blank surface of width x height in `formatCode` (0: DIB mode): pixels zero, alpha 0, has-alpha 1
  // (0 in DIB mode). 0; 1 if it already has pixel memory; otherwise a DDERR_ code.
  int Create(int width, int height, uint32_t placement, int formatCode);
  // The same in the registry's format code, then registered with its dirty rectangle cleared. 0 or 1.
  int Create(int width, int height, uint32_t placement = DDSCAPS_SYSTEMMEMORY);
  // An image file (from `archive`, or disk when null) converted to `formatCode`; alpha is the image's
  // own or all 255. 1 if it already has pixel memory; in DIB mode the CDIB::Read result; otherwise 0,
  // also when the file could not be read (the surface then stays empty).
  int Load(const char* fileName, uint32_t placement, int formatCode, CArchive* archive);
  // The same with placement DDSCAPS_SYSTEMMEMORY and the registry's format code, then registered.
  int Load(const char* fileName, CArchive* archive = nullptr);
  // Wraps memory owned elsewhere (movie frames): its size becomes the CDIB width and height and its
  // pitch the CDIB pitch; the format code is the registry's. The surface description stays empty, so
  // GetWidth and GetHeight report 0. 0, or 1 when `memory` is null or the surface already has memory.
  int Attach(CSurfaceMemory* memory);
  // 0 when the memory is fine, 1 without memory, else the memory's error (logged for the known ones).
  int Restore();

  // ---- Pixel access ----

  // Address of pixel row 0 (rows GetPitch bytes apart), or null. Every Lock is matched by an Unlock.
  uint8_t* Lock();
  void Unlock();
  // True when there are pixels laid out as the format code says (memory whose pixel size differs from
  // the format's, as after SetPixelFormat or Attach of other memory, counts as none).
  bool HasPixelMemory() const;
  // Width, height and pitch of the surface memory; of the CDIB part in DIB mode.
  int GetWidth() const;
  int GetHeight() const;
  int GetPitch() const;
  int GetPixelFormat() const { return m_formatCode; }
  void SetPixelFormat(int formatCode) { m_formatCode = formatCode; }
  uint32_t GetPlacement() const { return m_placement; }
  const SurfaceDesc& GetSurfaceDesc() const { return m_desc; }
  CSurfaceMemory* GetSurfaceMemory() const { return m_surface; }

  // The picture as 32-bit 0x00RRGGBB words into `dst` (rows `dstPitch` bytes apart, the same
  // coordinates as the surface), widening 16-bit fields by repeating their top bits. Only `area` when
  // given (clipped to the surface; the presenter passes the dirty rectangle). 0, or 1 without pixels,
  // for an unknown format or an area outside the surface.
  int CopyToXrgb(uint8_t* dst, int dstPitch, const pixel::SurfaceRect* area = nullptr);

  // ---- Bookkeeping ----

  // Grows the dirty rectangle to the union (an empty one is replaced; (0,0,0,0) adds nothing).
  void AddDirtyRect(int left, int top, int right, int bottom);
  bool HasDirtyRect() const { return !m_dirty.IsEmpty(); }
  pixel::SurfaceRect GetDirtyRect() const { return m_dirty; }
  void ClearDirtyRect() { m_dirty = {}; }
  // The name the surface was loaded from (in DIB mode the CDIB's file name).
  const char* GetFileName() const;
  void SetBackBuffer(int flag) { m_backBuffer = flag; }
  int IsBackBuffer() const { return m_backBuffer; }
  void SetPrimary(int flag) { m_primary = flag; }
  int IsPrimary() const { return m_primary; }
  CSurfaceRegistry* GetRegistry() const { return m_registry; }

  // ---- Blit and blend family ----
  // Colours are red, green, blue 0..255; levels, opacities and intensities 0..255 (clamped).
  // "Dirty" below: the operation adds what it drew to this surface's dirty rectangle.

  // The packed colour over the rectangle. Dirty.
  int FillRect(int x, int y, int w, int h, int red, int green, int blue);
  int Fill(int red, int green, int blue);
  // Mode 0 copy, 1 copy except the colour key (pure green), 2 InnerAlphaBlt. Dirty.
  int BitBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int mode);
  // Source over destination by the source alpha.
  int InnerAlphaBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy);
  // Source over destination by source alpha x opacity; refuses src == this (4).
  int BitBltAlpha(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int opacity);
  // Writes the mix of `first` (read at dx, dy) and `second` (read at sx, sy) at `level`; returns the
  // drawn rectangle (empty at level 0 or when nothing is visible). Dirty.
  pixel::SurfaceRect CrossFadeBlt(CDirectDrawSurface* first, int dx, int dy, int w, int h, CDirectDrawSurface* second,
                                  int sx, int sy, int level);
  // Every pixel the mix of `first` and `second` (same size as this) by `mask` (one byte per pixel,
  // rows of the width; at least width x height bytes). Dirty (whole surface).
  int MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const uint8_t* mask);
  // The same with a plane as the mask; 1 unless it has this surface's size.
  int MaskBlend(CDirectDrawSurface* first, CDirectDrawSurface* second, const CAlphaPlane& mask);
  // Random grey, one value per pair of horizontal pixels, from the generator below.
  int Noise(int x, int y, int w, int h);
  // Colour key skipped, pure magenta replaced by the colour, everything else copied. Dirty.
  int RecolorBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int red, int green, int blue);
  // Nearest-neighbour scaled copy of (sx, sy, sw, sh) onto (dx, dy, dw, dh). 1 for a size below 1;
  // 2 when nothing is visible.
  int StretchBlt(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int sx, int sy, int sw, int sh);
  // The whole surface mixed toward the colour by `level`.
  int ColorFade(int level, int red, int green, int blue);
  // Screen blend (d + s * (max - d) / (max + 1)), colour key skipped.
  int ScreenBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy);
  // Multiply blend by source alpha x opacity; pixels of alpha 0 skipped. 2 in DIB mode.
  int MultiplyBlt(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, int opacity);
  // Every colour inverted.
  int Negate();
  // Converting copy of a DIB of the same size (1 otherwise). Dirty (whole surface).
  int CopyFromDIB(CDIB& dib);

  // ---- Scaled, rotated and line drawing ---- (none of these adds to the dirty rectangle)

  // Lightens along the clipped line, both ends included, where this surface's alpha is 0 (DIB mode: not
  // 255; a plane without storage masks nothing). 0 also when the line misses the surface.
  int DrawLine(int x0, int y0, int x1, int y1, int intensity);
  // As DrawLine with the given mask plane (pixels outside the plane count as unmasked).
  int DrawLineMasked(int x0, int y0, int x1, int y1, int intensity, const CAlphaPlane& mask);
  // The whole source scaled (nearest) onto the rectangle and added with saturation.
  int StretchAdd(int dx, int dy, int dw, int dh, CDirectDrawSurface* src);
  // As StretchAdd, skipping destination pixels whose mask byte is 255.
  int StretchAddMasked(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, const CAlphaPlane& mask);
  // The whole source scaled by scale/1024 (bilinear), blended by its sampled alpha, which is also added
  // to this surface's alpha. 1 when the scaled width is 0, 2 when the height is 0.
  int ScaleAlphaBlt(int dx, int dy, CDirectDrawSurface* src, int scale);
  // Part (sx, sy, sw, sh) of the source scaled by scale/1024, by sampled alpha x opacity (1..255, else
  // nothing happens and 0 is returned); `screen` 1 screens the weighted colour on instead. Nothing in
  // DIB mode (0).
  int ScaleAlphaBltOpacity(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int sw, int sh, int scale,
                           int opacity, int screen);
  // Source rectangle (0, 0, sw, sh) scaled onto (dx, dy, dw, dh), bilinear, colour only. 3 when the clip
  // is empty; nothing in DIB mode (0). The two unnamed arguments are not read.
  int ScaleCopyBilinear(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int, int, int sw, int sh);
  // (sx, sy, w, h) of the source turned by angle (1024 steps a turn) and zoomed by zoom/1024 about its
  // centre, drawn centred there at (dx + w/2, dy + h/2); colour key skipped. 1 when zoom < 4; 2 when
  // the covered square is outside.
  int RotateBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle, double zoom);
  // As RotateBlt about the pivot (pivotX, pivotY) inside the rectangle (-1024: its centre), blended by
  // the source alpha. 2 in DIB mode.
  int RotateAlphaBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle, double zoom,
                     int pivotX, int pivotY);
  // As RotateBlt, skipping destination pixels whose mask byte is 255.
  int RotateMaskedBlt(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle, double zoom,
                      const CAlphaPlane& mask);

  // The noise generator's state (1 at program start, shared by every surface), for replays and tests.
  static uint32_t NoiseState();
  static void SetNoiseState(uint32_t state);

 private:
  friend class CSurfaceRegistry;

  int CreateMemory(int width, int height, uint32_t placement, int formatCode);
  // InnerAlphaBlt, adding what it drew to the dirty rectangle when `dirty` (BitBlt mode 2).
  int AlphaBlit(int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy, bool dirty);
  int DrawLineWith(int x0, int y0, int x1, int y1, int intensity, const CAlphaPlane& mask);
  int StretchAddWith(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, const CAlphaPlane* mask);
  int RotateWith(int kind, int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int w, int h, int angle,
                 double zoom, int pivotX, int pivotY, const CAlphaPlane* mask);

  std::unique_ptr<CSurfaceMemory> m_owned;  // memory made by Create or Load
  CSurfaceMemory* m_surface = nullptr;      // the memory in use: m_owned, or attached memory
  std::string m_surfaceFileName;
  uint32_t m_placement = DDSCAPS_SYSTEMMEMORY;
  uint8_t* m_cachedPixels = nullptr;
  SurfaceDesc m_desc;
  int m_backBuffer = 0;
  int m_primary = 0;
  int m_formatCode = 0;
  pixel::SurfaceRect m_dirty;
  CSurfaceRegistry* m_registry = nullptr;
};
