// Bilinear scaling: the alpha-blending scalers of zoomed image objects and the presentation's copy.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/BlendTables.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/MixKernels.h"
#include "graphics/PixelSimd.h"
#include "graphics/ScalePaths.h"
#include "graphics/SurfaceAccess.h"

using namespace pixel;

namespace {

std::atomic<bool> g_rowPaths{true};

}  // namespace

namespace pixel {

bool ScaleRowPaths() {
  return g_rowPaths.load(std::memory_order_relaxed);
}

void SetScaleRowPaths(bool on) {
  g_rowPaths = on;
}

}  // namespace pixel

namespace {

// The bilinear sample through the product table: top = P[a][255 - fx] + P[b][fx], the same below,
// then P[top][255 - fy] + P[bottom][fy].
inline uint32_t SampleByte(const uint8_t* P, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy) {
  const uint32_t top = P[a * 256 + 255 - fx] + P[b * 256 + fx];
  const uint32_t bottom = P[c * 256 + 255 - fx] + P[d * 256 + fx];
  return P[top * 256 + 255 - fy] + P[bottom * 256 + fy];
}

// The 16-bit fields are interpolated linearly with 8-bit weights in both directions.
inline uint32_t SampleField(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t fx, uint32_t fy) {
  const uint32_t top = (a * (256 - fx) + b * fx) >> 8;
  const uint32_t bottom = (c * (256 - fx) + d * fx) >> 8;
  return (top * (256 - fy) + bottom * fy) >> 8;
}

// The colour sample of four neighbours into `out` (one pixel in the format's layout).
template <class F>
void SamplePixel(uint8_t* out, const uint8_t* p00, const uint8_t* p01, const uint8_t* p10, const uint8_t* p11,
                 uint32_t fx, uint32_t fy, const uint8_t* P) {
  if constexpr (F::kFields) {
    const uint32_t a = F::Load(p00), b = F::Load(p01), c = F::Load(p10), d = F::Load(p11);
    uint32_t r = 0;
    for (int k = 0; k < 3; ++k) {
      r |= SampleField(F::Field(a, k), F::Field(b, k), F::Field(c, k), F::Field(d, k), fx, fy) << F::kShift[k];
    }
    F::Store(out, r);
  } else {
    for (int k = 0; k < F::kBytes; ++k) out[k] = uint8_t(SampleByte(P, p00[k], p01[k], p10[k], p11[k], fx, fy));
  }
}

// s over d with weight a (0..255), in each format's arithmetic of the scalers.
template <class F>
void BlendScaled(uint8_t* d, const uint8_t* s, uint32_t a, const BlendTables& t) {
  if constexpr (F::kCode == kFormat555) {
    F::Store(d, MixFields<F>(F::Load(s), F::Load(d), a, 255 - a));
  } else if constexpr (F::kCode == kFormat565) {
    MixChannels<F>(d, d, s, [a](uint32_t dc, uint32_t sc, uint32_t) {
      return uint32_t((int(sc) - int(dc)) * int(a) + 255 * int(dc) + 255) >> 8;
    });
  } else {
    for (int k = 0; k < F::kBytes; ++k) d[k] = TableBlend(t, s[k], d[k], a);
  }
}

// The scaled sampling both alpha scalers share: the source rectangle (x0, y0, w, h) drawn at
// (dx, dy) with the size dw x dh. For every destination pixel whose top-left source alpha is not 0,
// fn(destination pixel, destination x, y, sampled colour, sampled alpha).
struct ScaleJob {
  int x0, y0, w, h;
  int dx, dy, dw, dh;
};

template <class F, class Fn>
int ForEachScaled(const View& dv, const View& sv, const CAlphaPlane& alpha, const ScaleJob& job, Fn fn) {
  Clip1 c;
  if (!ClipToSurface(job.dx, job.dy, job.dw, job.dh, dv.width, dv.height, &c)) return 1;
  const uint64_t stepX = uint64_t(job.w) * 65536u / uint64_t(job.dw);
  const uint64_t stepY = uint64_t(job.h) * 65536u / uint64_t(job.dh);
  const uint8_t* P = Tables().product;
  uint8_t sample[4];
  for (int j = 0; j < c.h; ++j) {
    const uint64_t py = uint64_t(c.oy + j) * stepY;
    const int y = std::min(int(py >> 16), job.h - 1), y1 = std::min(y + 1, job.h - 1);
    const uint32_t fy = uint32_t(py >> 8) & 0xFF;
    const uint8_t* s0 = sv.Row(job.y0 + y) + job.x0 * F::kBytes;
    const uint8_t* s1 = sv.Row(job.y0 + y1) + job.x0 * F::kBytes;
    const uint8_t* a0 = alpha.Row(job.y0 + y) + job.x0;
    const uint8_t* a1 = alpha.Row(job.y0 + y1) + job.x0;
    uint8_t* dr = dv.Row(c.y + j);
    for (int i = 0; i < c.w; ++i) {
      const uint64_t px = uint64_t(c.ox + i) * stepX;
      const int x = std::min(int(px >> 16), job.w - 1), x1 = std::min(x + 1, job.w - 1);
      if (a0[x] == 0) continue;
      const uint32_t fx = uint32_t(px >> 8) & 0xFF;
      const uint32_t a = SampleByte(P, a0[x], a0[x1], a1[x], a1[x1], fx, fy);
      SamplePixel<F>(sample, s0 + x * F::kBytes, s0 + x1 * F::kBytes, s1 + x * F::kBytes, s1 + x1 * F::kBytes, fx, fy,
                     P);
      fn(dr + (c.x + i) * F::kBytes, c.x + i, c.y + j, sample, a);
    }
  }
  return 0;
}

// The row paths below give the bytes of ForEachScaled. They work out once per call what it works out
// per pixel, and leave out what cannot draw: a destination pixel is drawn only where the top-left
// source alpha is not 0, so each source row's alpha bounds the destination columns worth visiting.

// Per visible destination column: the source column, its right neighbour (the edge column is its own
// neighbour) and the fraction. `inner` columns come first whose neighbour is the next column;
// `identity` says the steps are 1:1, each column sampling its own source column with fraction 0.
struct Columns {
  std::vector<int> xs, xs1;
  std::vector<uint8_t> fx;
  int inner = 0;
  bool identity = false;
};

Columns MakeColumns(const Clip1& c, uint64_t stepX, int w) {
  Columns cols;
  cols.xs.resize(size_t(c.w));
  cols.xs1.resize(size_t(c.w));
  cols.fx.resize(size_t(c.w));
  cols.inner = c.w;
  for (int i = 0; i < c.w; ++i) {
    const uint64_t px = uint64_t(c.ox + i) * stepX;
    const int x = std::min(int(px >> 16), w - 1);
    cols.xs[size_t(i)] = x;
    cols.xs1[size_t(i)] = std::min(x + 1, w - 1);
    cols.fx[size_t(i)] = uint8_t(px >> 8);
    if (x + 1 >= w && cols.inner == c.w) cols.inner = i;
  }
  cols.identity = stepX == 65536;
  return cols;
}

inline uint64_t Load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// The first and last non-zero byte of p[0..n); false when all are 0.
bool NonZeroExtent(const uint8_t* p, int n, int* first, int* last) {
  int i = 0;
  while (i + 8 <= n && Load8(p + i) == 0) i += 8;
  while (i < n && p[i] == 0) ++i;
  if (i == n) return false;
  int j = n;
  while (j - 8 >= i && Load8(p + j - 8) == 0) j -= 8;
  while (p[j - 1] == 0) --j;
  *first = i;
  *last = j - 1;
  return true;
}

// Destination columns [lo, hi) of a column range.
struct Span {
  int lo = 0, hi = 0;
  bool Empty() const { return lo >= hi; }
  bool Covers(Span o) const { return o.Empty() || (lo <= o.lo && o.hi <= hi); }
};

Span Hull(Span a, Span b) {
  if (a.Empty()) return b;
  if (b.Empty()) return a;
  return Span{std::min(a.lo, b.lo), std::max(a.hi, b.hi)};
}

// Per source row of the job, found when first asked for: the destination columns whose top-left
// alpha lies in that row's non-zero extent.
class Spans {
 public:
  Spans(const CAlphaPlane& alpha, const ScaleJob& job, const std::vector<int>& xs)
      : m_alpha(alpha), m_job(job), m_xs(xs), m_known(size_t(job.h), 0), m_spans(size_t(job.h)) {}

