// Alpha planes: storage, fills and plane-to-plane copies.
#include "graphics/AlphaPlane.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "graphics/Clip.h"

namespace {
// Keeps one opacity byte per pixel in a single zeroed block and reaches it through a table of row
// pointers. A write drops what is cached about the bytes with Forget, or records the new answer
// when the written value settles it. IsOpaque and RowExtents rebuild that knowledge on demand, so
// a new writer that skips this step would leave them answering for old bytes. Until Create
// succeeds, fills and copies return a non-zero code.
constexpr size_t kMaxBytes = size_t(1) << 30;
}  // namespace

CAlphaPlane::~CAlphaPlane() {
  Destroy();
}

int CAlphaPlane::Create(int width, int height) {
  if (m_data) return 1;
  if (width <= 0 || height <= 0) return 2;
  size_t rows = size_t(height) + 2;
  // Dividing the limit keeps the test itself from overflowing, where width x rows could wrap.
  if (size_t(width) > kMaxBytes / rows) return 2;
  size_t bytes = size_t(width) * rows;
  auto* block = static_cast<uint8_t*>(std::calloc(bytes + 16, 1));
  if (!block) return 2;
  // The row table may throw, so it is sized before the other members change; on failure the block
  // is freed and the plane still has no storage.
  try {
    m_rows.resize(size_t(height));
  } catch (...) {
    std::free(block);
    return 2;
  }
  m_allocation = block;
  Forget();
  m_opacity = Opacity::kNotOpaque;  // all 0
  // Moves forward 1 to 16 bytes to a 16-byte boundary: an address ending in 8 moves 8, one already
  // aligned moves 16. That full step is why the block has 16 extra bytes, and why Destroy must
  // free m_allocation, not m_data.
  m_data = block + (16 - (reinterpret_cast<uintptr_t>(block) & 15));
  m_width = width;
  m_height = height;
  for (int y = 0; y < height; ++y) m_rows[size_t(y)] = m_data + size_t(y) * size_t(width);
  return 0;
}

int CAlphaPlane::CreateFlipped(int width, int height, const uint8_t* bytes) {
  int result = Create(width, height);
  if (result != 0 || !bytes) return result;
  Forget();
  for (int y = 0; y < height; ++y) {
    std::memcpy(m_rows[size_t(y)], bytes + size_t(height - 1 - y) * size_t(width), size_t(width));
  }
  return 0;
}

void CAlphaPlane::Destroy() {
  std::free(m_allocation);
  m_allocation = nullptr;
  m_data = nullptr;
  m_rows.clear();
  m_width = m_height = 0;
  Forget();
}

int CAlphaPlane::Fill(uint8_t value) {
  if (!m_data) return 1;
  std::memset(m_data, value, size_t(m_width) * size_t(m_height));
  Forget();
  m_opacity = value == 255 ? Opacity::kOpaque : Opacity::kNotOpaque;
  return 0;
}

int CAlphaPlane::FillRect(int x, int y, int width, int height, uint8_t value) {
  pixel::Clip1 c;
  if (!m_data || !pixel::ClipToSurface(x, y, width, height, m_width, m_height, &c)) return 1;
  m_extentsKnown = false;
  // 255 over part of a plane that was not opaque may or may not make it so.
  if (value != 255) {
    // The clipped part is not empty here, so at least one byte now differs from 255 and no scan is
    // needed.
    m_opacity = Opacity::kNotOpaque;
  } else if (m_opacity != Opacity::kOpaque) {
    m_opacity = Opacity::kUnknown;
  }
  for (int j = 0; j < c.h; ++j) std::memset(m_rows[size_t(c.y + j)] + c.x, value, size_t(c.w));
  return 0;
}

int CAlphaPlane::CopyBytes(const uint8_t* bytes, size_t length) {
  if (!m_data) return 1;
  if (!bytes || length != size_t(m_width) * size_t(m_height)) return 2;
  std::memcpy(m_data, bytes, length);
  Forget();
  return 0;
}

