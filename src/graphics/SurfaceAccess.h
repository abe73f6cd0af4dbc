// Internal helpers of the drawing operations: locked views of surface pixels and per-channel mixing.
#pragma once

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

// The two surfaces of a blit locked, and its rectangle clipped to both. Not Ok when either gave no pixels
// or nothing of the rectangle is left.
class LockedBlit {
 public:
  LockedBlit(CDirectDrawSurface* dst, int dx, int dy, int w, int h, CDirectDrawSurface* src, int sx, int sy)
      : m_dst(dst), m_src(src) {
    const View& dv = m_dst.view();
    const View& sv = m_src.view();
    m_ok =
        m_dst.Ok() && m_src.Ok() && ClipBlit(dx, dy, w, h, dv.width, dv.height, sx, sy, sv.width, sv.height, &m_clip);
  }

  bool Ok() const { return m_ok; }
  const Clip2& clip() const { return m_clip; }
  // Row j of the clipped rectangle on each surface, for pixels of `bytes` bytes.
  uint8_t* DstRow(int j, int bytes) const { return m_dst.view().Row(m_clip.dy + j) + m_clip.dx * bytes; }
  const uint8_t* SrcRow(int j, int bytes) const { return m_src.view().Row(m_clip.sy + j) + m_clip.sx * bytes; }

 private:
  LockedSurface m_dst, m_src;
  Clip2 m_clip{};
  bool m_ok = false;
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
