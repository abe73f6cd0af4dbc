// Internal helpers of the drawing operations: locked views of surface pixels and per-channel mixing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "graphics/Clip.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelFormat.h"

namespace pixel {

// Pixels of a locked surface.
struct View {
  uint8_t* base = nullptr;
  int pitch = 0;
  int width = 0;
  int height = 0;
  uint8_t* Row(int y) const { return base + ptrdiff_t(y) * pitch; }
};

// Locks a surface for the lifetime of the object; Unlock is called even when Lock gave null.
class LockedSurface {
 public:
  explicit LockedSurface(CDirectDrawSurface* surface) : m_surface(surface) {
    if (!surface) return;
    m_view.base = surface->Lock();
    m_view.pitch = surface->GetPitch();
    m_view.width = surface->GetWidth();
    m_view.height = surface->GetHeight();
  }
  ~LockedSurface() {
    if (m_surface) m_surface->Unlock();
  }
  LockedSurface(const LockedSurface&) = delete;
  LockedSurface& operator=(const LockedSurface&) = delete;

  bool Ok() const { return m_view.base != nullptr; }
  const View& view() const { return m_view; }

 private:
  CDirectDrawSurface* m_surface;
  View m_view;
};

// True when a blit between the two may read and write pixels: both have memory in the same format.
inline bool BlitPair(const CDirectDrawSurface* dst, const CDirectDrawSurface* src) {
  return src && dst->HasPixelMemory() && src->HasPixelMemory() && src->GetPixelFormat() == dst->GetPixelFormat();
}

// True when the source's alpha plane covers the whole source surface.
inline bool AlphaCovers(const CDirectDrawSurface* src) {
  const CAlphaPlane& a = src->GetAlphaPlane();
  return a.HasStorage() && a.Width() >= src->GetWidth() && a.Height() >= src->GetHeight();
}

// ---- The preamble every drawing operation shares, set up once; the operation supplies only the row ----
//
// Each helper checks, in this order, that the surfaces have memory in one format (else 3, or 1 for an
// operation on one surface; more conditions by the rules), that the format is one the operation draws
// (else 1, after `unknownFormat` is told),
// locks the surfaces, clips, and then hands every row to the operation's row body with the traits of the
// format: row(fmt, row description). They return 0, or 1 when a lock gave no pixels or nothing is left
// after clipping.

struct DrawRules {
  bool sourceAlpha = false;           // the source's alpha plane must cover the source (else 3)
  bool dibRefused = false;            // DIB mode is a format the operation cannot draw
  bool dirty = false;                 // the drawn rectangle is added to the destination's dirty rectangle
  void (*unknownFormat)() = nullptr;  // told (to log) when the format cannot be drawn
};

// 0 when `dst` (and `src`, when given) may be drawn by the rules, else the operation's result.
inline int CheckDraw(const CDirectDrawSurface* dst, const CDirectDrawSurface* src, bool twoSurfaces,
                     const DrawRules& rules) {
  if (twoSurfaces ? !BlitPair(dst, src) || (rules.sourceAlpha && !AlphaCovers(src)) : !dst->HasPixelMemory()) {
    return 3;
  }
  const int code = dst->GetPixelFormat();
  if (!IsKnownFormat(code) || (rules.dibRefused && code == kFormatDib)) {
    if (rules.unknownFormat) rules.unknownFormat();
    return 1;
  }
  return 0;
}

// One row of a blit: n pixels of the destination and of the source, and the source position of its
// first pixel (where the source's alpha plane is read).
struct BlitRow {
  uint8_t* dst;
  const uint8_t* src;
  int n;
  int sx, sy;
};

// A blit of (w, h) from (sx, sy) of `src` to (dx, dy) of `dst`, clipped to both. `bottomUp` walks the
// rows from the last one up (a copy onto the same surface further down reads each row before it is
// overwritten). `drawn`, when given, receives the clipped rectangle.
template <class RowFn>
int BlitRows(CDirectDrawSurface* dst, int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy,
             const DrawRules& rules, RowFn&& row, bool bottomUp = false, Clip2* drawn = nullptr) {
  if (const int refused = CheckDraw(dst, src, true, rules)) return refused;
  LockedSurface d(dst), s(src);
  const View& dv = d.view();
  const View& sv = s.view();
  Clip2 c;
  if (!d.Ok() || !s.Ok() || !ClipBlit(dx, dy, w, h, dv.width, dv.height, sx, sy, sv.width, sv.height, &c)) return 1;
  if (drawn) *drawn = c;
  if (rules.dirty) dst->AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return WithFormat(dst->GetPixelFormat(), 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int k = 0; k < c.h; ++k) {
      const int j = bottomUp ? c.h - 1 - k : k;
      row(fmt, BlitRow{dv.Row(c.dy + j) + c.dx * F::kBytes, sv.Row(c.sy + j) + c.sx * F::kBytes, c.w, c.sx, c.sy + j});
    }
    return 0;
  });
}

// One row of a mix of two pictures into a third: n pixels of each, and the row's destination position.
struct MixRow {
  uint8_t* dst;
  const uint8_t* first;
  const uint8_t* second;
  int n;
  int x, y;
};