int CAlphaPlane::Blt(int dx, int dy, int width, int height, const CAlphaPlane& src, int sx, int sy, int mode) {
  if (!m_data) return 2;
  if (!src.m_data) return 3;
  pixel::Clip2 c;
  if (!pixel::ClipBlit(dx, dy, width, height, m_width, m_height, sx, sy, src.m_width, src.m_height, &c)) return 4;
  // Tested after the clip, so a bad mode with no overlap returns 4, not 1.
  if (mode != 0 && mode != 1) return 1;
  Forget();
  // A plane copied onto itself: walk the rows in the direction that reads each before it is overwritten.
  bool upward = &src == this && c.dy > c.sy;
  for (int k = 0; k < c.h; ++k) {
    // Copying 3 rows down by one goes 2, 1, 0; top first would overwrite row 1 before it was read.
    // Sideways overlap within a row is left to memmove.
    int j = upward ? c.h - 1 - k : k;
    uint8_t* d = m_rows[size_t(c.dy + j)] + c.dx;
    const uint8_t* s = src.m_rows[size_t(c.sy + j)] + c.sx;
    if (mode == 0) {
      std::memmove(d, s, size_t(c.w));
    } else {
      for (int i = 0; i < c.w; ++i) d[i] = uint8_t(std::min(255, d[i] + s[i]));
    }
  }
  return 0;
}

int CAlphaPlane::CopyReplace(int dx, int dy, int width, int height, const CAlphaPlane& src, int sx, int sy,
                             uint8_t newValue, uint8_t oldValue) {
  if (!m_data) return 2;
  if (!src.m_data) return 3;
  pixel::Clip2 c;
  if (!pixel::ClipBlit(dx, dy, width, height, m_width, m_height, sx, sy, src.m_width, src.m_height, &c)) return 4;
  Forget();
  for (int j = 0; j < c.h; ++j) {
    uint8_t* d = m_rows[size_t(c.dy + j)] + c.dx;
    const uint8_t* s = src.m_rows[size_t(c.sy + j)] + c.sx;
    for (int i = 0; i < c.w; ++i) d[i] = s[i] == oldValue ? newValue : s[i];
  }
  return 0;
}

bool CAlphaPlane::IsOpaque() const {
  if (!m_data) return false;
  if (m_opacity == Opacity::kUnknown) {
    // The rows follow one another: one pass over width x height bytes, eight at a time, to the first
    // byte that is not 255.
    const size_t n = size_t(m_width) * size_t(m_height);
    size_t i = 0;
    bool opaque = true;
    // With n = 20 this tests bytes 0 to 15 as two words and leaves 16 to 19 to the byte loop; a
    // failed word ends both.
    for (; opaque && i + 8 <= n; i += 8) {
      uint64_t word;
      std::memcpy(&word, m_data + i, 8);
      opaque = word == ~uint64_t(0);
    }
    for (; opaque && i < n; ++i) opaque = m_data[i] == 255;
    m_opacity = opaque ? Opacity::kOpaque : Opacity::kNotOpaque;
  }
  return m_opacity == Opacity::kOpaque;
}

namespace {

uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

const CAlphaPlane::Extent* CAlphaPlane::RowExtents() const {
  if (!m_data) return nullptr;
  if (!m_extentsKnown) {
    m_extents.resize(size_t(m_height));
    const int n = m_width;
    for (int y = 0; y < m_height; ++y) {
      const uint8_t* p = m_rows[size_t(y)];
      int i = 0;
      while (i + 8 <= n && Load8(p + i) == 0) i += 8;
      while (i < n && p[i] == 0) ++i;
      if (i == n) {
        m_extents[size_t(y)] = Extent{n, -1};
        continue;
      }
      // j is one past the last candidate. Byte i is known to be non-zero, so the backward scan
      // stops there without a bounds test. For width 20 with columns 5 to 9 set, i is 5; j goes
      // from 20 to 12 by a word, then to 10 by bytes, giving {5, 9}.
      int j = n;
      while (j - 8 >= i && Load8(p + j - 8) == 0) j -= 8;
      while (p[j - 1] == 0) --j;
      m_extents[size_t(y)] = Extent{i, j - 1};
    }
    m_extentsKnown = true;
  }
  return m_extents.data();
}
