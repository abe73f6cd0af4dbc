// CUpdateBlind.
#include "graphics/transition/UpdateBlind.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

void CUpdateBlind::Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* work,
                         TransitionCaller caller) {
  m_work = work;
  m_last = 0;
  Begin(target, duration, std::move(caller));
  m_total = (ScreenWidth() + 256) / kSlat;
  m_timing = StepTiming::For(m_duration, uint32_t(std::max(1, m_total)));
  if (m_work) m_work->BitBlt(0, 0, ScreenWidth(), ScreenHeight(), m_target.oldPicture, 0, 0, 0);
}

int CUpdateBlind::StepAt(uint32_t elapsed) const {
  return int(std::min<uint64_t>(uint64_t(m_total), uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateBlind::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  const int w = ScreenWidth(), h = ScreenHeight();
  const int s = StepAt(Elapsed());
  if (!dst || !m_work || s >= m_total) {
    ShowNew();
    return Finish();
  }
  // Every step from the last one drawn, so that a slow frame skips none: at step k the slat that
  // started j steps ago (at x = 16 (k - j)) is j + 1 columns wide.
  for (int k = m_last + 1; k <= s; ++k) {
    for (int j = 0; j < kSlat; ++j) {
      const int x = kSlat * (k - j);
      if (x >= 0 && x < w) m_work->BitBlt(x, 0, j + 1, h, m_target.newPicture, x, 0, 0);
    }
  }
  m_last = std::max(m_last, s);
  dst->BitBlt(0, 0, w, h, m_work, 0, 0, 0);
}
