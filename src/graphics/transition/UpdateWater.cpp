// CUpdateWater.
#include "graphics/transition/UpdateWater.h"

#include <algorithm>
#include <cstring>

#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceAccess.h"
#include "graphics/transition/EffectTables.h"

using namespace pixel;

void CUpdateWater::Start(const TransitionTarget& target, CDirectDrawSurface* work, TransitionCaller caller) {
  m_work = work;
  // The step rules of the cross-fade on 3000 ms: a level every 11 ms.
  m_timing = StepTiming::For(kDuration, 256);
  if (target.destination) m_tables->BuildWaterTables(target.destination->GetWidth(), target.destination->GetHeight());
  Begin(target, kDuration, std::move(caller));
}

int CUpdateWater::LevelAt(uint32_t elapsed) const {
  return int(std::min<uint64_t>(255, uint64_t(m_timing.Steps(elapsed)) * m_timing.size));
}

namespace {

// Each 2 x 2 block at even (x, y) is copied from the faded picture at column u: the ring map gives the
// block its place on the wave, the wave its displacement at amplitude h.
template <int Bytes>
void Ripple(const View& dv, const View& wv, const CEffectTables& tables, uint32_t phase, int amplitude) {
  const int width = std::min({dv.width, wv.width, tables.RingWidth()});
  const int height = std::min({dv.height, wv.height, tables.RingHeight()});
  if (width < 2) return;
  const uint8_t* wave = tables.WaveTable();
  const int8_t* shift = tables.DisplacementTable() + amplitude;
  for (int y = 0; y < height; y += 2) {
    const uint32_t* rings = tables.RingTable() + size_t(y) * size_t(tables.RingWidth());
    const int rows = std::min(2, height - y);
    for (int x = 0; x < width; x += 2) {
      const int u = std::clamp(x + shift[size_t(wave[(rings[x] - phase) & 1023]) * 256], 0, width - 2);
      const size_t bytes = size_t(std::min(2, width - x)) * Bytes;
      for (int j = 0; j < rows; ++j)
        std::memcpy(dv.Row(y + j) + size_t(x) * Bytes, wv.Row(y + j) + size_t(u) * Bytes, bytes);
    }
  }
}

}  // namespace

void CUpdateWater::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  const uint32_t t = Elapsed();
  const int c = LevelAt(t);
  if (!dst || !m_work || c >= 255) {
    ShowNew();
    return Finish();
  }
  if (c == 0) return;
  const int w = ScreenWidth(), h = ScreenHeight();
  m_work->CrossFadeBlt(m_target.oldPicture, 0, 0, w, h, m_target.newPicture, 0, 0, c);
  const int amplitude = c < 128 ? 2 * c : 2 * (255 - c);
  // The phase runs backwards, so the rings move outwards; modulo 1024 of a negative sum is its low bits.
  const uint32_t phase = t / 10;
  dst->AddDirtyRect(0, 0, w, h);
  if (!m_tables->HasWaterTables() || !BlitPair(dst, m_work)) return;
  LockedSurface d(dst), work(m_work);
  if (!d.Ok() || !work.Ok()) return;
  switch (BytesPerPixel(dst->GetPixelFormat())) {
    case 2:
      Ripple<2>(d.view(), work.view(), *m_tables, phase, amplitude);
      break;
    case 3:
      Ripple<3>(d.view(), work.view(), *m_tables, phase, amplitude);
      break;
    default:
      if (IsKnownFormat(dst->GetPixelFormat())) Ripple<4>(d.view(), work.view(), *m_tables, phase, amplitude);
      break;
  }
}
