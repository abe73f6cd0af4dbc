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
// block its place on the wave, the wave its displacement at amplitude h. The index (G + phase) mod 1024
// takes one of 32 values (G is a multiple of 32), so the displacement of each is worked out per frame.
template <int Bytes>
void Ripple(const View& dv, const View& wv, const CEffectTables& tables, uint32_t phase, int amplitude) {
  const int width = std::min({dv.width, wv.width, tables.RingWidth()});
  const int height = std::min({dv.height, wv.height, tables.RingHeight()});
  if (width < 2) return;
  int shift[32];
  for (uint32_t k = 0; k < 32; ++k)
    shift[k] =
        tables.DisplacementTable()[size_t(tables.WaveTable()[(k * 32 - phase) & 1023]) * 256 + size_t(amplitude)];
  const size_t blocksPerRow = size_t(tables.RingWidth() + 1) / 2;
  for (int y = 0; y < height; y += 2) {
    const uint8_t* slots = tables.RingSlots() + size_t(y / 2) * blocksPerRow;
    uint8_t* d0 = dv.Row(y);
    const uint8_t* w0 = wv.Row(y);
    if (y + 1 < height) {
      uint8_t* d1 = dv.Row(y + 1);
      const uint8_t* w1 = wv.Row(y + 1);
      int x = 0;
      for (; x + 1 < width; x += 2) {
        const int u = std::clamp(x + shift[slots[x / 2]], 0, width - 2);
        std::memcpy(d0 + size_t(x) * Bytes, w0 + size_t(u) * Bytes, 2 * Bytes);
        std::memcpy(d1 + size_t(x) * Bytes, w1 + size_t(u) * Bytes, 2 * Bytes);
      }
      if (x < width) {
        const int u = std::clamp(x + shift[slots[x / 2]], 0, width - 2);
        std::memcpy(d0 + size_t(x) * Bytes, w0 + size_t(u) * Bytes, Bytes);
        std::memcpy(d1 + size_t(x) * Bytes, w1 + size_t(u) * Bytes, Bytes);
      }
    } else {
      for (int x = 0; x < width; x += 2) {
        const int u = std::clamp(x + shift[slots[x / 2]], 0, width - 2);
        std::memcpy(d0 + size_t(x) * Bytes, w0 + size_t(u) * Bytes, size_t(std::min(2, width - x)) * Bytes);
      }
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
