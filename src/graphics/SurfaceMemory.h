// The pixel memory behind a surface: what the display API's off-screen surface was, as plain memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class CSurfaceMemory {
 public:
  // width x height pixels of bytesPerPixel, zeroed, rows padded to a multiple of 4 bytes and the block
  // 64-byte aligned. Null when the sizes are not positive or the memory cannot be had.
  static std::unique_ptr<CSurfaceMemory> Create(int width, int height, int bytesPerPixel);
  ~CSurfaceMemory();

  CSurfaceMemory(const CSurfaceMemory&) = delete;
  CSurfaceMemory& operator=(const CSurfaceMemory&) = delete;

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Pitch() const { return m_pitch; }
  int BytesPerPixel() const { return m_bytesPerPixel; }
  uint8_t* Pixels() const { return m_pixels; }

  // Lock hands out the memory (DD_OK) and counts; Unlock undoes one Lock.
  int Lock(uint8_t** pixels, int* pitch);
  int Unlock();
  int LockCount() const { return m_locks; }

  // Plain memory is never lost, so Restore answers DD_OK unless told otherwise: the presentation layer
  // (and tests) can mark a surface lost to exercise the rebuilding path.
  int Restore() const { return m_restoreResult; }
  void SetRestoreResult(int result) { m_restoreResult = result; }

 private:
  CSurfaceMemory() = default;

  uint8_t* m_block = nullptr;
  uint8_t* m_pixels = nullptr;
  int m_width = 0, m_height = 0, m_pitch = 0, m_bytesPerPixel = 0;
  int m_locks = 0;
  int m_restoreResult = 0;
};
