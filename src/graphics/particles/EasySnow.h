// CEasySnow: snow as small flakes added onto the frame, three flake pictures, up to 1999 flakes at
// depths 0..99 (near flakes are bigger and faster).
#pragma once

#include <array>
#include <string>

#include "graphics/DirectDrawSurface.h"
#include "graphics/particles/EasyEffect.h"

struct SnowFlake {
  int active = 0;
  double x = 0.0;
  double y = 0.0;
  double depthSpeed = 0.0;
  double z = 0.0;  // depth: 0 far .. 99 near
  double speedFactor = 0.0;
  int image = 0;  // 0..2
  int direction = 0;
  int size = 0;
  int startDelay = 0;
};

class CEasySnow : public CEasyEffect {
 public:
  static constexpr int kImageCount = 3;

  CEasySnow();

  // Stores the clamped values (size and zoom percent 1..100, depth speed 0..100), applies the angle and
  // switches the ground line on.
  void Setup(int count, int angle, double speed, int rand, int sizePercent, int zoomPercent, double depthSpeed);
  void SetSpeed(double speed) { m_speed = speed; }
  double Speed() const { return m_speed; }
  int SizePercent() const { return m_sizePercent; }
  int ZoomPercent() const { return m_zoomPercent; }
  double DepthSpeed() const { return m_depthSpeed; }
  bool GroundLine() const { return m_groundLine; }
  const SnowFlake& Flake(int index) const { return m_flakes[index]; }

  // The flake pictures, "雪.bmp", "雪2.bmp" and "雪3.bmp" (Shift_JIS names).
  static std::string ImageName(int index);
  CDirectDrawSurface& Image(int index) { return m_images[index]; }
  // Loads each picture not loaded yet; a missing one is reported and its flakes are not drawn.
  // True when all three are there.
  bool LoadImages();

 private:
  void ClearRecords() override;
  void Spawn(int index, particles::SpawnMode mode) override;
  void SetStartDelay(int index, int frames) override { m_flakes[index].startDelay = frames; }
  void SetDirection(int index, int direction) override { m_flakes[index].direction = direction; }
  void Frame(CDirectDrawSurface& target, particles::DirtyArea& dirty) override;

  double m_speed = 0.0;
  int m_sizePercent = 50;
  int m_zoomPercent = 20;
  double m_depthSpeed = 0.0;
  bool m_groundLine = true;
  std::array<CDirectDrawSurface, kImageCount> m_images;
  std::array<SnowFlake, kRecordCount> m_flakes{};
};
