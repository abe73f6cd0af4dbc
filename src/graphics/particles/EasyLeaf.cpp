// Falling leaves: spawn, the per-frame step, and the far-to-near order. Compiled with -ffp-contract=off.
#include "graphics/particles/EasyLeaf.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "platform/Sjis.h"

using namespace particles;

// Moves, turns and draws leaves held in a fixed array of records. StepLeaf takes each record
// through three states: waiting out its start delay, inactive and due to spawn, or falling until
// it leaves the bounds or sinks past the ground line. Frame sorts the records by depth, then steps
// each one once through m_order. Images and layouts share an index, so sheet i is cut up by layout
// i.
CEasyLeaf::CEasyLeaf() : CEasyEffect("CEasyLeaf", sjis(u8"CEasyLeaf::【簡易葉クラス】"), 300, 10, 10) {}

void CEasyLeaf::Setup(int count, int angle, double speed, int rand, int sizePercent, int zoomPercent, double depthSpeed,
                      double spin) {
  SetCount(count);
  SetSpeed(speed);
  SetRand(rand);
  m_sizePercent = std::clamp(sizePercent, 1, 100);
  m_zoomPercent = std::clamp(zoomPercent, 1, 100);
  m_depthSpeed = std::clamp(depthSpeed, 0.0, 100.0);
  // A spin of at most one turn a frame lets StepLeaf bring the rotation back into range with a
  // single wrap.
  m_spin = std::isfinite(spin) ? std::clamp(spin, -1024.0, 1024.0) : 0.0;
  SetAngle(angle);
  m_groundLine = true;
}

void CEasyLeaf::SetLayout(int index, const LeafLayout& layout) {
  if (index < 0 || index >= kLayoutCount) return;
  // At least one frame keeps the random frame pick in Spawn within a non-empty range.
  m_layouts[index] = LeafLayout{std::max(layout.frameWidth, 1), std::max(layout.frameHeight, 1),
                                std::max(layout.frameCount, 1), std::max(layout.frameDelay, 0)};
}

void CEasyLeaf::ResetLayouts() {
  m_layouts.fill(LeafLayout{});
}

std::string CEasyLeaf::ImageName(int index) {
  static const char* const names[kImageCount] = {"chaha00.bmp", "chaha01.bmp", "chaha02.bmp"};
  return names[index];
}

bool CEasyLeaf::LoadImages() {
  return CEasyEffect::LoadImages(m_images, &ImageName);
}

void CEasyLeaf::ClearRecords() {
  m_leaves.fill(Leaf{});
}

void CEasyLeaf::Spawn(int index, SpawnMode mode) {
  Leaf& l = m_leaves[index];
  SpawnFalling(l, mode, m_depthSpeed, kImageCount);
  l.speedFactor = 0.1 * l.z + 1.0;
  l.size = TruncToInt(l.z * m_sizePercent * 0.01);
  l.spin = m_spin;
  l.rotation = Random().Below(1024);
  const LeafLayout& layout = m_layouts[l.image];
  // Count and delay are copied, so a SetLayout during the fall reaches them at the next spawn,
  // while StepLeaf reads width and height afresh.
  l.frameCount = layout.frameCount;
  l.frame = Random().Below(l.frameCount);
  l.frameTimer = 0;
  l.frameDelay = layout.frameDelay + Random().Below(3);
}

void CEasyLeaf::Frame(CDirectDrawSurface& target, DirtyArea& dirty) {
  // Far bands first, index order within a band. The band is taken once, before any leaf moves, so a
  // leaf whose depth crosses into a later band is not stepped a second time in the same frame.
  std::array<int, kDepthBands + 1> start{};
  // A counting sort: depths 12, 5 and 3 give bands 1, 0 and 0, so those bands start at slots 2 and
  // 0 and m_order becomes 1, 2, 0.
  for (int i = 0; i < Count(); ++i) ++start[DepthBand(m_leaves[i].z) + 1];
  for (int b = 1; b <= kDepthBands; ++b) start[b] += start[b - 1];
  for (int i = 0; i < Count(); ++i) m_order[start[DepthBand(m_leaves[i].z)]++] = uint16_t(i);
  for (int k = 0; k < Count(); ++k) StepLeaf(m_order[k], target, dirty);
}

void CEasyLeaf::StepLeaf(int index, CDirectDrawSurface& target, DirtyArea& dirty) {
  Leaf& l = m_leaves[index];
  if (l.startDelay > 0) {
    --l.startDelay;
    return;
  }
  if (!l.active) {
    Spawn(index, SpawnMode::kNormal);
    return;
  }
  const Vec2 u = Polar(l.direction, 1.0);
  // Zoom percent 1..80 with zoom 80, as 1024ths.
  const int64_t percent = std::min<int64_t>(int64_t(TruncToInt(l.z)) * m_zoomPercent / 100, 1 << 16) + 1;
  // Depth 50 at zoom 80 gives 41 percent, and 41 * 1024 / 100 = 419.
  const double zoom = static_cast<double>(percent * 1024 / 100);
  CDirectDrawSurface& image = m_images[l.image];
  const LeafLayout& layout = m_layouts[l.image];
  const int64_t frameLeft = int64_t(layout.frameWidth) * l.frame;
  if (image.HasPixelMemory() && frameLeft < image.GetWidth()) {
    const int x = TruncToInt(l.x), y = TruncToInt(l.y);
    if (target.RotateBlt(x, y, &image, int(frameLeft), 0, layout.frameWidth, layout.frameHeight, TruncToInt(l.rotation),
                         zoom) == 0) {
      // The square the turned frame can cover, about the frame's centre.
      const int64_t side = std::min<int64_t>(std::max(layout.frameWidth, layout.frameHeight), 1 << 20);
      // Half the scaled side, times 1.5 because a turned square reaches out to its half diagonal,
      // about 1.414 times as far; zoom 419 and side 80 give 24 + 2 = 26.
      const int64_t half = int64_t(zoom * double(side) / 2048.0 * 1.5) + 2;
      const int64_t cx = int64_t(x) + layout.frameWidth / 2, cy = int64_t(y) + layout.frameHeight / 2;
      dirty.Add(cx - half, cy - half, cx + half + 1, cy + half + 1);
    }
  }
  const double step = m_speed + l.speedFactor;
  l.x += step * u.x;
  l.y += step * u.y;
  l.z += l.depthSpeed;
  l.rotation += l.spin;
  if (l.rotation >= 1024.0) l.rotation -= 1024.0;
  if (l.rotation < 0.0) l.rotation += 1024.0;
  // Adding 1024 to a tiny negative value can round to exactly 1024.0, which is outside the range;
  // this sets it to 0.
  if (!(l.rotation >= 0.0 && l.rotation < 1024.0)) l.rotation = 0.0;
  l.speedFactor = 0.1 * l.z + 1.0;
  l.size = TruncToInt(l.z * m_sizePercent * 0.01);
  if (++l.frameTimer >= l.frameDelay) {
    l.frameTimer = 0;
    if (++l.frame >= l.frameCount) l.frame = 0;
  }
  if (OutOfBounds(l.x, l.y)) l.active = 0;
  if (m_groundLine && BelowGround(l.y, l.z, kGroundY)) l.active = 0;
}
