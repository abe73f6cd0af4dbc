// CUpdatePattern.
#include "graphics/transition/UpdatePattern.h"

#include <algorithm>
#include <climits>

#include "graphics/DirectDrawSurface.h"

namespace {
// extent / tile rounded to the nearest integer, halves up.
int RoundedCount(int extent, int tile) {
  // For an extent of 1024 and a tile of 150 this is 2198 / 300 = 7 tiles, or 1050 pixels, which is
  // why Step limits the covered size to the screen.
  return int((2 * int64_t(extent) + tile) / (2 * int64_t(tile)));
}
}  // namespace

// The arguments are checked before any member changes, so a refused call leaves a running
// transition as it was. The tile counts follow Begin because they need the stored destination's
// size.
bool CUpdatePattern::Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* pattern, int n,
                           int tileWidth, int tileHeight, TransitionCaller caller) {
  if (n < 0 || tileWidth <= 0 || tileHeight <= 0) return false;
  m_pattern = pattern;
  m_frames = uint32_t(n) + 1;
  m_tileWidth = tileWidth;
  m_tileHeight = tileHeight;
  m_timing = StepTiming::For(duration, m_frames);
  Begin(target, duration, std::move(caller));
  m_columns = RoundedCount(ScreenWidth(), tileWidth);
  m_rows = RoundedCount(ScreenHeight(), tileHeight);
  return true;
}

int CUpdatePattern::FrameAt(uint32_t elapsed) const {
  const uint32_t s = m_timing.Steps(elapsed);
  if (s == 0) return -1;
  // With n = 9 and 1000 ms the period is 100: frame 1 comes at 100 ms and frame 9, the last, at
  // 900 ms. As s is at least 1 here, frame 0 is returned only when n is 0.
  return int(std::min<uint64_t>(m_frames - 1, uint64_t(s) * m_timing.size));
}

void CUpdatePattern::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  if (!dst) return Finish();
  const int f = FrameAt(Elapsed());
  if (f < 0) return ShowNew();
  // The tiles do not overlap, so the new picture under all of them is one copy.
  const int64_t coveredW = std::min<int64_t>(ScreenWidth(), int64_t(m_columns) * m_tileWidth);
  const int64_t coveredH = std::min<int64_t>(ScreenHeight(), int64_t(m_rows) * m_tileHeight);
  dst->BitBlt(0, 0, int(coveredW), int(coveredH), m_target.newPicture, 0, 0, 0);
  // Worked out in 64 bits, since a high frame number times a wide tile can exceed int; such an
  // offset skips the tiles instead of wrapping.
  const int64_t sx = int64_t(f) * m_tileWidth;
  if (m_pattern && sx <= INT_MAX) {
    for (int row = 0; row < m_rows; ++row)
      for (int column = 0; column < m_columns; ++column)
        dst->BitBlt(column * m_tileWidth, row * m_tileHeight, m_tileWidth, m_tileHeight, m_pattern, int(sx), 0, 2);
  }
  if (f == int(m_frames - 1)) Finish();
}
