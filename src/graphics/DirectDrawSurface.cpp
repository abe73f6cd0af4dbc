// CDirectDrawSurface life cycle, pixel access and bookkeeping.
#include "graphics/DirectDrawSurface.h"

#include <cstring>

#include "core/DebugLog.h"
#include "graphics/PixelFormat.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Messages.h"

// Manages a surface whose pixels live either in the CDIB part (format code 0) or in surface
// memory, and routes pixel access by that code. Create and Load fill an empty surface, while
// Attach borrows memory instead of owning it; all three refuse one that already has pixels, so
// Release comes first. The Create and Load overloads without a format code take it from the
// registry and register the surface afterwards. Readers check HasPixelMemory, then bracket their
// access with Lock and Unlock. The dirty rectangle gathers changed areas as one union.
CDirectDrawSurface::CDirectDrawSurface() {
  m_name = "CDirectDrawSurface";
}

CDirectDrawSurface::~CDirectDrawSurface() {
  CDirectDrawSurface::Release();
}

intptr_t CDirectDrawSurface::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  if (message == platform::WM_PAINT && m_formatCode != pixel::kFormatDib && m_backBuffer) {
    AddDirtyRect(0, 0, GetWidth(), GetHeight());
    (m_registry ? *m_registry : SurfaceRegistry()).RequestPresent();
  }
  return 0;
}

void CDirectDrawSurface::Release() {
  CDIB::Release();
  m_surfaceFileName.clear();
  // Attached memory is just let go here; memory the surface owns is freed by the reset below. The
  // format code and placement keep their values.
  m_surface = nullptr;
  m_owned.reset();
  m_cachedPixels = nullptr;
  m_desc = {};
  m_dirty = {};
  if (m_registry) m_registry->RemoveSurface(this);
}

int CDirectDrawSurface::CreateMemory(int width, int height, uint32_t placement, int formatCode) {
  if (width <= 0 || height <= 0) return DDERR_INVALIDPARAMS;
  // Two spare rows below the picture, so samplers may read one row past the last.
  auto memory = CSurfaceMemory::Create(width, height + 2, pixel::BytesPerPixel(formatCode));
  if (!memory) return DDERR_OUTOFMEMORY;
  if (m_alphaPlane.HasStorage()) m_alphaPlane.Destroy();
  // The pixels are still held by the local pointer, so a failure here frees them and leaves the
  // surface without memory.
  if (m_alphaPlane.Create(width, height) != 0) return DDERR_OUTOFMEMORY;
  m_owned = std::move(memory);
  m_surface = m_owned.get();
  m_formatCode = formatCode;
  m_hasAlpha = 1;
  uint8_t* pixels = nullptr;
  int pitch = 0;
  // Locked once to learn the address and pitch. Lock later hands out this cached address unless
  // the placement is video memory.
  m_surface->Lock(&pixels, &pitch);
  m_surface->Unlock();
  m_cachedPixels = pixels;
  // Takes the two spare rows off again: a height of 100 is allocated as 102 and reported as 100.
  m_desc = SurfaceDesc{width, m_surface->Height() - 2, pitch, m_surface->BytesPerPixel() * 8, pixels};
  m_placement = placement;
  m_dirty = {};
  return DD_OK;
}

int CDirectDrawSurface::Create(int width, int height, uint32_t placement, int formatCode) {
  if (m_surface || m_bits) return 1;
  if (formatCode == pixel::kFormatDib) {
    m_placement = placement;
    m_formatCode = pixel::kFormatDib;
    int result = CDIB::Create(width, height);
    if (result == 0) return DD_OK;
    // CDIB::Create returns 2 for bad sizes and short memory alike; looking at the sizes again
    // tells them apart.
    return width <= 0 || height <= 0 ? DDERR_INVALIDPARAMS : DDERR_OUTOFMEMORY;
  }
  return CreateMemory(width, height, placement, formatCode);
}

int CDirectDrawSurface::Create(int width, int height, uint32_t placement) {
  CSurfaceRegistry& registry = SurfaceRegistry();
  if (Create(width, height, placement, registry.GetFormatCode()) != 0) return 1;
  registry.AddSurface(this);
  ClearDirtyRect();
  return 0;
}

