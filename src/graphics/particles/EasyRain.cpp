// Rain: spawn and the per-frame step of every drop. Compiled with -ffp-contract=off.
#include "graphics/particles/EasyRain.h"

#include <algorithm>
#include <cstdlib>

#include "core/Random.h"
#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"

using namespace particles;

// Steps each drop as a line along its direction of travel. A record waits out its start delay,
// spawns in one frame and from the next one moves, then is drawn at its new place; once out of
// bounds it is marked inactive and spawns again a frame later.
CEasyRain::CEasyRain() : CEasyEffect("CEasyRain", sjis(u8"CEasyRain::【簡易雨クラス】"), kMaxCount, 0, 5) {}

void CEasyRain::Setup(int count, int angle, int speed, int rand, int lineFactorPercent) {
  SetCount(count);
  SetSpeed(speed);
  SetRand(rand);
  m_lineFactorPercent = std::clamp(lineFactorPercent, 1, 100);
  SetAngle(angle);
}

void CEasyRain::ClearRecords() {
  m_drops.fill(RainDrop{});
}

void CEasyRain::Spawn(int index, SpawnMode mode) {
  RainDrop& d = m_drops[index];
  d.active = 1;
  const Vec2 p = SpawnPosition(mode);
  d.x = p.x;
  d.y = p.y;
  d.size = Random().Below(90) + 10;
  // Integer division comes first: size 45 gives 22 * 3 = 66, not 67.
  d.speedBonus = d.size / 2 * 3;
  d.direction = RandomDirection();
  d.lineFactor = m_lineFactorPercent * d.size / 100;
}

void CEasyRain::Frame(CDirectDrawSurface& target, DirtyArea& dirty) {
  for (int i = 0; i < Count(); ++i) {
    RainDrop& d = m_drops[i];
    if (d.startDelay > 0) {
      --d.startDelay;
      continue;
    }
    if (!d.active) {
      Spawn(i, SpawnMode::kNormal);
      continue;
    }
    const Vec2 u = Polar(d.direction, 1.0);
    const double step = static_cast<double>(int64_t(m_speed) + d.speedBonus);
    d.x += step * u.x;
    d.y += step * u.y;
    // A drop that leaves is still drawn this frame.
    if (OutOfBounds(d.x, d.y)) d.active = 0;
    // At the default line factor of 30 the floor of 15 decides for every size: size 70 has
    // lineFactor 21, and 70 * 21 / 100 = 14. At factor 100 the same drop gets 49.
    const int intensity = std::max(15, (140 - d.size) * d.lineFactor / 100);
    const double length = 2 * d.size;
    const int x0 = TruncToInt(d.x), y0 = TruncToInt(d.y);
    const int x1 = TruncToInt(d.x + length * u.x), y1 = TruncToInt(d.y + length * u.y);
    target.DrawLine(x0, y0, x1, y1, intensity);
    dirty.Add(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1);
  }
}