// The mix of `first`, read at the destination position, and `second`, read at (sx, sy), written at (dx, dy)
// of `dst` over (w, h): clipped to the destination, the first picture and the second. `drawn`, when given,
// receives the clipped rectangle.
template <class RowFn>
int MixRows(CDirectDrawSurface* dst, CDirectDrawSurface* first, int dx, int dy, int w, int h,
            CDirectDrawSurface* second, int sx, int sy, const DrawRules& rules, RowFn&& row, Clip2* drawn = nullptr) {
  if (!BlitPair(dst, first)) return 3;
  if (const int refused = CheckDraw(dst, second, true, rules)) return refused;
  LockedSurface d(dst), a(first), b(second);
  const View& dv = d.view();
  const View& av = a.view();
  const View& bv = b.view();
  if (!d.Ok() || !a.Ok() || !b.Ok()) return 1;
  const int width = std::min(dv.width, av.width), height = std::min(dv.height, av.height);
  Clip2 c;
  if (!ClipBlit(dx, dy, w, h, width, height, sx, sy, bv.width, bv.height, &c)) return 1;
  if (drawn) *drawn = c;
  if (rules.dirty) dst->AddDirtyRect(c.dx, c.dy, c.dx + c.w, c.dy + c.h);
  return WithFormat(dst->GetPixelFormat(), 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int j = 0; j < c.h; ++j) {
      row(fmt, MixRow{dv.Row(c.dy + j) + c.dx * F::kBytes, av.Row(c.dy + j) + c.dx * F::kBytes,
                      bv.Row(c.sy + j) + c.sx * F::kBytes, c.w, c.dx, c.dy + j});
    }
    return 0;
  });
}

// One row of an operation on one surface: n pixels from (x, y).
struct SurfaceRow {
  uint8_t* dst;
  int n;
  int x, y;
};

// The rectangle (x, y, w, h) of one surface, clipped to it (1 when nothing is inside).
template <class RowFn>
int SurfaceRows(CDirectDrawSurface* dst, int x, int y, int w, int h, const DrawRules& rules, RowFn&& row) {
  if (const int refused = CheckDraw(dst, nullptr, false, rules)) return refused == 3 ? 1 : refused;
  LockedSurface lock(dst);
  const View& v = lock.view();
  Clip1 c;
  if (!lock.Ok() || !ClipToSurface(x, y, w, h, v.width, v.height, &c)) return 1;
  if (rules.dirty) dst->AddDirtyRect(c.x, c.y, c.x + c.w, c.y + c.h);
  return WithFormat(dst->GetPixelFormat(), 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int j = 0; j < c.h; ++j) row(fmt, SurfaceRow{v.Row(c.y + j) + c.x * F::kBytes, c.w, c.x, c.y + j});
    return 0;
  });
}

// Every row of one surface, however large (none for an empty one).
template <class RowFn>
int SurfaceRows(CDirectDrawSurface* dst, const DrawRules& rules, RowFn&& row) {
  if (const int refused = CheckDraw(dst, nullptr, false, rules)) return refused == 3 ? 1 : refused;
  LockedSurface lock(dst);
  const View& v = lock.view();
  if (!lock.Ok()) return 1;
  if (rules.dirty) dst->AddDirtyRect(0, 0, v.width, v.height);
  return WithFormat(dst->GetPixelFormat(), 1, [&](auto fmt) {
    for (int y = 0; y < v.height; ++y) row(fmt, SurfaceRow{v.Row(y), v.width, 0, y});
    return 0;
  });
}

// The two surfaces of a drawing operation that samples its source anywhere (scaled, rotated, stretched),
// checked and locked: fn(fmt, destination view, source view).
template <class Fn>
int WithLockedPair(CDirectDrawSurface* dst, CDirectDrawSurface* src, const DrawRules& rules, Fn&& fn) {
  if (const int refused = CheckDraw(dst, src, true, rules)) return refused;
  LockedSurface d(dst), s(src);
  if (!d.Ok() || !s.Ok()) return 1;
  return WithFormat(dst->GetPixelFormat(), 1, [&](auto fmt) { return fn(fmt, d.view(), s.view()); });
}

// Applies op(a, b, max) to every channel of two pixels and stores the result at out: the bit fields
// of the 16-bit formats (masked to their width), every byte of the byte formats.
template <class F, class Op>
inline void MixChannels(uint8_t* out, const uint8_t* a, const uint8_t* b, Op op) {
  if constexpr (F::kFields) {
    uint32_t pa = F::Load(a), pb = F::Load(b), r = 0;
    for (int c = 0; c < 3; ++c) {
      r |= (uint32_t(op(F::Field(pa, c), F::Field(pb, c), F::kMax[c])) & F::kMax[c]) << F::kShift[c];
    }
    F::Store(out, r);
  } else {
    for (int c = 0; c < F::kBytes; ++c) out[c] = uint8_t(op(uint32_t(a[c]), uint32_t(b[c]), 255u));
  }
}

// floor((fa * wa + fb * wb) / 256) per field of two 16-bit pixels.
template <class F>
inline uint32_t MixFields(uint32_t pa, uint32_t pb, uint32_t wa, uint32_t wb) {
  uint32_t r = 0;
  for (int c = 0; c < 3; ++c) {
    r |= (((F::Field(pa, c) * wa + F::Field(pb, c) * wb) >> 8) & F::kMax[c]) << F::kShift[c];
  }
  return r;
}

// The expanded weight v+: v + 1 for v > 0, 0 for 0 (255 becomes an exact 256).
constexpr uint32_t Expand(uint32_t v) {
  return v ? v + 1 : 0;
}

constexpr int Clamp255(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

}  // namespace pixel
