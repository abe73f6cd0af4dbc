// CDIB: a 24-bit top-down image (blue, green, red; rows padded to 4 bytes) with its own alpha plane.
// Image files are decoded into it (graphics/image/); it is also the base of CDirectDrawSurface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/NamedObject.h"
#include "graphics/AlphaPlane.h"

class CArchive;
class CDirectDrawSurface;

class CDIB : public CNamedObject {
 public:
  static constexpr size_t kFileNameSize = 256;

  CDIB();
  ~CDIB() override;

  CDIB(const CDIB&) = delete;
  CDIB& operator=(const CDIB&) = delete;

  // Nothing to paint into: windows show the presentation's picture. Returns 0.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Decodes an image file held in memory, as BMP when `bmp` is non-zero and as PNG otherwise
  // (`reserved` is passed as 0). 0 on success; 3 a BMP of another bit depth; 4 when the DIB already
  // holds an image; 5 no PNG signature; 6, 7 the PNG reader could not be set up.
  virtual int LoadFromMemory(const uint8_t* bytes, int reserved, size_t size, int bmp);
  // Frees the pixels, row table and alpha plane and clears width, height and file name.
  virtual void Release();

  // Reads an image file from `archive`, or from disk when it is null; PNG when the extension starts
  // with ".png" (any case), BMP otherwise. 0 on success, 1 when the file cannot be found or read,
  // otherwise the LoadFromMemory result.
  int Read(const char* fileName, CArchive* archive = nullptr);

  // A blank image: zeroed pixels, an all-0 alpha plane, has-alpha 0. 0 on success; 1 when the DIB
  // already has pixels (it is left unchanged); 2 when the sizes are not positive or memory is short.
  int Create(int width, int height);
  // Only the pixel storage of Create, for the decoders: width x (height + 2) rows, zeroed, the two
  // spare rows below the image; the row table, pitch and image size; marks the DIB created. Codes as
  // Create. The alpha plane and has-alpha flag are left to the caller.
  int AllocateBits(int width, int height);

  // Copies a surface of the same size into this DIB, converting to 24 bits: 0, or 1 when the sizes
  // differ or either has no pixels.
  int CopyFromSurface(CDirectDrawSurface& surface);

  // Pixel row 0 (rows are GetPitch bytes apart), null before pixels exist.
  uint8_t* Bits() { return m_bits; }
  const uint8_t* Bits() const { return m_bits; }
  // Pixel row y, null outside the image.
  uint8_t* DibRow(int y) { return m_bits && y >= 0 && y < m_height ? m_rows[size_t(y)] : nullptr; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  // Bytes per row: width x 3 rounded up to a multiple of 4.
  int GetPitch() const { return m_pitch; }
  size_t ImageSize() const { return m_imageSize; }
  bool IsCreated() const { return m_created != 0; }

  // 1 when the image brought its own alpha (or a surface was created or loaded), else 0.
  int HasAlpha() const { return m_hasAlpha; }
  void SetHasAlpha(int hasAlpha) { m_hasAlpha = hasAlpha; }
  CAlphaPlane& GetAlphaPlane() { return m_alphaPlane; }
  const CAlphaPlane& GetAlphaPlane() const { return m_alphaPlane; }

  // "none" after construction, the name the image was read by, empty after Release. Cut to 255 bytes.
  const char* DibFileName() const { return m_fileName; }
  void SetDibFileName(std::string_view name);

 protected:
  uint8_t* m_bits = nullptr;
  std::vector<uint8_t*> m_rows;
  std::string m_text;  // carried for the engine's other users; graphics does not read it
  int m_hasAlpha = 0;
  CAlphaPlane m_alphaPlane;
  int m_pitch = 0;
  int m_width = 0;
  int m_height = 0;
  char m_fileName[kFileNameSize] = "none";
  uint8_t* m_storage = nullptr;
  size_t m_imageSize = 0;
  int m_created = 0;
};