  Span Of(int r) {
    if (r < 0) return Span{};
    if (!m_known[size_t(r)]) {
      int first = 0, last = 0;
      Span span;
      if (Extent(r, &first, &last)) {
        span.lo = int(std::lower_bound(m_xs.begin(), m_xs.end(), first) - m_xs.begin());
        span.hi = int(std::upper_bound(m_xs.begin(), m_xs.end(), last) - m_xs.begin());
      }
      m_spans[size_t(r)] = span;
      m_known[size_t(r)] = 1;
    }
    return m_spans[size_t(r)];
  }

 private:
  // The first and last non-zero alpha of row r inside the job: the plane's own extent of the row when
  // it lies inside, else a look at the row.
  bool Extent(int r, int* first, int* last) const {
    const int y = m_job.y0 + r;
    if (const CAlphaPlane::Extent* extents = m_alpha.RowExtents()) {
      const CAlphaPlane::Extent& e = extents[y];
      if (e.first > e.last) return false;
      if (e.first >= m_job.x0 && e.last < m_job.x0 + m_job.w) {
        *first = e.first - m_job.x0;
        *last = e.last - m_job.x0;
        return true;
      }
    }
    return NonZeroExtent(m_alpha.Row(y) + m_job.x0, m_job.w, first, last);
  }

