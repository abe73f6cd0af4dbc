// Single-surface operations: fills, noise, colour fade, negation and the copy from a DIB.
#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceAccess.h"
#include "platform/Sjis.h"

using namespace pixel;

namespace {
// The generator behind Noise: one state for the whole program, 1 at start.
uint32_t g_noiseState = 1;
}  // namespace

uint32_t CDirectDrawSurface::NoiseState() {
  return g_noiseState;
}

void CDirectDrawSurface::SetNoiseState(uint32_t state) {
  g_noiseState = state;
}

int CDirectDrawSurface::FillRect(int x, int y, int w, int h, int red, int green, int blue) {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode)) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  Clip1 c;
  if (!lock.Ok() || !ClipToSurface(x, y, w, h, v.width, v.height, &c)) return 1;
  AddDirtyRect(c.x, c.y, c.x + c.w, c.y + c.h);
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    const uint32_t packed = F::Pack(red, green, blue);
    uint8_t first[4];
    F::Store(first, packed);
    for (int j = 0; j < c.h; ++j) {
      uint8_t* d = v.Row(c.y + j) + c.x * F::kBytes;
      if constexpr (F::kBytes == 4) {
        std::fill_n(reinterpret_cast<uint32_t*>(d), c.w, packed);
      } else {
        for (int i = 0; i < c.w; ++i) std::memcpy(d + i * F::kBytes, first, F::kBytes);
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::Fill(int red, int green, int blue) {
  return FillRect(0, 0, GetWidth(), GetHeight(), red, green, blue);
}

int CDirectDrawSurface::Noise(int x, int y, int w, int h) {
  if (m_formatCode == kFormatDib) return 1;
  if (!IsKnownFormat(m_formatCode)) {
    DebugLog().Printf("%s %d", sjis(u8"CDirectDrawSurface::Noiseで謎のピクセルフォーマットが…").c_str(), m_formatCode);
    return 1;
  }
  if (!HasPixelMemory()) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  Clip1 c;
  if (!lock.Ok() || !ClipToSurface(x, y, w, h, v.width, v.height, &c)) return 1;
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    uint32_t state = g_noiseState;
    for (int j = 0; j < c.h; ++j) {
      uint8_t* d = v.Row(c.y + j) + c.x * F::kBytes;
      // Pairs of pixels share a value; an odd last column is left as it is.
      for (int i = 0; i + 2 <= c.w; i += 2) {
        state = state * 1103515245u + 12345u;
        uint32_t grey = (state >> 16) & 0xFF;
        uint32_t packed = F::Pack(int(grey), int(grey), int(grey));
        F::Store(d + i * F::kBytes, packed);
        F::Store(d + (i + 1) * F::kBytes, packed);
      }
    }
    g_noiseState = state;
    return 0;
  });
}

int CDirectDrawSurface::ColorFade(int level, int red, int green, int blue) {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode)) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  if (!lock.Ok() || v.width <= 0 || v.height <= 0) return 1;
  const uint32_t f = uint32_t(Clamp255(level));
  const BlendTables& t = Tables();
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int y = 0; y < v.height; ++y) {
      uint8_t* d = v.Row(y);
      if constexpr (F::kFields) {
        const uint32_t colour = F::Pack(red, green, blue);
        for (int x = 0; x < v.width; ++x) {
          uint8_t* p = d + x * 2;
          F::Store(p, MixFields<F>(colour, F::Load(p), f, 256 - f));
        }
      } else {
        // The colour's bytes in memory order; an 8888 pixel's fourth byte is mixed toward the level itself.
        const uint8_t colour[4] = {uint8_t(blue & 255), uint8_t(green & 255), uint8_t(red & 255), uint8_t(f)};
        for (int x = 0; x < v.width; ++x) {
          uint8_t* p = d + x * F::kBytes;
          for (int k = 0; k < F::kBytes; ++k) p[k] = TableBlend(t, colour[k], p[k], f);
        }
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::Negate() {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode)) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  if (!lock.Ok()) return 1;
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int y = 0; y < v.height; ++y) {
      uint8_t* d = v.Row(y);
      if constexpr (F::kCode == kFormat555) {
        for (int x = 0; x < v.width; ++x) F::Store(d + x * 2, ~F::Load(d + x * 2) & 0x7FFF);
      } else if constexpr (F::kCode == kFormat8888) {
        for (int x = 0; x < v.width; ++x) F::Store(d + x * 4, ~F::Load(d + x * 4) & 0xFFFFFF);
      } else {
        for (int k = 0; k < v.width * F::kBytes; ++k) d[k] = uint8_t(~d[k]);
      }
    }
    return 0;
  });
}

int CDirectDrawSurface::CopyFromDIB(CDIB& dib) {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode) || !dib.IsCreated()) return 1;
  if (dib.GetWidth() != GetWidth() || dib.GetHeight() != GetHeight()) return 1;
  LockedSurface lock(this);
  const View& v = lock.view();
  if (!lock.Ok()) return 1;
  AddDirtyRect(0, 0, v.width, v.height);
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    for (int y = 0; y < v.height; ++y) {
      const uint8_t* s = dib.DibRow(y);
      uint8_t* d = v.Row(y);
      if constexpr (F::kBytes == 3) {
        std::memcpy(d, s, size_t(v.width) * 3);
      } else {
        for (int x = 0; x < v.width; ++x) F::Store(d + x * F::kBytes, F::FromBgr(s + x * 3));
      }
    }
    return 0;
  });
}
