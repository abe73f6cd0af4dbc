// CUpdateImageCross.
#include "graphics/transition/UpdateImageCross.h"

#include <algorithm>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/transition/TransitionKernels.h"

// Fades through a grey mask using a single position from 0 to 511 that spans both halves of the
// effect. Each Step turns the elapsed time into that position, rebuilds the work plane row by row
// from the mask, and blends the two pictures through it. The mask is only borrowed, while the work
// plane is created in Start and released by Finish.
void CUpdateImageCross::Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask,
                              TransitionCaller caller) {
  m_mask = mask;
  m_timing = StepTiming::For(duration, 512);
  Begin(target, duration, std::move(caller));
  m_work.Destroy();
  (void)m_work.Create(ScreenWidth(), ScreenHeight());
}

int CUpdateImageCross::PositionAt(uint32_t elapsed) const {
  // With 1000 ms both period and size are 1, so 511 is reached after 511 ms; with 250 ms the size
  // is 2 and it takes 256 ms.
  return int(std::min<uint64_t>(511, uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

void CUpdateImageCross::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  const uint32_t t = Elapsed();
  const int p = PositionAt(t);
  if (!dst || !m_work.HasStorage() || p >= 511) {
    ShowNew();
    return Finish();
  }
  if (m_timing.Steps(t) == 0) return ShowOld();
  const bool simd = pixel::SimdEnabled(), sse2 = pixel::UseSse2();
  std::vector<uint8_t> scratch;
  for (int y = 0; y < m_work.Height(); ++y) {
    // The scratch buffer is declared outside the loop so that its storage can serve every row.
    const uint8_t* m = transition::kernels::MaskRow(m_mask, y, m_work.Width(), scratch);
    transition::kernels::ImageCrossRow(m_work.Row(y), m, m_work.Width(), p, simd, sse2);
  }
  dst->MaskBlend(m_target.oldPicture, m_target.newPicture, m_work);
}
