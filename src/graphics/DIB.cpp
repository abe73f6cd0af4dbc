// CDIB storage, release and the converting copy from a surface.
#include "graphics/DIB.h"

#include <cstdlib>
#include <cstring>

#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelFormat.h"
#include "graphics/PixelSimd.h"

namespace {
// Owns a padded 24-bit image as one zeroed block plus a row table, together with an alpha plane.
// AllocateBits builds just the pixels and Create adds the alpha plane; both refuse a DIB that
// already has pixels, so Release must come before reuse. CopyFromSurface converts into storage
// that already exists and leaves the alpha plane as it was.
constexpr size_t kMaxBytes = size_t(1) << 30;
}  // namespace

CDIB::CDIB() {
  m_name = "CDIB";
  pixel::EnsureSimdConfigured();
}

CDIB::~CDIB() {
  // Not the virtual Release: a derived part is already gone here.
  CDIB::Release();
}

intptr_t CDIB::OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) {
  return 0;
}

void CDIB::Release() {
  std::free(m_storage);
  m_storage = nullptr;
  m_bits = nullptr;
  m_rows.clear();
  m_alphaPlane.Destroy();
  m_width = m_height = m_pitch = 0;
  m_imageSize = 0;
  m_created = 0;
  m_hasAlpha = 0;
  m_fileName[0] = '\0';
}

int CDIB::AllocateBits(int width, int height) {
  if (m_bits) return 1;
  if (width <= 0 || height <= 0 || width > (1 << 20)) return 2;
  // Rounds the row up to 4 bytes: width 5 needs 15 and gets 16. The width cap above keeps the
  // result within an int for m_pitch.
  size_t pitch = (size_t(width) * 3 + 3) & ~size_t(3);
  size_t rows = size_t(height) + 2;
  if (pitch > kMaxBytes / rows) return 2;
  auto* storage = static_cast<uint8_t*>(std::calloc(pitch * rows, 1));
  if (!storage) return 2;
  try {
    m_rows.resize(size_t(height));
  } catch (...) {
    std::free(storage);
    return 2;
  }
  m_storage = storage;
  m_bits = storage;
  m_width = width;
  m_height = height;
  m_pitch = int(pitch);
  m_imageSize = pitch * size_t(height);
  for (int y = 0; y < height; ++y) m_rows[size_t(y)] = m_bits + size_t(y) * pitch;
  m_created = 1;
  return 0;
}

int CDIB::Create(int width, int height) {
  if (m_bits) return 1;
  int result = AllocateBits(width, height);
  if (result != 0) return result;
  // A plane that still has storage would make its Create return 1, which the next test treats as
  // failure.
  if (m_alphaPlane.HasStorage()) m_alphaPlane.Destroy();
  if (m_alphaPlane.Create(width, height) != 0) {
    // Virtual: on a surface this runs the derived Release, which also takes it out of its
    // registry.
    Release();
    return 2;
  }
  m_hasAlpha = 0;
  return 0;
}

void CDIB::SetDibFileName(std::string_view name) {
  size_t n = name.size() < kFileNameSize - 1 ? name.size() : kFileNameSize - 1;
  std::memcpy(m_fileName, name.data(), n);
  m_fileName[n] = '\0';
}

int CDIB::CopyFromSurface(CDirectDrawSurface& surface) {
  int width = surface.GetWidth(), height = surface.GetHeight();
  if (!m_bits || width != m_width || height != m_height) return 1;
  int format = surface.GetPixelFormat();
  if (!surface.HasPixelMemory() || !pixel::IsKnownFormat(format)) return 1;
  const uint8_t* pixels = surface.Lock();
  int result = 1;
  if (pixels) {
    int pitch = surface.GetPitch();
    // The lambda is instantiated per pixel layout, so the format is chosen once and not for every
    // pixel.
    result = pixel::WithFormat(format, 1, [&](auto fmt) {
      using F = decltype(fmt);
      for (int y = 0; y < height; ++y) {
        const uint8_t* s = pixels + size_t(y) * size_t(pitch);
        uint8_t* d = m_rows[size_t(y)];
        for (int x = 0; x < width; ++x) F::ToBgr(F::Load(s + x * F::kBytes), d + x * 3);
      }
      return 0;
    });
  }
  surface.Unlock();
  return result;
}
