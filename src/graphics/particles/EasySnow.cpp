// Snow: spawn and the per-frame step of every flake. Compiled with -ffp-contract=off.
#include "graphics/particles/EasySnow.h"

#include <algorithm>

#include "core/Random.h"
#include "platform/Sjis.h"

using namespace particles;

// Draws each flake as a square scaled by its depth, then moves it, so it appears where it stood
// when the frame began. Frame takes the records in index order: a delayed one counts down, an
// inactive one spawns, and one that has left the bounds or passed the ground line spawns again in
// the next frame.
CEasySnow::CEasySnow() : CEasyEffect("CEasySnow", sjis(u8"CEasySnow::【簡易雪クラス】"), 1000, 0, 5) {}

void CEasySnow::Setup(int count, int angle, double speed, int rand, int sizePercent, int zoomPercent,
                      double depthSpeed) {
  SetCount(count);
  SetSpeed(speed);
  SetRand(rand);
  m_sizePercent = std::clamp(sizePercent, 1, 100);
  m_zoomPercent = std::clamp(zoomPercent, 1, 100);
  m_depthSpeed = std::clamp(depthSpeed, 0.0, 100.0);
  SetAngle(angle);
  m_groundLine = true;
}

std::string CEasySnow::ImageName(int index) {
  static const std::string names[kImageCount] = {sjis(u8"雪.bmp"), sjis(u8"雪2.bmp"), sjis(u8"雪3.bmp")};
  return names[index];
}

bool CEasySnow::LoadImages() {
  return CEasyEffect::LoadImages(m_images, &ImageName);
}

void CEasySnow::ClearRecords() {
  m_flakes.fill(SnowFlake{});
}

void CEasySnow::Spawn(int index, SpawnMode mode) {
  SnowFlake& f = m_flakes[index];
  SpawnFalling(f, mode, m_depthSpeed, kImageCount);
  f.speedFactor = Random().Below(2) + 0.1 * f.z + 1.0;
  f.size = TruncToInt(f.z * m_sizePercent * 0.01);
}

void CEasySnow::Frame(CDirectDrawSurface& target, DirtyArea& dirty) {
  for (int i = 0; i < Count(); ++i) {
    SnowFlake& f = m_flakes[i];
    if (f.startDelay > 0) {
      --f.startDelay;
      continue;
    }
    if (!f.active) {
      Spawn(i, SpawnMode::kNormal);
      continue;
    }
    const Vec2 u = Polar(f.direction, 1.0);
    // Side 1..20 with zoom 20; bounded so that a flake grown very deep stays an ordinary rectangle.
    const int side = int(std::min<int64_t>(int64_t(TruncToInt(f.z)) * m_zoomPercent / 100, 1 << 16)) + 1;
    CDirectDrawSurface& image = m_images[f.image];
    if (image.HasPixelMemory()) {
      // Centres the square: depth 50 at zoom 20 gives side 11, so it starts 5 pixels left of and
      // above the position.
      const int x = TruncToInt(f.x) - side / 2, y = TruncToInt(f.y) - side / 2;
      if (target.StretchAdd(x, y, side, side, &image) == 0) dirty.Add(x, y, x + side, y + side);
    }
    const double step = m_speed + f.speedFactor;
    f.x += step * u.x;
    f.y += step * u.y;
    f.z += f.depthSpeed;
    // The 0 or 1 is drawn anew each frame, so a flake at depth 50 moves by the speed plus 6 or 7
    // and its pace wavers.
    f.speedFactor = Random().Below(2) + 0.1 * f.z + 1.0;
    f.size = TruncToInt(f.z * m_sizePercent * 0.01);
    if (OutOfBounds(f.x, f.y)) f.active = 0;
    // The nearer the flake, the lower it may sink: at depth 10 it goes once it is 103 pixels below
    // kGroundY, as 103 * 50 / 468 = 11.
    if (m_groundLine && BelowGround(f.y, f.z, kGroundY)) f.active = 0;
  }
}