  const CAlphaPlane& m_alpha;
  const ScaleJob& m_job;
  const std::vector<int>& m_xs;
  std::vector<uint8_t> m_known;
  std::vector<Span> m_spans;
};

// The generic row path: the per-pixel sample of ForEachScaled over each row's span only.
template <class F, class Fn>
int ForEachScaledRows(const View& dv, const View& sv, const CAlphaPlane& alpha, const ScaleJob& job, Fn fn) {
  Clip1 c;
  if (!ClipToSurface(job.dx, job.dy, job.dw, job.dh, dv.width, dv.height, &c)) return 1;
  const uint64_t stepX = uint64_t(job.w) * 65536u / uint64_t(job.dw);
  const uint64_t stepY = uint64_t(job.h) * 65536u / uint64_t(job.dh);
  const Columns cols = MakeColumns(c, stepX, job.w);
  Spans spans(alpha, job, cols.xs);
  const uint8_t* P = Tables().product;
  uint8_t sample[4];
  for (int j = 0; j < c.h; ++j) {
    const uint64_t py = uint64_t(c.oy + j) * stepY;
    const int y = std::min(int(py >> 16), job.h - 1), y1 = std::min(y + 1, job.h - 1);
    const Span span = spans.Of(y);
    if (span.Empty()) continue;
    const uint32_t fy = uint32_t(py >> 8) & 0xFF;
    const uint8_t* s0 = sv.Row(job.y0 + y) + job.x0 * F::kBytes;
    const uint8_t* s1 = sv.Row(job.y0 + y1) + job.x0 * F::kBytes;
    const uint8_t* a0 = alpha.Row(job.y0 + y) + job.x0;
    const uint8_t* a1 = alpha.Row(job.y0 + y1) + job.x0;
    uint8_t* dr = dv.Row(c.y + j);
    for (int i = span.lo; i < span.hi; ++i) {
      const int x = cols.xs[size_t(i)], x1 = cols.xs1[size_t(i)];
      if (a0[x] == 0) continue;
      const uint32_t fx = cols.fx[size_t(i)];
      const uint32_t a = SampleByte(P, a0[x], a0[x1], a1[x], a1[x1], fx, fy);
      SamplePixel<F>(sample, s0 + x * F::kBytes, s0 + x1 * F::kBytes, s1 + x * F::kBytes, s1 + x1 * F::kBytes, fx, fy,
                     P);
      fn(dr + (c.x + i) * F::kBytes, c.x + i, c.y + j, sample, a);
    }
  }
  return 0;
}

// One source row interpolated across for the 8888 row path, indexed by destination column: the
// colour (4 bytes a column), the alpha, and the top-left alpha each column's sample starts from.
struct AcrossRow {
  int row = -1;
  Span span;
  std::vector<uint8_t> colourBuffer, alphaBuffer, topLeftBuffer;
  const uint8_t* colour = nullptr;
  const uint8_t* alpha = nullptr;
  const uint8_t* topLeft = nullptr;
};

// The 8888 row path in two passes, as the presentation's bilinear copy: each source row is
// interpolated across once over the columns any destination row needs of it and kept for the next
// destination row, then two such rows are interpolated down. At 1:1 across the source row is used as
// it is, and a destination row with fraction 0 down is its top row (the sample's arithmetic gives
// exactly that). For each destination row with something to draw:
// rowFn(destination pixels, x, y, count, colour samples, alpha samples, top-left alphas).
template <class RowFn>
int ScaledRows8888(const View& dv, const View& sv, const CAlphaPlane& alpha, const ScaleJob& job, bool sse2,
                   RowFn rowFn) {
  Clip1 c;
  if (!ClipToSurface(job.dx, job.dy, job.dw, job.dh, dv.width, dv.height, &c)) return 1;
  const uint64_t stepX = uint64_t(job.w) * 65536u / uint64_t(job.dw);
  const uint64_t stepY = uint64_t(job.h) * 65536u / uint64_t(job.dh);
  const Columns cols = MakeColumns(c, stepX, job.w);
  Spans spans(alpha, job, cols.xs);
  const uint8_t* P = Tables().product;
  std::vector<int16_t> weights;
  if (!cols.identity) {
    weights.resize(size_t(cols.inner) * 8);
    kernels::PrepareAcross(cols.fx.data(), cols.inner, weights.data());
  }
  AcrossRow across[2];
  int recent = 0;
  auto fill = [&](AcrossRow& out, int r, Span span) {
    const uint8_t* sr = sv.Row(job.y0 + r) + job.x0 * 4;
    const uint8_t* ar = alpha.Row(job.y0 + r) + job.x0;
    out.row = r;
    if (cols.identity) {
      out.span = Span{0, c.w};
      out.colour = sr + c.ox * 4;
      out.alpha = out.topLeft = ar + c.ox;
      return;
    }
    out.span = span;
    out.colourBuffer.resize(size_t(c.w) * 4);
    out.alphaBuffer.resize(size_t(c.w));
    out.topLeftBuffer.resize(size_t(c.w));
    uint8_t* colour = out.colourBuffer.data();
    uint8_t* sampled = out.alphaBuffer.data();
    uint8_t* topLeft = out.topLeftBuffer.data();
    const int inner = std::min(span.hi, cols.inner);
    if (inner > span.lo) {
      kernels::BilinearAcross8888(colour + span.lo * 4, sr, cols.xs.data() + span.lo, cols.fx.data() + span.lo,
                                  weights.data() + span.lo * 8, inner - span.lo, sse2);
    }
    for (int i = std::max(span.lo, inner); i < span.hi; ++i) {
      const uint8_t* a = sr + cols.xs[size_t(i)] * 4;
      const uint8_t* b = sr + cols.xs1[size_t(i)] * 4;
      const uint32_t f = cols.fx[size_t(i)];
      for (int k = 0; k < 4; ++k) colour[i * 4 + k] = uint8_t(P[a[k] * 256 + 255 - f] + P[b[k] * 256 + f]);
    }
    if (inner > span.lo) {
      kernels::BilinearAcrossBytes(sampled + span.lo, topLeft + span.lo, ar, cols.xs.data() + span.lo,
                                   cols.fx.data() + span.lo, inner - span.lo, sse2);
    }
    for (int i = std::max(span.lo, inner); i < span.hi; ++i) {
      const uint32_t a = ar[cols.xs[size_t(i)]], b = ar[cols.xs1[size_t(i)]], f = cols.fx[size_t(i)];
      sampled[i] = uint8_t(P[a * 256 + 255 - f] + P[b * 256 + f]);
      topLeft[i] = uint8_t(a);
    }
    out.colour = colour;
    out.alpha = sampled;
    out.topLeft = topLeft;
  };
  // Row r serves as the top of the destination rows that start in it and as the bottom of those that
  // start in row r - 1, so it is interpolated over both their spans at once.
  auto rowAcross = [&](int r, Span need) -> const AcrossRow& {
    for (int k : {recent, 1 - recent}) {
      AcrossRow& slot = across[k];
      if (slot.row != r) continue;
      recent = k;
      if (!slot.span.Covers(need)) fill(slot, r, Hull(slot.span, need));
      return slot;
    }
    recent = 1 - recent;
    fill(across[recent], r, Hull(Hull(spans.Of(r), spans.Of(r - 1)), need));
    return across[recent];
  };
  std::vector<uint8_t> downColour(size_t(c.w) * 4), downAlpha(size_t(c.w));
  for (int j = 0; j < c.h; ++j) {
    const uint64_t py = uint64_t(c.oy + j) * stepY;
    const int y = std::min(int(py >> 16), job.h - 1), y1 = std::min(y + 1, job.h - 1);
    const Span span = spans.Of(y);
    if (span.Empty()) continue;
    const int fy = int(py >> 8) & 0xFF;
    const AcrossRow& top = rowAcross(y, span);
    const uint8_t* colour = top.colour;
    const uint8_t* sampled = top.alpha;
    const uint8_t* topLeft = top.topLeft;
    if (fy != 0) {
      const AcrossRow& bottom = rowAcross(y1, span);
      const int n = span.hi - span.lo;
      kernels::BilinearDown(downColour.data() + span.lo * 4, top.colour + span.lo * 4, bottom.colour + span.lo * 4, fy,
                            n * 4, sse2);
      kernels::BilinearDown(downAlpha.data() + span.lo, top.alpha + span.lo, bottom.alpha + span.lo, fy, n, sse2);
      colour = downColour.data();
      sampled = downAlpha.data();
    }
    rowFn(dv.Row(c.y + j) + (c.x + span.lo) * 4, c.x + span.lo, c.y + j, span.hi - span.lo, colour + span.lo * 4,
          sampled + span.lo, topLeft + span.lo);
  }
  return 0;
}

}  // namespace

