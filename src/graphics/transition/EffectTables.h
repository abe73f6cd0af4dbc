// The tables the shaped transitions read instead of computing trigonometry per frame: the level ramp,
// the angular and radial maps of the screen, and the water ripple's wave, displacement and ring maps.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CEffectTables {
 public:
  static constexpr int kLevels = 1024;
  static constexpr int kWaveSteps = 1024;

  // The level ramp, the angular and radial maps for a screen of width x height, and the rotation tables
  // beside them. Building again for another size replaces the maps; for the same size it does nothing.
  void BuildEffectTables(int width, int height);
  bool IsBuilt() const { return m_width > 0; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // L[e]: 0 below 512, then (e - 512) / 2, for e in 0..1023.
  const uint8_t* LevelTable() const { return m_level.data(); }
  // A and R at screen pixel (x, y), 0..1023; row-major, width entries a row.
  const uint16_t* AngularTable() const { return m_angular.data(); }
  const uint16_t* RadialTable() const { return m_radial.data(); }

  // The ripple's tables for a screen of width x height, built on the first call (kept afterwards).
  void BuildWaterTables(int width, int height);
  bool HasWaterTables() const { return !m_rings.empty(); }
  // S[j] = trunc((sin(2 pi j / 1024) + 1) * 127), 0..254.
  const uint8_t* WaveTable() const { return m_wave.data(); }
  // D[k][i] = i * (k - 128) / 255 toward zero, at [k * 256 + i].
  const int8_t* DisplacementTable() const { return m_displacement.data(); }
  // G(row, column) = trunc(distance from the centre / 2) * 32, row-major, RingWidth() entries a row.
  const uint32_t* RingTable() const { return m_rings.data(); }
  int RingWidth() const { return m_ringWidth; }
  int RingHeight() const { return m_ringHeight; }
  // G is a multiple of 32, so (G + phase) mod 1024 depends only on (G / 32) mod 32: that slot for the
  // top-left pixel of every 2 x 2 block, (RingWidth() + 1) / 2 blocks a row.
  const uint8_t* RingSlots() const { return m_ringSlots.data(); }

 private:
  int m_width = 0;
  int m_height = 0;
  std::array<uint8_t, kLevels> m_level{};
  std::vector<uint16_t> m_angular, m_radial;
  std::array<uint8_t, kWaveSteps> m_wave{};
  std::vector<int8_t> m_displacement;
  std::vector<uint32_t> m_rings;
  std::vector<uint8_t> m_ringSlots;
  int m_ringWidth = 0, m_ringHeight = 0;
};