int CDirectDrawSurface::Load(const char* fileName, uint32_t placement, int formatCode, CArchive* archive) {
  if (m_surface || m_bits) return 1;
  if (!fileName) return 1;
  if (formatCode == pixel::kFormatDib) {
    m_placement = placement;
    m_formatCode = pixel::kFormatDib;
    return Read(fileName, archive);
  }
  // Decoded into a temporary first, so a file that cannot be read leaves this surface without new
  // storage.
  CDIB image;
  int result = image.Read(fileName, archive);
  if (result != 0) return result;
  int width = image.GetWidth(), height = image.GetHeight();
  result = CreateMemory(width, height, placement, formatCode);
  if (result != 0) return result;
  uint8_t* pixels = m_cachedPixels;
  int pitch = m_desc.pitch;
  pixel::WithFormat(formatCode, 0, [&](auto fmt) {
    using F = decltype(fmt);
    for (int y = 0; y < height; ++y) {
      const uint8_t* s = image.DibRow(y);
      uint8_t* d = pixels + size_t(y) * size_t(pitch);
      for (int x = 0; x < width; ++x) F::Store(d + x * F::kBytes, F::FromBgr(s + x * 3));
    }
    return 0;
  });
  const CAlphaPlane& alpha = image.GetAlphaPlane();
  // A plane of another shape falls to the opaque fill below; CopyBytes compares only the byte
  // count and would accept 4 x 6 for 6 x 4.
  if (image.HasAlpha() && alpha.HasStorage() && alpha.Width() == width && alpha.Height() == height) {
    m_alphaPlane.CopyBytes(alpha.Data(), size_t(width) * size_t(height));
    // Known from here on, so that drawing the picture never looks for them.
    (void)m_alphaPlane.IsOpaque();
    (void)m_alphaPlane.RowExtents();
  } else {
    // Fill records the plane as opaque, so IsOpaque needs no scan afterwards.
    m_alphaPlane.Fill(255);
  }
  m_hasAlpha = 1;
  m_surfaceFileName = fileName;
  m_dirty = {};
  return 0;
}

int CDirectDrawSurface::Load(const char* fileName, CArchive* archive) {
  CSurfaceRegistry& registry = SurfaceRegistry();
  int result = Load(fileName, DDSCAPS_SYSTEMMEMORY, registry.GetFormatCode(), archive);
  if (HasPixelMemory()) {
    registry.AddSurface(this);
    ClearDirtyRect();
  }
  return result;
}

int CDirectDrawSurface::Attach(CSurfaceMemory* memory) {
  if (!memory || m_surface || m_bits) return 1;
  // m_owned stays empty, so the caller must keep the memory alive while the surface uses it.
  m_surface = memory;
  m_width = memory->Width();
  m_height = memory->Height();
  uint8_t* pixels = nullptr;
  int pitch = 0;
  memory->Lock(&pixels, &pitch);
  memory->Unlock();
  m_cachedPixels = pixels;
  m_pitch = pitch;
  m_placement = DDSCAPS_SYSTEMMEMORY;
  m_formatCode = (m_registry ? *m_registry : SurfaceRegistry()).GetFormatCode();
  return 0;
}

int CDirectDrawSurface::Restore() {
  if (!m_surface) return 1;
  int result = m_surface->Restore();
  switch (result) {
    case DDERR_UNSUPPORTED:
    case DDERR_GENERIC:
    case DDERR_OUTOFMEMORY:
    case DDERR_INVALIDPARAMS:
    case DDERR_INVALIDOBJECT:
    case DDERR_NOEXCLUSIVEMODE:
    case DDERR_WRONGMODE:
    case DDERR_IMPLICITLYCREATED:
      DebugLog().Printf("Restore %s", DDResultName(result));
      break;
    default:
      break;
  }
  return result;
}

