// CUpdateImageCross_Direction.
#include "graphics/transition/UpdateImageCross_Direction.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

// Slides a grey mask across the screen and blends the pictures through the plane it leaves behind.
// Start derives the number of steps from the screen's extent, Step turns time into a step, and
// PlaceMask rebuilds the whole plane for that step, so no frame depends on the one before.
void CUpdateImageCross_Direction::Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask,
                                        int direction, TransitionCaller caller) {
  m_mask = mask;
  m_direction = direction >= kLeft && direction <= kBottom ? direction : kLeft;
  Begin(target, duration, std::move(caller));
  const int extent = m_direction == kLeft || m_direction == kRight ? ScreenWidth() : ScreenHeight();
  // An extent of 1024 gives 384 steps of 8 pixels, 3072 in all. The lower bound of 1 keeps
  // StepTiming::For from dividing by zero when there is no destination.
  m_total = std::max(1, 3 * extent / 8);
  m_timing = StepTiming::For(m_duration, uint32_t(m_total));
  m_work.Destroy();
  (void)m_work.Create(ScreenWidth(), ScreenHeight());
}

int CUpdateImageCross_Direction::StepAt(uint32_t elapsed) const {
  return int(std::min<uint64_t>(uint64_t(m_total), uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateImageCross_Direction::PlaceMask(int step) {
  const int w = m_work.Width(), h = m_work.Height(), offset = kPixelsPerStep * step;
  // The mask's rectangle (x, y, w, h); the side it has passed becomes new (255), the rest stays old (0).
  int x = 0, y = 0;
  (void)m_work.Fill(0);
  switch (m_direction) {
    case kLeft:
      // At step 1 with w = 1024, x is -1016 and the mask shows only its last 8 columns. At step
      // 256 x is 1024: the mask has left and the plane is wholly 255, which it stays for the last
      // third of the slide.
      x = offset - w;
      (void)m_work.FillRect(0, 0, x, h, 255);
      break;
    case kRight:
      x = w - offset;
      (void)m_work.FillRect(x + w, 0, w - (x + w), h, 255);
      break;
    case kTop:
      y = offset - h;
      (void)m_work.FillRect(0, 0, w, y, 255);
      break;
    default:
      y = h - offset;
      (void)m_work.FillRect(0, y + h, w, h - (y + h), 255);
      break;
  }
  if (m_mask && m_mask->HasStorage()) (void)m_work.Blt(x, y, w, h, *m_mask, 0, 0, 0);
}

void CUpdateImageCross_Direction::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  const uint32_t t = Elapsed();
  const int s = StepAt(t);
  if (!dst || !m_work.HasStorage() || s >= m_total) {
    ShowNew();
    return Finish();
  }
  // This comes after the end test, so pictures without pixel memory skip frames but the transition
  // still finishes on time.
  if (!m_target.oldPicture || !m_target.oldPicture->HasPixelMemory() || !m_target.newPicture ||
      !m_target.newPicture->HasPixelMemory())
    return;
  if (s == 0) return ShowOld();
  PlaceMask(s);
  dst->MaskBlend(m_target.oldPicture, m_target.newPicture, m_work);
}
