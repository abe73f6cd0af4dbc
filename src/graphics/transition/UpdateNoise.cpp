// CUpdateNoise.
#include "graphics/transition/UpdateNoise.h"

#include <algorithm>

#include "core/Random.h"
#include "graphics/DirectDrawSurface.h"

// Fades in two phases that share one level calculation: old picture to noise, then noise to new
// picture. Step refills the work surface with noise on each frame it blends, and m_phase selects
// which pair is mixed. The clock is restarted between the phases, so the elapsed time counts from
// the current phase.
void CUpdateNoise::Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* work,
                         TransitionCaller caller, pixel::SurfaceRect area) {
  m_work = work;
  m_phase = 1;
  m_area = area;
  const uint32_t half = std::max<uint32_t>(1, (duration ? duration : 1) / 2);
  m_timing = StepTiming::For(half, 256);
  if (m_random) {
    // Two separate declarators fix the order of the draws; within one expression it would be
    // unspecified, and a fixed seed might not repeat.
    const uint32_t high = uint32_t(m_random->Next()), low = uint32_t(m_random->Next());
    CDirectDrawSurface::SetNoiseState(high << 15 | low);
  }
  Begin(target, duration, std::move(caller));
  if (m_area.IsEmpty()) m_area = {0, 0, ScreenWidth(), ScreenHeight()};
}

int CUpdateNoise::LevelAt(uint32_t elapsed) const {
  return int(std::min<uint64_t>(255, uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateNoise::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  if (!dst || !m_work) {
    ShowNew();
    return Finish();
  }
  const uint32_t t = Elapsed();
  const int x = m_area.left, y = m_area.top, w = m_area.right - m_area.left, h = m_area.bottom - m_area.top;
  if (m_timing.Steps(t) == 0) {
    // Phase 2 draws nothing here: the last frame of phase 1, at level 255, is still in place.
    if (m_phase == 1) dst->BitBlt(x, y, w, h, m_target.oldPicture, x, y, 0);
    return;
  }
  const int level = LevelAt(t);
  m_work->Noise(x, y, w, h);
  if (m_phase == 1) {
    dst->CrossFadeBlt(m_target.oldPicture, x, y, w, h, m_work, x, y, level);
    if (level >= 255) {
      m_phase = 2;
      // Without the restart the next Step would still find level 255 and finish without fading the
      // noise out.
      RestartClock();
    }
    return;
  }
  // At 255 the cross-fade is a copy of the new picture: the last frame is the end.
  dst->CrossFadeBlt(m_work, x, y, w, h, m_target.newPicture, x, y, level);
  if (level >= 255) Finish();
}
