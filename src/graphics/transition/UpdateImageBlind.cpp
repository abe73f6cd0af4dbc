// CUpdateImageBlind.
#include "graphics/transition/UpdateImageBlind.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"
#include "graphics/transition/TransitionKernels.h"

// Reveals the new picture pixel by pixel: the elapsed time becomes a level, the level thresholds
// the grey mask into a work plane, and that plane picks between the two pictures. Start must run
// Begin before it creates the plane, whose size comes from the stored destination. The plane lives
// until Finish releases it.
void CUpdateImageBlind::Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask,
                              TransitionCaller caller) {
  m_mask = mask;
  m_timing = StepTiming::For(duration, 256);
  Begin(target, duration, std::move(caller));
  m_work.Destroy();
  (void)m_work.Create(ScreenWidth(), ScreenHeight());
}

int CUpdateImageBlind::LevelAt(uint32_t elapsed) const {
  return int(std::min<uint64_t>(255, uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateImageBlind::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  const uint32_t t = Elapsed();
  const int level = LevelAt(t);
  // A plane that could not be created ends the transition at once on the new picture, so the
  // caller is still told.
  if (!dst || !m_work.HasStorage() || level >= 255) {
    ShowNew();
    return Finish();
  }
  if (m_timing.Steps(t) == 0) return ShowOld();
  if (m_mask && m_mask->HasStorage()) {
    // Only the overlap is thresholded, so a mask smaller than the screen is not read past its
    // edge.
    const int width = std::min(m_work.Width(), m_mask->Width()), height = std::min(m_work.Height(), m_mask->Height());
    for (int y = 0; y < height; ++y) transition::kernels::ThresholdRow(m_work.Row(y), m_mask->Row(y), width, level);
  }
  dst->MaskBlend(m_target.oldPicture, m_target.newPicture, m_work);
}
