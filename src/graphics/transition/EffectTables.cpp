// Construction of the transition tables, in double precision, every value truncated toward zero.
#include "graphics/transition/EffectTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "graphics/RotationTables.h"

void CEffectTables::BuildEffectTables(int width, int height) {
  if (width <= 0 || height <= 0) return;
  pixel::BuildRotationTables();
  if (width == m_width && height == m_height) return;
  // Only the first byte of each of the 1024 rows of the level table is ever read, so the bytes are kept.
  for (int e = 0; e < kLevels; ++e) m_level[size_t(e)] = uint8_t(e < 512 ? 0 : (e - 512) / 2);

  const size_t count = size_t(width) * size_t(height);
  m_angular.assign(count, 0);
  m_radial.assign(count, 0);
  const double pi = std::numbers::pi;
  const int cx = width / 2, cy = height / 2;
  // The radial value depends on x * x + y * y only and the angle's sine is odd in y (atan2 and sin
  // are odd functions exactly), so each value is computed once for |x|, |y| and once for y <= 0:
  // the same doubles the pixel-by-pixel formula gives, in a third of the time.
  const int maxX = std::max(cx, width - 1 - cx), maxY = std::max(cy, height - 1 - cy);
  std::vector<uint16_t> radial(size_t(maxX + 1) * size_t(maxY + 1));
  for (int y = 0; y <= maxY; ++y) {
    for (int x = 0; x <= maxX; ++x) {
      const double distance = std::sqrt(double(x) * x + double(y) * y);
      radial[size_t(y) * size_t(maxX + 1) + size_t(x)] =
          uint16_t(std::trunc(1024.0 * std::sin(2.0 * pi / std::max(2.0 * pi, (2.0 / pi) * distance))));
    }
  }
  std::vector<double> sine(size_t(width), 0.0);
  for (int ay = 0; ay <= maxY; ++ay) {
    // v for y = -ay; the row y = +ay holds -v.
    for (int column = 0; column < width; ++column)
      sine[size_t(column)] = 1024.0 * std::sin(std::atan2(ay == 0 ? 0.0 : -double(ay), double(column - cx)) / pi);
    for (int sign = -1; sign <= 1; sign += 2) {
      const int row = cy + sign * ay;
      if (row < 0 || row >= height || (sign == 1 && ay == 0)) continue;
      uint16_t* a = m_angular.data() + size_t(row) * size_t(width);
      uint16_t* r = m_radial.data() + size_t(row) * size_t(width);
      for (int column = 0; column < width; ++column) {
        double v = sign < 0 ? sine[size_t(column)] : -sine[size_t(column)];
        if (v < 0) v += 1024.0;
        a[column] = uint16_t(std::trunc(v));
        r[column] = radial[size_t(ay) * size_t(maxX + 1) + size_t(std::abs(column - cx))];
      }
    }
  }
  m_width = width;
  m_height = height;
}

void CEffectTables::BuildWaterTables(int width, int height) {
  if (width <= 0 || height <= 0 || (HasWaterTables() && m_ringWidth == width && m_ringHeight == height)) return;
  const double pi = std::numbers::pi;
  for (int j = 0; j < kWaveSteps; ++j)
    m_wave[size_t(j)] = uint8_t(std::trunc((std::sin(2.0 * pi * j / kWaveSteps) + 1.0) * 127.0));
  m_displacement.assign(256 * 256, 0);
  for (int k = 0; k < 256; ++k)
    for (int i = 0; i < 256; ++i) m_displacement[size_t(k) * 256 + size_t(i)] = int8_t(i * (k - 128) / 255);
  m_rings.assign(size_t(width) * size_t(height), 0);
  for (int row = 0; row < height; ++row) {
    const double dy = row - height / 2;
    for (int column = 0; column < width; ++column) {
      const double dx = width / 2 - column;
      m_rings[size_t(row) * size_t(width) + size_t(column)] =
          uint32_t(std::trunc(std::sqrt(dy * dy + dx * dx) / 2.0)) * 32u;
    }
  }
  const int blocksX = (width + 1) / 2, blocksY = (height + 1) / 2;
  m_ringSlots.assign(size_t(blocksX) * size_t(blocksY), 0);
  for (int by = 0; by < blocksY; ++by)
    for (int bx = 0; bx < blocksX; ++bx)
      m_ringSlots[size_t(by) * size_t(blocksX) + size_t(bx)] =
          uint8_t((m_rings[size_t(2 * by) * size_t(width) + size_t(2 * bx)] >> 5) & 31);
  m_ringWidth = width;
  m_ringHeight = height;
}