uint8_t* CDirectDrawSurface::Lock() {
  if (m_formatCode == pixel::kFormatDib) return m_bits;
  if (!m_surface) return nullptr;
  // Only video memory is locked for each access. Unlock repeats this test, so the format code and
  // placement must not change between the two calls.
  if (m_placement != DDSCAPS_VIDEOMEMORY) return m_cachedPixels;
  uint8_t* pixels = nullptr;
  if (m_surface->Lock(&pixels, nullptr) != DD_OK) return nullptr;
  return pixels;
}

void CDirectDrawSurface::Unlock() {
  if (m_formatCode != pixel::kFormatDib && m_surface && m_placement == DDSCAPS_VIDEOMEMORY) m_surface->Unlock();
}

bool CDirectDrawSurface::HasPixelMemory() const {
  if (m_formatCode == pixel::kFormatDib) return m_bits != nullptr;
  // Compares pixel sizes alone: 16-bit memory is refused as 8888, but passes as either 555 or 565.
  return m_surface != nullptr && m_surface->BytesPerPixel() == pixel::BytesPerPixel(m_formatCode);
}

int CDirectDrawSurface::GetWidth() const {
  return m_formatCode != pixel::kFormatDib ? m_desc.width : m_width;
}

int CDirectDrawSurface::GetHeight() const {
  return m_formatCode != pixel::kFormatDib ? m_desc.height : m_height;
}

int CDirectDrawSurface::GetPitch() const {
  return m_formatCode != pixel::kFormatDib ? m_desc.pitch : m_pitch;
}

int CDirectDrawSurface::CopyToXrgb(uint8_t* dst, int dstPitch, const pixel::SurfaceRect* area) {
  if (!dst || !HasPixelMemory() || !pixel::IsKnownFormat(m_formatCode)) return 1;
  pixel::Clip1 c;
  const pixel::SurfaceRect whole{0, 0, GetWidth(), GetHeight()};
  const pixel::SurfaceRect& r = area ? *area : whole;
  if (!pixel::ClipToSurface(r.left, r.top, r.right - r.left, r.bottom - r.top, GetWidth(), GetHeight(), &c)) return 1;
  const uint8_t* pixels = Lock();
  int result = 1;
  if (pixels) {
    const int pitch = GetPitch();
    result = pixel::WithFormat(m_formatCode, 1, [&](auto fmt) {
      using F = decltype(fmt);
      for (int y = c.y; y < c.y + c.h; ++y) {
        const uint8_t* s = pixels + size_t(y) * size_t(pitch) + size_t(c.x) * F::kBytes;
        // Offset by the same x and y as the source, so dst must be laid out for the whole surface
        // even when a small area is copied.
        uint8_t* d = dst + size_t(y) * size_t(dstPitch) + size_t(c.x) * 4;
        if constexpr (F::kCode == pixel::kFormat8888) {
          for (int x = 0; x < c.w; ++x) {
            // Clears the fourth byte: 0x80112233 becomes 0x00112233.
            uint32_t v = F::Load(s + x * 4) & 0xFFFFFF;
            std::memcpy(d + x * 4, &v, 4);
          }
        } else {
          for (int x = 0; x < c.w; ++x) {
            F::ToBgr(F::Load(s + x * F::kBytes), d + x * 4);
            d[x * 4 + 3] = 0;
          }
        }
      }
      return 0;
    });
  }
  Unlock();
  return result;
}

void CDirectDrawSurface::AddDirtyRect(int left, int top, int right, int bottom) {
  // All zeros means empty, not a point at the origin. Without this case a first rectangle (10, 10,
  // 20, 20) would grow to (0, 0, 20, 20).
  if (m_dirty.IsEmpty()) {
    m_dirty = {left, top, right, bottom};
    return;
  }
  m_dirty.left = std::min(m_dirty.left, left);
  m_dirty.top = std::min(m_dirty.top, top);
  m_dirty.right = std::max(m_dirty.right, right);
  m_dirty.bottom = std::max(m_dirty.bottom, bottom);
}

const char* CDirectDrawSurface::GetFileName() const {
  // The pointer leads into the surface's own storage, so copy the name if it must outlast a
  // Release or another load.
  return m_formatCode == pixel::kFormatDib ? DibFileName() : m_surfaceFileName.c_str();
}
