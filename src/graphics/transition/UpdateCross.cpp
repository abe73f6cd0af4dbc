// CUpdateCross.
#include "graphics/transition/UpdateCross.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

// Fades the old picture into the new one inside one rectangle. Start fixes the step timing and the
// area; Step then works out the level afresh from the elapsed time, so a late frame skips levels
// instead of prolonging the fade.
void CUpdateCross::Start(const TransitionTarget& target, uint32_t duration, TransitionCaller caller,
                         pixel::SurfaceRect area) {
  m_timing = StepTiming::For(duration, 256);
  m_area = area;
  Begin(target, duration, std::move(caller));
  // The screen size is read from m_target, which Begin has just stored, so an empty area can only
  // be filled in after it.
  if (m_area.IsEmpty()) m_area = {0, 0, ScreenWidth(), ScreenHeight()};
}

int CUpdateCross::LevelAt(uint32_t elapsed) const {
  // The fade ends when this reaches 255, not at the duration itself: 1000 ms gives period 3 and
  // size 1, so 765 ms; 100 ms gives size 2, so 128 ms.
  return int(std::min<uint64_t>(255, uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateCross::Step() {
  const uint32_t t = Elapsed();
  const int level = LevelAt(t);
  const int w = m_area.right - m_area.left, h = m_area.bottom - m_area.top;
  CDirectDrawSurface* dst = m_target.destination;
  if (!dst) return Finish();
  if (level >= 255) {
    dst->BitBlt(m_area.left, m_area.top, w, h, m_target.newPicture, m_area.left, m_area.top, 0);
    return Finish();
  }
  if (m_timing.Steps(t) == 0) {
    dst->BitBlt(m_area.left, m_area.top, w, h, m_target.oldPicture, m_area.left, m_area.top, 0);
    return;
  }
  dst->CrossFadeBlt(m_target.oldPicture, m_area.left, m_area.top, w, h, m_target.newPicture, m_area.left, m_area.top,
                    level);
}
