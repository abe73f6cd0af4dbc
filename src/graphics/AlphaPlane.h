// An 8-bit opacity per pixel (0 transparent, 255 opaque): the alpha of a surface, or a mask on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CArchive;

class CAlphaPlane {
 public:
  CAlphaPlane() = default;
  virtual ~CAlphaPlane();

  CAlphaPlane(const CAlphaPlane&) = delete;
  CAlphaPlane& operator=(const CAlphaPlane&) = delete;

  // An all-0 plane: 0; 1 if already created; 2 when the sizes are not positive or memory is short.
  // Rows are packed (pitch = width), 8-byte aligned, with two spare zero rows after the last.
  int Create(int width, int height);
  // As Create, then row y is taken from row height - 1 - y of `bytes` (width x height, bottom-up as
  // an alpha plane stored after BMP pixel rows).
  int CreateFlipped(int width, int height, const uint8_t* bytes);
  void Destroy();

  // Row y, or null when the plane has no rows or y is outside it. A writable row may be written: the
  // plane forgets what it knew of its bytes (below).
  uint8_t* Row(int y) {
    Forget();
    return ReadRow(y);
  }
  const uint8_t* Row(int y) const { return const_cast<CAlphaPlane*>(this)->ReadRow(y); }
  // Row 0; the rows follow one another, width bytes each. The writable pointer, as Row.
  uint8_t* Data() {
    Forget();
    return m_data;
  }
  const uint8_t* Data() const { return m_data; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  bool HasStorage() const { return m_data != nullptr; }
  // What the plane knows of its bytes is found by one pass on the first call after a change and kept
  // until the next: every write of this class, and every writable row or data pointer handed out,
  // forgets it.
  //
  // Every byte is 255 (false without storage).
  bool IsOpaque() const;
  // The first and last column of a row whose byte is not 0; first > last when there is none.
  struct Extent {
    int first, last;
  };
  // One per row (null without storage).
  const Extent* RowExtents() const;

  // 0, or 1 when the plane has no storage.
  int Fill(uint8_t value);
  // Clipped to the plane: 0, or 1 when nothing is inside.
  int FillRect(int x, int y, int width, int height, uint8_t value);
  // A whole plane from width x height packed bytes: 0; 1 without storage; 2 if the length differs.
  int CopyBytes(const uint8_t* bytes, size_t length);
  // Mode 0 copies, mode 1 adds with saturation at 255. Clipped against both planes: 0; 1 for another
  // mode; 2 when this plane, 3 when the source has no storage; 4 when nothing overlaps.
  int Blt(int dx, int dy, int width, int height, const CAlphaPlane& src, int sx, int sy, int mode);
  // Copies the rectangle, writing newValue wherever the source byte equals oldValue. Codes as Blt.
  int CopyReplace(int dx, int dy, int width, int height, const CAlphaPlane& src, int sx, int sy, uint8_t newValue,
                  uint8_t oldValue);

  // Reads an image file into a temporary CDIB and takes the first (blue) byte of every pixel, so grey
  // mask pictures give their grey level. `archive` null reads from disk. Results as CDIB::Read.
  int LoadImage(const char* fileName, CArchive* archive = nullptr);

 private:
  enum class Opacity : uint8_t { kUnknown, kOpaque, kNotOpaque };

  uint8_t* ReadRow(int y) { return HasStorage() && y >= 0 && y < m_height ? m_rows[size_t(y)] : nullptr; }
  void Forget() const {
    m_opacity = Opacity::kUnknown;
    m_extentsKnown = false;
  }

  uint8_t* m_data = nullptr;
  std::vector<uint8_t*> m_rows;
  uint8_t* m_allocation = nullptr;
  int m_height = 0;
  int m_width = 0;
  mutable Opacity m_opacity = Opacity::kUnknown;
  mutable bool m_extentsKnown = false;
  mutable std::vector<Extent> m_extents;
};
