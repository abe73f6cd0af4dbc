// CUpdateMaskCross.
#include "graphics/transition/UpdateMaskCross.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/AlphaPlane.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceAccess.h"
#include "graphics/transition/TransitionKernels.h"

using namespace pixel;

namespace {

// What a mask value does at one threshold: both weights per channel, 256 and 0 for an exact copy.
struct MaskWeights {
  uint16_t oldWeight[256];
  uint16_t newWeight[256];
  // Values up to exactLow take one picture exactly, values from exactHigh on the other.
  int exactLow, exactHigh;
};

MaskWeights WeightsFor(int c, bool reverse) {
  MaskWeights w{};
  for (int m = 0; m < 256; ++m) {
    uint32_t wo, wn;
    if (m <= c) {
      wo = 0, wn = 256;
    } else if (m > c + 7) {
      wo = 256, wn = 0;
    } else {
      wo = CUpdateMaskCross::kRamp[m - c], wn = 255 - wo;
    }
    // Reversed, old and new exchange their parts.
    if (reverse) std::swap(wo, wn);
    w.oldWeight[m] = uint16_t(wo);
    w.newWeight[m] = uint16_t(wn);
  }
  w.exactLow = c;
  w.exactHigh = c + 8;
  return w;
}

template <class F>
void MixPixel(uint8_t* d, const uint8_t* o, const uint8_t* n, uint32_t wo, uint32_t wn) {
  if constexpr (F::kFields) {
    // The fields are widened to 8 bits, mixed and narrowed again.
    const uint32_t po = F::Load(o), pn = F::Load(n);
    uint32_t r = 0;
    for (int c = 0; c < 3; ++c) {
      const int up = c == 1 ? 8 - F::kGreenBits : 3;
      const uint32_t fo = F::Field(po, c) << up, fn = F::Field(pn, c) << up;
      r |= (((fo * wo + fn * wn) >> 8) >> up) << F::kShift[c];
    }
    F::Store(d, r);
  } else {
    for (int k = 0; k < F::kBytes; ++k) d[k] = uint8_t((o[k] * wo + n[k] * wn) >> 8);
  }
}

template <class F>
void DrawRows(const View& dv, const View& ov, const View& nv, const CAlphaPlane* mask, int width, int height,
              const MaskWeights& w, bool sse2) {
  constexpr int kGroup = 16;
  std::vector<uint8_t> scratch;
  for (int y = 0; y < height; ++y) {
    const uint8_t* m = transition::kernels::MaskRow(mask, y, width, scratch);
    uint8_t* d = dv.Row(y);
    const uint8_t* o = ov.Row(y);
    const uint8_t* n = nv.Row(y);
    for (int x0 = 0; x0 < width; x0 += kGroup) {
      const int count = std::min(kGroup, width - x0);
      const size_t at = size_t(x0) * F::kBytes;
      // A group wholly on one side of the soft band is one picture's bytes.
      const int side = transition::kernels::GroupSide(m + x0, count, w.exactLow, w.exactHigh, sse2);
      if (side >= 0) {
        const bool takesNew = w.newWeight[m[x0]] == 256;
        std::memcpy(d + at, (takesNew ? n : o) + at, size_t(count) * F::kBytes);
      } else if constexpr (F::kBytes == 4) {
        transition::kernels::WeightedMix8888(d + at, o + at, n + at, m + x0, count, w.oldWeight, w.newWeight, sse2);
      } else {
        for (int i = 0; i < count; ++i) {
          const size_t p = at + size_t(i) * F::kBytes;
          const uint8_t v = m[x0 + i];
          MixPixel<F>(d + p, o + p, n + p, w.oldWeight[v], w.newWeight[v]);
        }
      }
    }
  }
}

}  // namespace

void CUpdateMaskCross::Start(const TransitionTarget& target, uint32_t duration, const CAlphaPlane* mask, bool reverse,
                             TransitionCaller caller) {
  m_mask = mask;
  m_reverse = reverse;
  Begin(target, duration, std::move(caller));
}

int CUpdateMaskCross::ThresholdAt(uint32_t elapsed) const {
  const uint64_t progress = uint64_t(elapsed) * 255 / m_duration;
  const int forward = int(std::min<uint64_t>(progress, 1024));
  return m_reverse ? 255 - forward : forward;
}

void CUpdateMaskCross::Draw(const TransitionTarget& target, const CAlphaPlane* mask, int c, bool reverse) {
  CDirectDrawSurface* dst = target.destination;
  if (!dst || !BlitPair(dst, target.oldPicture) || !BlitPair(dst, target.newPicture)) return;
  // Thresholds beyond the mask's range give the same classes as its ends.
  const MaskWeights weights = WeightsFor(std::clamp(c, -8, 255), reverse);
  LockedSurface d(dst), o(target.oldPicture), n(target.newPicture);
  if (!d.Ok() || !o.Ok() || !n.Ok()) return;
  const int width = std::min({kWidth, d.view().width, o.view().width, n.view().width});
  const int height = std::min({kHeight, d.view().height, o.view().height, n.view().height});
  if (width <= 0 || height <= 0) return;
  WithFormat(dst->GetPixelFormat(), 0, [&](auto fmt) {
    DrawRows<decltype(fmt)>(d.view(), o.view(), n.view(), mask, width, height, weights, SimdEnabled() && UseSse2());
    return 0;
  });
}

void CUpdateMaskCross::Step() {
  const uint32_t t = Elapsed();
  if (t >= m_duration) {
    ShowNew();
    return Finish();
  }
  Draw(m_target, m_mask, ThresholdAt(t), m_reverse);
  // The pixel code leaves the dirty rectangle alone; the frame is whole-screen, so say so here, or the
  // presentation would not show it.
  if (m_target.destination) m_target.destination->AddDirtyRect(0, 0, kWidth, kHeight);
}