int CDirectDrawSurface::ScaleAlphaBlt(int dx, int dy, CDirectDrawSurface* src, int scale) {
  DrawRules rules;
  rules.sourceAlpha = true;
  return WithLockedPair(this, src, rules, [&](auto fmt, const View& dv, const View& sv) {
    using F = decltype(fmt);
    const int64_t dw = int64_t(scale) * sv.width / 1024, dh = int64_t(scale) * sv.height / 1024;
    if (dw <= 0) return 1;
    if (dh <= 0) return 2;
    if (dw > (1 << 20) || dh > (1 << 20)) return 1;
    const ScaleJob job{0, 0, sv.width, sv.height, dx, dy, int(dw), int(dh)};
    const CAlphaPlane& alpha = src->GetAlphaPlane();
    CAlphaPlane& target = m_alphaPlane;
    const bool accumulate = target.HasStorage();
    // Drawn onto itself, the source changes while it is read: only the per-pixel order gives its bytes.
    const bool rows = ScaleRowPaths() && src != this;
    if constexpr (F::kCode == kFormat8888) {
      if (rows) {
        const bool sse2 = SimdEnabled() && UseSse2();
        std::vector<uint8_t> w(size_t(dv.width));
        return ScaledRows8888(
            dv, sv, alpha, job, sse2,
            [&](uint8_t* dp, int x, int y, int n, const uint8_t* colour, const uint8_t* a, const uint8_t* topLeft) {
              kernels::KeepWeights(w.data(), a, topLeft, n, sse2);
              kernels::TableBlend8888(dp, colour, w.data(), n, sse2);
              if (!accumulate || y >= target.Height()) return;
              const int m = std::min(n, target.Width() - x);
              if (m > 0) kernels::AddSaturated(target.Row(y) + x, w.data(), m, sse2);
            });
      }
    }
    const BlendTables& t = Tables();
    auto blend = [&](uint8_t* dp, int x, int y, const uint8_t* sp, uint32_t a) {
      BlendScaled<F>(dp, sp, a, t);
      if (accumulate && x < target.Width() && y < target.Height()) {
        uint8_t& da = target.Row(y)[x];
        da = uint8_t(std::min<uint32_t>(255, da + a));
      }
    };
    if (rows) return ForEachScaledRows<F>(dv, sv, alpha, job, blend);
    return ForEachScaled<F>(dv, sv, alpha, job, blend);
  });
}

