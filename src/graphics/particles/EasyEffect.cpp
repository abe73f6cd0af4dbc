// The weather effects' common part: start and stop, the shared parameters, the spawn line, loading pictures.
#include "graphics/particles/EasyEffect.h"

#include <algorithm>

#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"

namespace particles {

// Runs the frame cycle that the concrete effects plug into: the task callback calls Update, which
// hands Frame the target and a fresh DirtyArea, then adds the collected union to the target once.
// Start links the task, clears the records, and then spawns or delays each one below the count.
// The angle and the spawn line change together, since SpawnPosition reads the line while
// RandomDirection reads the angle.
void DirtyArea::Add(int64_t left, int64_t top, int64_t right, int64_t bottom) {
  if (!m_any) {
    m_any = true;
    m_left = left, m_top = top, m_right = right, m_bottom = bottom;
    return;
  }
  m_left = std::min(m_left, left);
  m_top = std::min(m_top, top);
  m_right = std::max(m_right, right);
  m_bottom = std::max(m_bottom, bottom);
}

// Clips in 64 bits before narrowing to int, so far-off coordinates cannot wrap. On a target 640
// wide, 600..700 becomes 600..640, while 650..700 ends with left above right and adds nothing.
void DirtyArea::ApplyTo(CDirectDrawSurface& target) const {
  if (!m_any) return;
  const int64_t left = std::max<int64_t>(m_left, 0), top = std::max<int64_t>(m_top, 0);
  const int64_t right = std::min<int64_t>(m_right, target.GetWidth());
  const int64_t bottom = std::min<int64_t>(m_bottom, target.GetHeight());
  if (left < right && top < bottom) target.AddDirtyRect(int(left), int(top), int(right), int(bottom));
}

}  // namespace particles

using namespace particles;

CEasyEffect::CEasyEffect(const char* name, const std::string& description, int count, int angle, int rand)
    : m_count(count), m_angle(angle), m_rand(rand), m_line(MakeSpawnLine(angle)) {
  m_name = name;
  m_description = description;
  SetCallback(1, [this] {
    Update();
    return 0u;
  });
}

CEasyEffect::~CEasyEffect() {
  // An effect that goes while linked must not leave a dangling node in the list.
  if (Manager().Contains(this)) Manager().Unlink(this);
}

void CEasyEffect::Start(CDirectDrawSurface* target, uint32_t priority, bool now, bool enabled) {
  // An End earlier in this pass left the end flag set; the sweep would unlink the task we start now.
  m_endFlag = 0;
  CTask::Start(priority);
  m_target = target;
  // Clearing comes first, or it would wipe the spawns and delays set below.
  ClearRecords();
  if (now) {
    for (int i = 0; i < m_count; ++i) Spawn(i, SpawnMode::kSpread);
  } else {
    for (int i = 0; i < m_count; ++i) SetStartDelay(i, Random().Below(kStartDelayFrames));
  }
  m_enabled = enabled;
}

void CEasyEffect::Stop() {
  if (IsRunning()) End();
}

bool CEasyEffect::IsOn() const {
  return m_endFlag == 0 && IsRunning();
}

void CEasyEffect::SetAngle(int degrees) {
  m_angle = degrees;
  m_line = MakeSpawnLine(degrees);
  // RandomDirection reads m_angle, so the new angle must already be stored here.
  for (int i = 0; i < m_count; ++i) SetDirection(i, RandomDirection());
}

void CEasyEffect::SetCount(int count) {
  m_count = std::clamp(count, 0, kMaxCount);
}

void CEasyEffect::SetRand(int rand) {
  m_rand = std::clamp(rand, 1, kMaxRand);
}

void CEasyEffect::Update() {
  if (!m_enabled || m_paused || !m_target || !m_target->HasPixelMemory()) return;
  DirtyArea dirty;
  Frame(*m_target, dirty);
  dirty.ApplyTo(*m_target);
}

CRandom& CEasyEffect::Random() {
  return EngineRandom();
}

int CEasyEffect::RandomBelow(int n) {
  return Random().Below(n);
}

// The sum is widened to 64 bits so it cannot overflow before it is reduced: angle 350 plus a draw
// of 15 gives 365, which becomes 5.
int CEasyEffect::RandomDirection() {
  return ReduceDegrees(int64_t(m_angle) + Random().Below(m_rand));
}

// Each branch takes exactly two draws: r = 4 leads to 90..99, r = 39 to 30..69 and r = 40 to
// 0..29.
double CEasyEffect::RandomDepth() {
  const int r = Random().Below(100);
  if (r <= 4) return Random().Below(10) + 90;
  if (r < 40) return Random().Below(40) + 30;
  return Random().Below(30);
}

Vec2 CEasyEffect::SpawnPosition(SpawnMode mode) {
  const double c = Random().Below(1400);
  Vec2 p{m_line.origin.x + c * m_line.normal.x, m_line.origin.y + c * m_line.normal.y};
  if (mode == SpawnMode::kSpread) {
    const double e = Random().Below(1000);
    p.x += e * m_line.direction.x;
    p.y += e * m_line.direction.y;
  }
  return p;
}

bool CEasyEffect::LoadImage(const std::string& name, CDirectDrawSurface& surface) {
  if (surface.HasPixelMemory()) return true;
  // LoadSurface returns 1 even when nothing could be read, so the pixel memory decides whether
  // this worked.
  LoadSurface(name.c_str(), &surface);
  if (surface.HasPixelMemory()) return true;
  GameErrorLog().ReportDetail(sjis(u8"[×]エフェクトの画像が読み込めませんでした"), name);
  return false;
}
