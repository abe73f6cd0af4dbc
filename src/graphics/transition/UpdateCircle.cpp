// CUpdateCircle.
#include "graphics/transition/UpdateCircle.h"

#include <algorithm>
#include <cstring>

#include "graphics/DirectDrawSurface.h"
#include "graphics/transition/EffectTables.h"

void CUpdateCircle::Start(const TransitionTarget& target, uint32_t duration, int shape, TransitionCaller caller) {
  m_shape = shape == kAngular ? kAngular : kRadial;
  // The tables are built on the first use, before the clock starts, so the build takes none of the
  // transition's time.
  const int w = target.destination ? target.destination->GetWidth() : 0;
  const int h = target.destination ? target.destination->GetHeight() : 0;
  m_tables->BuildEffectTables(w, h);
  if (m_mask.size() != size_t(w) * size_t(h)) m_mask.assign(size_t(w) * size_t(h), 0);
  Begin(target, duration, std::move(caller));
}

int CUpdateCircle::BaseAt(uint32_t elapsed) const {
  const uint64_t q = (uint64_t(elapsed) * 1024 / m_duration) % (uint64_t(1) << 22);
  if (m_shape == kRadial) return int(std::min<uint64_t>(1023, q));
  // The sweep starts half the table below zero, so it takes one and a half durations.
  return q >= 1536 ? 1023 : int(q) - 512;
}

void CUpdateCircle::FillMask(int base) {
  const int w = m_tables->Width(), h = m_tables->Height();
  const uint8_t* level = m_tables->LevelTable();
  const uint16_t* table = m_shape == kRadial ? m_tables->RadialTable() : m_tables->AngularTable();
  for (int y = 0; y < h; y += kBlock) {
    uint8_t* row = m_mask.data() + size_t(y) * size_t(w);
    const uint16_t* t = table + size_t(y) * size_t(w);
    // One table value per block, read at its top-left pixel, for all 16 bytes.
    for (int x = 0; x < w; x += kBlock) {
      int e = base + t[x];
      e = m_shape == kRadial ? std::min(e, 1023) : std::clamp(e, 0, 1023);
      std::memset(row + x, level[e], size_t(std::min(kBlock, w - x)));
    }
    for (int j = 1; j < kBlock && y + j < h; ++j) std::memcpy(row + size_t(j) * size_t(w), row, size_t(w));
  }
}

void CUpdateCircle::Step() {
  CDirectDrawSurface* dst = m_target.destination;
  if (!dst || !m_tables->IsBuilt() || m_mask.size() != size_t(m_tables->Width()) * size_t(m_tables->Height()))
    return Finish();
  const int base = BaseAt(Elapsed());
  FillMask(base);
  dst->MaskBlend(m_target.oldPicture, m_target.newPicture, m_mask.data());
  if (base == 1023) Finish();
}