int CDirectDrawSurface::ScaleAlphaBltOpacity(int dx, int dy, CDirectDrawSurface* src, int sx, int sy, int sw, int sh,
                                             int scale, int opacity, int screen) {
  if (opacity < 1 || opacity > 255 || m_formatCode == kFormatDib) return 0;
  DrawRules rules;
  rules.sourceAlpha = true;
  return WithLockedPair(this, src, rules, [&](auto fmt, const View& dv, const View& sv) {
    using F = decltype(fmt);
    // The source rectangle cut to the source surface.
    Clip1 cut;
    if (!ClipToSurface(sx, sy, sw, sh, sv.width, sv.height, &cut)) return 1;
    const double factor = double(scale) / 1024.0;
    const double dwf = cut.w * factor, dhf = cut.h * factor;
    if (!(dwf >= 1.0) || !(dhf >= 1.0) || dwf > double(1 << 20) || dhf > double(1 << 20)) return 1;
    const ScaleJob job{cut.x, cut.y, cut.w, cut.h, dx, dy, int(dwf), int(dhf)};
    const CAlphaPlane& alpha = src->GetAlphaPlane();
    const uint32_t op = Expand(uint32_t(opacity));
    const bool rows = ScaleRowPaths() && src != this;
    if constexpr (F::kCode == kFormat8888) {
      if (rows) {
        // At 1024 both passes fall away and this is an alpha blit with opacity in the table blend.
        const bool sse2 = SimdEnabled() && UseSse2();
        std::vector<uint8_t> e(size_t(dv.width));
        return ScaledRows8888(
            dv, sv, alpha, job, sse2,
            [&](uint8_t* dp, int, int, int n, const uint8_t* colour, const uint8_t* a, const uint8_t* topLeft) {
              kernels::OpacityWeights(a, n, op, e.data(), sse2);
              kernels::KeepWeights(e.data(), e.data(), topLeft, n, sse2);
              if (screen) {
                kernels::ScreenWeighted8888(dp, colour, e.data(), n, sse2);
              } else {
                kernels::TableBlend8888(dp, colour, e.data(), n, sse2);
              }
            });
      }
    }
    const BlendTables& t = Tables();
    auto blend = [&](uint8_t* dp, int, int, const uint8_t* sp, uint32_t a) {
      const uint32_t e = std::min<uint32_t>(255, op * Expand(a) / 256);
      if (!screen) {
        BlendScaled<F>(dp, sp, e, t);
        return;
      }
      // The sampled colour weighted by e, screened onto the destination.
      MixChannels<F>(dp, dp, sp, [e, &t](uint32_t dc, uint32_t sc, uint32_t max) {
        const uint32_t weighted = max == 255 ? t.product[sc * 256 + e] : sc * e / 255;
        return dc + weighted * (max - dc) / (max + 1);
      });
    };
    if (rows) return ForEachScaledRows<F>(dv, sv, alpha, job, blend);
    return ForEachScaled<F>(dv, sv, alpha, job, blend);
  });
}

