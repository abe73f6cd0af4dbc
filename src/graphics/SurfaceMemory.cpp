// Plain pixel memory for surfaces.
#include "graphics/SurfaceMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "graphics/DirectDrawTypes.h"

namespace {
// Nothing larger than this is allocated for one surface (a bad size from data must not take all memory).
constexpr size_t kMaxBytes = size_t(1) << 30;
}  // namespace

std::unique_ptr<CSurfaceMemory> CSurfaceMemory::Create(int width, int height, int bytesPerPixel) {
  if (width <= 0 || height <= 0 || bytesPerPixel <= 0 || bytesPerPixel > 4) return nullptr;
  // Rounds up to a multiple of 4: five 3-byte pixels take 15 bytes and get a pitch of 16.
  size_t pitch = (size_t(width) * bytesPerPixel + 3) & ~size_t(3);
  // Dividing the limit avoids an overflowing product, and also ensures that the pitch fits an int.
  if (pitch > kMaxBytes / size_t(height)) return nullptr;
  size_t bytes = pitch * size_t(height);
  uint8_t* block = static_cast<uint8_t*>(std::malloc(bytes + 64));
  if (!block) return nullptr;
  std::unique_ptr<CSurfaceMemory> memory(new (std::nothrow) CSurfaceMemory);
  if (!memory) {
    std::free(block);
    return nullptr;
  }
  memory->m_block = block;
  // Moves forward by 1 to 64 bytes, 64 when the block is already aligned, which is why 64 spare
  // bytes are requested. m_block keeps the address that free needs.
  memory->m_pixels = block + (64 - (reinterpret_cast<uintptr_t>(block) & 63));
  std::memset(memory->m_pixels, 0, bytes);
  memory->m_width = width;
  memory->m_height = height;
  memory->m_pitch = int(pitch);
  memory->m_bytesPerPixel = bytesPerPixel;
  return memory;
}

CSurfaceMemory::~CSurfaceMemory() {
  std::free(m_block);
}

int CSurfaceMemory::Lock(uint8_t** pixels, int* pitch) {
  ++m_locks;
  if (pixels) *pixels = m_pixels;
  if (pitch) *pitch = m_pitch;
  return DD_OK;
}

int CSurfaceMemory::Unlock() {
  // An Unlock without a matching Lock is refused, so the count cannot drop below zero.
  if (m_locks == 0) return DDERR_INVALIDPARAMS;
  --m_locks;
  return DD_OK;
}
