// Single-surface operations: fills, noise, colour fade, negation and the copy from a DIB.
#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"
#include "platform/Sjis.h"

using namespace pixel;

namespace {
// The generator behind Noise: one state for the whole program, 1 at start.
uint32_t g_noiseState = 1;
}  // namespace

// Saving this value and handing it back to SetNoiseState later makes Noise repeat the same run of
// greys.
uint32_t CDirectDrawSurface::NoiseState() {
  return g_noiseState;
}

void CDirectDrawSurface::SetNoiseState(uint32_t state) {
  g_noiseState = state;
}

int CDirectDrawSurface::FillRect(int x, int y, int w, int h, int red, int green, int blue) {
  DrawRules rules;
  rules.dirty = true;
  return SurfaceRows(this, x, y, w, h, rules, [&](auto fmt, const SurfaceRow& r) {
    using F = decltype(fmt);
    const uint32_t packed = F::Pack(red, green, blue);
    // Four-byte pixels are written as whole words, which needs r.dst to be 4-byte aligned. Other
    // sizes are encoded once into a small buffer and copied from there, as their pixels need not
    // start on a word boundary.
    if constexpr (F::kBytes == 4) {
      std::fill_n(reinterpret_cast<uint32_t*>(r.dst), r.n, packed);
    } else {
      uint8_t first[4];
      F::Store(first, packed);
      for (int i = 0; i < r.n; ++i) std::memcpy(r.dst + i * F::kBytes, first, F::kBytes);
    }
  });
}

int CDirectDrawSurface::Fill(int red, int green, int blue) {
  return FillRect(0, 0, GetWidth(), GetHeight(), red, green, blue);
}

// The DIB format is refused silently, while an unknown one is also logged. Both return before the
// generator is touched, so a refused call does not shift the sequence.
int CDirectDrawSurface::Noise(int x, int y, int w, int h) {
  if (m_formatCode == kFormatDib) return 1;
  if (!IsKnownFormat(m_formatCode)) {
    DebugLog().Printf("%s %d", sjis(u8"CDirectDrawSurface::Noiseで謎のピクセルフォーマットが…").c_str(), m_formatCode);
    return 1;
  }
  // The rows advance a local copy, and the shared state is written back once after the last row.
  // It moves one step for each pair of pixels drawn, so the size of the area affects what later
  // calls draw.
  uint32_t state = g_noiseState;
  const int result = SurfaceRows(this, x, y, w, h, DrawRules{}, [&](auto fmt, const SurfaceRow& r) {
    using F = decltype(fmt);
    // Pairs of pixels share a value; an odd last column is left as it is.
    for (int i = 0; i + 2 <= r.n; i += 2) {
      // The unsigned product wraps modulo 2^32. The grey comes from bits 16 to 23, since the low
      // bits of such a generator repeat quickly. From state 1 the next state is 1103527590, which
      // gives grey 198.
      state = state * 1103515245u + 12345u;
      uint32_t grey = (state >> 16) & 0xFF;
      uint32_t packed = F::Pack(int(grey), int(grey), int(grey));
      F::Store(r.dst + i * F::kBytes, packed);
      F::Store(r.dst + (i + 1) * F::kBytes, packed);
    }
  });
  g_noiseState = state;
  return result;
}

int CDirectDrawSurface::ColorFade(int level, int red, int green, int blue) {
  if (GetWidth() <= 0 || GetHeight() <= 0) return 1;
  const uint32_t f = uint32_t(Clamp255(level));
  return SurfaceRows(this, DrawRules{}, [&](auto fmt, const SurfaceRow& r) {
    using F = decltype(fmt);
    if constexpr (F::kFields) {
      const uint32_t colour = F::Pack(red, green, blue);
      for (int x = 0; x < r.n; ++x) {
        uint8_t* p = r.dst + x * 2;
        // The weights sum to 256, so level 0 leaves the fields unchanged, but level 255 still
        // keeps 1/256 of the old pixel: a 5-bit field going from 0 toward 31 stops at 30.
        F::Store(p, MixFields<F>(colour, F::Load(p), f, 256 - f));
      }
    } else {
      // The colour's bytes in memory order; an 8888 pixel's fourth byte is mixed toward the level itself.
      const uint8_t colour[4] = {uint8_t(blue & 255), uint8_t(green & 255), uint8_t(red & 255), uint8_t(f)};
      kernels::ColorFadeBytes(r.dst, r.n * F::kBytes, colour, F::kBytes, f, UseSse2());
    }
  });
}

// The bits to keep differ by format. 555 clears the top bit that inversion would set, and 8888
// clears the whole fourth byte, so negating twice brings back its colours but not that byte. The
// remaining formats invert all their bytes.
int CDirectDrawSurface::Negate() {
  return SurfaceRows(this, DrawRules{}, [](auto fmt, const SurfaceRow& r) {
    using F = decltype(fmt);
    if constexpr (F::kCode == kFormat555) {
      for (int x = 0; x < r.n; ++x) F::Store(r.dst + x * 2, ~F::Load(r.dst + x * 2) & 0x7FFF);
    } else if constexpr (F::kCode == kFormat8888) {
      for (int x = 0; x < r.n; ++x) F::Store(r.dst + x * 4, ~F::Load(r.dst + x * 4) & 0xFFFFFF);
    } else {
      for (int k = 0; k < r.n * F::kBytes; ++k) r.dst[k] = uint8_t(~r.dst[k]);
    }
  });
}

// Nothing is scaled or clipped: the DIB must be created and match the surface's size exactly,
// otherwise 1 is returned and no pixel changes.
int CDirectDrawSurface::CopyFromDIB(CDIB& dib) {
  if (!HasPixelMemory() || !IsKnownFormat(m_formatCode) || !dib.IsCreated()) return 1;
  if (dib.GetWidth() != GetWidth() || dib.GetHeight() != GetHeight()) return 1;
  DrawRules rules;
  rules.dirty = true;
  return SurfaceRows(this, rules, [&](auto fmt, const SurfaceRow& r) {
    using F = decltype(fmt);
    const uint8_t* s = dib.DibRow(r.y);
    // Three-byte surfaces take the row as it stands; the others convert pixel by pixel from the
    // DIB's three bytes.
    if constexpr (F::kBytes == 3) {
      std::memcpy(r.dst, s, size_t(r.n) * 3);
    } else {
      for (int x = 0; x < r.n; ++x) F::Store(r.dst + x * F::kBytes, F::FromBgr(s + x * 3));
    }
  });
}