int CDirectDrawSurface::ScaleCopyBilinear(int dx, int dy, int dw, int dh, CDirectDrawSurface* src, int, int, int sw,
                                          int sh) {
  if (m_formatCode == kFormatDib) return 0;
  if (!HasPixelMemory()) return 1;
  if (!BlitPair(this, src)) return 2;
  if (!IsKnownFormat(m_formatCode)) return 1;
  LockedSurface d(this), s(src);
  const View& dv = d.view();
  const View& sv = s.view();
  if (!d.Ok()) return 1;
  if (!s.Ok()) return 2;
  sw = std::min(sw, sv.width);
  sh = std::min(sh, sv.height);
  Clip1 c;
  if (sw <= 0 || sh <= 0 || !ClipToSurface(dx, dy, dw, dh, dv.width, dv.height, &c)) return 3;
  const uint64_t stepX = uint64_t(sw) * 65536u / uint64_t(dw);
  const uint64_t stepY = uint64_t(sh) * 65536u / uint64_t(dh);
  // Per destination column: the source column, its fraction, and where the right neighbour would
  // leave the rectangle (from there on the edge column is its own neighbour).
  std::vector<int> xs(size_t(c.w));
  std::vector<uint8_t> fxs(size_t(c.w));
  int inner = c.w;
  for (int i = 0; i < c.w; ++i) {
    const uint64_t px = uint64_t(c.ox + i) * stepX;
    xs[size_t(i)] = std::min(int(px >> 16), sw - 1);
    fxs[size_t(i)] = uint8_t(px >> 8);
    if (xs[size_t(i)] + 1 >= sw && inner == c.w) inner = i;
  }
  const uint8_t* P = Tables().product;
  const bool sse2 = SimdEnabled() && UseSse2();
  return WithFormat(m_formatCode, 1, [&](auto fmt) {
    using F = decltype(fmt);
    if constexpr (F::kCode == kFormat8888) {
      // Two passes: each source row is interpolated across once into a row of the destination's
      // width (kept for the next destination row, which mostly needs it again), then two such rows
      // are interpolated down. The arithmetic is that of the one-pass sample.
      std::vector<uint8_t> across[2] = {std::vector<uint8_t>(size_t(c.w) * 4), std::vector<uint8_t>(size_t(c.w) * 4)};
      int cached[2] = {-1, -1}, recent = 0;
      std::vector<int16_t> weights(size_t(inner) * 8);
      kernels::PrepareAcross(fxs.data(), inner, weights.data());
      auto rowAcross = [&](int y) -> const uint8_t* {
        if (cached[recent] == y) return across[recent].data();
        recent = 1 - recent;
        if (cached[recent] == y) return across[recent].data();
        uint8_t* out = across[recent].data();
        const uint8_t* row = sv.Row(y);
        kernels::BilinearAcross8888(out, row, xs.data(), fxs.data(), weights.data(), inner, sse2);
        for (int i = inner; i < c.w; ++i) {
          const uint8_t* a = row + xs[size_t(i)] * 4;
          const uint8_t* b = row + std::min(xs[size_t(i)] + 1, sw - 1) * 4;
          const uint32_t f = fxs[size_t(i)];
          for (int k = 0; k < 4; ++k) out[i * 4 + k] = uint8_t(P[a[k] * 256 + 255 - f] + P[b[k] * 256 + f]);
        }
        cached[recent] = y;
        return out;
      };
      for (int j = 0; j < c.h; ++j) {
        const uint64_t py = uint64_t(c.oy + j) * stepY;
        const int y = std::min(int(py >> 16), sh - 1), y1 = std::min(y + 1, sh - 1);
        const uint8_t* top = rowAcross(y);
        const uint8_t* bottom = rowAcross(y1);
        kernels::BilinearDown(dv.Row(c.y + j) + c.x * 4, top, bottom, int(py >> 8) & 0xFF, c.w * 4, sse2);
      }
      return 0;
    }
    for (int j = 0; j < c.h; ++j) {
      const uint64_t py = uint64_t(c.oy + j) * stepY;
      const int y = std::min(int(py >> 16), sh - 1), y1 = std::min(y + 1, sh - 1);
      const uint32_t fy = uint32_t(py >> 8) & 0xFF;
      const uint8_t* s0 = sv.Row(y);
      const uint8_t* s1 = sv.Row(y1);
      uint8_t* dr = dv.Row(c.y + j) + c.x * F::kBytes;
      for (int i = 0; i < c.w; ++i) {
        const int x = xs[size_t(i)], x1 = std::min(x + 1, sw - 1);
        SamplePixel<F>(dr + i * F::kBytes, s0 + x * F::kBytes, s0 + x1 * F::kBytes, s1 + x * F::kBytes,
                       s1 + x1 * F::kBytes, fxs[size_t(i)], fy, P);
      }
    }
    return 0;
  });
}
