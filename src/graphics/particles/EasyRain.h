// CEasyRain: rain as short lightening lines, one per drop, up to 1999 drops.
#pragma once

#include <array>

#include "graphics/particles/EasyEffect.h"

struct RainDrop {
  int active = 0;
  double x = 0.0;
  double y = 0.0;
  int size = 0;        // 10..99: the line is 2 * size long
  int speedBonus = 0;  // floor(size / 2) * 3 pixels a frame on top of the speed
  int direction = 0;   // degrees, 0..359
  int lineFactor = 0;
  int startDelay = 0;  // frames before the drop first spawns
};

class CEasyRain : public CEasyEffect {
 public:
  static constexpr int kDefaultLineFactor = 30;

  CEasyRain();

  // Stores the clamped values (line factor percent 1..100) and applies the angle.
  void Setup(int count, int angle, int speed, int rand, int lineFactorPercent = kDefaultLineFactor);
  void SetSpeed(int speed) { m_speed = speed; }
  int Speed() const { return m_speed; }
  int LineFactorPercent() const { return m_lineFactorPercent; }
  const RainDrop& Drop(int index) const { return m_drops[index]; }

 private:
  void ClearRecords() override;
  void Spawn(int index, particles::SpawnMode mode) override;
  void SetStartDelay(int index, int frames) override { m_drops[index].startDelay = frames; }
  void SetDirection(int index, int direction) override { m_drops[index].direction = direction; }
  void Frame(CDirectDrawSurface& target, particles::DirtyArea& dirty) override;

  int m_speed = 0;
  int m_lineFactorPercent = kDefaultLineFactor;
  std::array<RainDrop, kRecordCount> m_drops{};
};
