// The row paths of the alpha scalers against their per-pixel loop, byte for byte: a table of chosen
// geometries and a randomised sweep over sizes, scales, clips, source rectangles, formats and variants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/PixelTestUtil.h"
#include "graphics/ScalePaths.h"

using namespace pixeltest;

namespace {

class RowPathScope {
 public:
  explicit RowPathScope(bool on) : m_saved(pixel::ScaleRowPaths()) { pixel::SetScaleRowPaths(on); }
  ~RowPathScope() { pixel::SetScaleRowPaths(m_saved); }

 private:
  bool m_saved;
};

// Every byte of a surface's pixel rows and of its alpha plane.
std::vector<uint8_t> Snapshot(CDirectDrawSurface& s) {
  std::vector<uint8_t> out;
  const uint8_t* p = s.Lock();
  const size_t rowBytes = size_t(s.GetWidth()) * size_t(Bpp(s.GetPixelFormat()));
  for (int y = 0; y < s.GetHeight(); ++y)
    out.insert(out.end(), p + size_t(y) * size_t(s.GetPitch()), p + size_t(y) * size_t(s.GetPitch()) + rowBytes);
  s.Unlock();
  const CAlphaPlane& a = s.GetAlphaPlane();
  if (a.HasStorage()) out.insert(out.end(), a.Data(), a.Data() + size_t(a.Width()) * size_t(a.Height()));
  return out;
}

// Alpha shapes: what pictures hold (a soft ellipse, so rows start and end anywhere and some are
// empty), blocks of 0, 255, mixed and random values, isolated pixels in a transparent field, and
// holes (0 at the top-left sample beside non-zero neighbours).
enum class Shape { kEllipse, kBlocks, kSparse, kHoles, kOpaque, kEmpty };
constexpr Shape kShapes[] = {Shape::kEllipse, Shape::kBlocks, Shape::kSparse,
                             Shape::kHoles,   Shape::kOpaque, Shape::kEmpty};

void PaintAlpha(CDirectDrawSurface& s, Shape shape, std::mt19937& rng) {
  const int w = s.GetWidth(), h = s.GetHeight();
  for (int y = 0; y < h; ++y) {
    std::vector<uint8_t> blocks = RandomWeights(rng, w);
    for (int x = 0; x < w; ++x) {
      uint8_t a = 0;
      switch (shape) {
        case Shape::kEllipse: {
          const double dx = (x + 0.5 - w / 2.0) / (w / 2.2), dy = (y + 0.5 - h / 2.0) / (h / 2.4);
          const double d = dx * dx + dy * dy;
          a = d < 0.7 ? 255 : d < 1.0 ? uint8_t((1.0 - d) * 850) : 0;
          break;
        }
        case Shape::kBlocks:
          a = y % 7 == 3 ? 0 : blocks[size_t(x)];
          break;
        case Shape::kSparse:
          a = rng() % 23 == 0 ? uint8_t(1 + rng() % 255) : 0;
          break;
        case Shape::kHoles:
          a = (x + y) % 3 == 0 ? 0 : uint8_t(rng());
          break;
        case Shape::kOpaque:
          a = 255;
          break;
        case Shape::kEmpty:
          a = 0;
          break;
      }
      Alpha(s, x, y) = a;
    }
  }
}

// What the destination's alpha plane is: as large as the surface, narrower and shorter, or none.
enum class Target { kFull, kSmaller, kNone };

struct Case {
  int format;
  int sw, sh;          // source size
  int dw, dh;          // destination size
  int dx, dy;          // position
  int scale;           // 1/1024
  int rx, ry, rw, rh;  // source rectangle of the opacity scaler
  int opacity, screen;
  Shape shape;
  Target target;
};

std::string Describe(const Case& c) {
  return "format " + std::to_string(c.format) + " src " + std::to_string(c.sw) + "x" + std::to_string(c.sh) + " dst " +
         std::to_string(c.dw) + "x" + std::to_string(c.dh) + " at " + std::to_string(c.dx) + "," +
         std::to_string(c.dy) + " scale " + std::to_string(c.scale) + " rect " + std::to_string(c.rx) + "," +
         std::to_string(c.ry) + "," + std::to_string(c.rw) + "," + std::to_string(c.rh) + " opacity " +
         std::to_string(c.opacity) + " screen " + std::to_string(c.screen) + " shape " + std::to_string(int(c.shape)) +
         " target " + std::to_string(int(c.target));
}

// Runs both scalers of one case with the row paths off and on, in every variant, and compares the
// results and return codes. Returns how many of the calls changed the destination.
int Check(const Case& c, uint32_t seed) {
  SCOPED_TRACE(Describe(c));
  std::mt19937 rng(seed);
  auto src = MakeSurface(c.format, c.sw, c.sh);
  FillRandom(*src, rng, false);
  PaintAlpha(*src, c.shape, rng);
  auto start = MakeSurface(c.format, c.dw, c.dh);
  FillRandom(*start, rng);
  if (c.target != Target::kFull) start->GetAlphaPlane().Destroy();
  if (c.target == Target::kSmaller) start->GetAlphaPlane().Create(std::max(1, c.dw - 5), std::max(1, c.dh - 3));
  if (c.target == Target::kSmaller) {
    for (int y = 0; y < start->GetAlphaPlane().Height(); ++y)
      for (int x = 0; x < start->GetAlphaPlane().Width(); ++x) start->GetAlphaPlane().Row(y)[x] = uint8_t(rng());
  }
  const std::vector<uint8_t> before = Snapshot(*start);
  auto copy = [&] {
    auto d = MakeSurface(c.format, c.dw, c.dh);
    d->GetAlphaPlane().Destroy();
    if (c.target == Target::kFull) d->GetAlphaPlane().Create(c.dw, c.dh);
    if (c.target == Target::kSmaller) d->GetAlphaPlane().Create(std::max(1, c.dw - 5), std::max(1, c.dh - 3));
    uint8_t* p = d->Lock();
    const size_t rowBytes = size_t(c.dw) * size_t(Bpp(c.format));
    for (int y = 0; y < c.dh; ++y)
      std::memcpy(p + size_t(y) * size_t(d->GetPitch()), before.data() + size_t(y) * rowBytes, rowBytes);
    d->Unlock();
    CAlphaPlane& a = d->GetAlphaPlane();
    if (a.HasStorage()) a.CopyBytes(before.data() + rowBytes * size_t(c.dh), size_t(a.Width()) * size_t(a.Height()));
    return d;
  };
  int drew = 0;
  for (Variant v : kVariants) {
    SCOPED_TRACE(Name(v));
    VariantScope variant(v);
    for (int op = 0; op < 2; ++op) {
      SCOPED_TRACE(op == 0 ? "ScaleAlphaBlt" : "ScaleAlphaBltOpacity");
      std::vector<uint8_t> results[2];
      int codes[2];
      for (bool rows : {false, true}) {
        RowPathScope scope(rows);
        auto dst = copy();
        codes[rows] = op == 0 ? dst->ScaleAlphaBlt(c.dx, c.dy, src.get(), c.scale)
                              : dst->ScaleAlphaBltOpacity(c.dx, c.dy, src.get(), c.rx, c.ry, c.rw, c.rh, c.scale,
                                                          c.opacity, c.screen);
        results[rows] = Snapshot(*dst);
      }
      EXPECT_EQ(codes[1], codes[0]);
      EXPECT_EQ(results[1].size(), results[0].size());
      if (results[1] != results[0] && results[1].size() == results[0].size()) {
        size_t k = 0;
        while (results[1][k] == results[0][k]) ++k;
        ADD_FAILURE() << "first differing byte " << k << ": " << int(results[1][k]) << " instead of "
                      << int(results[0][k]);
        return drew;
      }
      drew += results[0] != before;
    }
  }
  return drew;
}

// Chosen geometries: 1:1 (both passes fall away), exact halves and doubles (fraction 0 in every
// column or row), the zoom of the image objects (110 %), odd factors, thin pictures, clips on every
// side, a picture entirely outside, and source rectangles cut by the surface.
TEST(ScaleRows, ChosenGeometriesEqualThePerPixelLoop) {
  const Case cases[] = {
      {8888, 40, 30, 64, 48, 0, 0, 1024, 0, 0, 40, 30, 160, 0, Shape::kEllipse, Target::kFull},
      {8888, 40, 30, 64, 48, 5, 3, 1024, 2, 1, 30, 25, 255, 0, Shape::kHoles, Target::kFull},
      {8888, 40, 30, 64, 48, -7, -4, 1126, 0, 0, 40, 30, 1, 0, Shape::kEllipse, Target::kFull},
      {8888, 40, 30, 64, 48, 30, 20, 1126, -3, -2, 50, 40, 200, 1, Shape::kBlocks, Target::kFull},
      {8888, 37, 23, 64, 48, 0, 0, 512, 0, 0, 37, 23, 128, 0, Shape::kBlocks, Target::kFull},
      {8888, 37, 23, 90, 60, -2, 1, 2048, 4, 4, 20, 10, 99, 0, Shape::kSparse, Target::kSmaller},
      {8888, 37, 23, 90, 60, 3, -5, 1536, 0, 0, 37, 23, 254, 1, Shape::kHoles, Target::kNone},
      {8888, 33, 17, 20, 20, 1, 1, 333, 0, 0, 33, 17, 77, 0, Shape::kOpaque, Target::kFull},
      {8888, 1, 40, 30, 60, 2, 2, 4096, 0, 0, 1, 40, 255, 0, Shape::kOpaque, Target::kFull},
      {8888, 50, 2, 30, 10, -10, 0, 900, 0, 0, 50, 2, 255, 0, Shape::kBlocks, Target::kFull},
      {8888, 24, 24, 30, 30, 40, 0, 1024, 0, 0, 24, 24, 100, 0, Shape::kOpaque, Target::kFull},
      {8888, 24, 24, 30, 30, 0, 0, 1024, 0, 0, 24, 24, 100, 0, Shape::kEmpty, Target::kFull},
      {8888, 64, 40, 48, 48, -30, -10, 1300, 10, 5, 60, 30, 180, 0, Shape::kEllipse, Target::kFull},
      {888, 40, 30, 64, 48, -7, -4, 1126, 0, 0, 40, 30, 150, 0, Shape::kEllipse, Target::kFull},
      {565, 37, 23, 64, 48, 3, 2, 700, 2, 2, 30, 20, 90, 1, Shape::kHoles, Target::kFull},
      {555, 37, 23, 64, 48, -1, -1, 2500, 0, 0, 37, 23, 200, 0, Shape::kBlocks, Target::kSmaller},
      {0, 40, 30, 64, 48, 2, 2, 1126, 0, 0, 40, 30, 200, 0, Shape::kEllipse, Target::kFull},
  };
  uint32_t seed = 1;
  int drawn = 0;
  for (const Case& c : cases) drawn += Check(c, seed++) > 0;
  // All but the picture placed outside the destination and the empty one.
  EXPECT_EQ(drawn, int(std::size(cases)) - 2);
}

TEST(ScaleRows, RandomisedSweepEqualsThePerPixelLoop) {
  std::mt19937 rng(20240611);
  int drawn = 0;
  const int scales[] = {1024, 512, 2048, 1126, 3072, 256};
  for (int round = 0; round < 400; ++round) {
    Case c{};
    c.format = round % 5 == 4 ? kFormats[rng() % 5] : 8888;
    c.sw = 1 + int(rng() % 60);
    c.sh = 1 + int(rng() % 50);
    c.dw = 1 + int(rng() % 90);
    c.dh = 1 + int(rng() % 70);
    c.scale = rng() % 3 == 0 ? scales[rng() % 6] : 40 + int(rng() % 4000);
    const int scaledW = int(int64_t(c.scale) * c.sw / 1024), scaledH = int(int64_t(c.scale) * c.sh / 1024);
    c.dx = int(rng() % uint32_t(c.dw + scaledW + 10)) - scaledW - 5;
    c.dy = int(rng() % uint32_t(c.dh + scaledH + 10)) - scaledH - 5;
    c.rx = int(rng() % uint32_t(c.sw + 4)) - 2;
    c.ry = int(rng() % uint32_t(c.sh + 4)) - 2;
    c.rw = 1 + int(rng() % uint32_t(c.sw + 3));
    c.rh = 1 + int(rng() % uint32_t(c.sh + 3));
    if (rng() % 3 == 0) c.rx = c.ry = 0, c.rw = c.sw, c.rh = c.sh;
    c.opacity = rng() % 4 == 0 ? 255 : 1 + int(rng() % 255);
    c.screen = rng() % 4 == 0;
    c.shape = kShapes[rng() % 6];
    c.target = rng() % 5 == 0 ? Target::kSmaller : rng() % 7 == 0 ? Target::kNone : Target::kFull;
    drawn += Check(c, rng()) > 0;
    if (HasFailure()) return;
  }
  // The sweep is worth something only while many of its cases draw (about 230 of them do).
  EXPECT_GT(drawn, 150);
}

// Drawn onto itself the source changes while it is read; the row paths leave that to the loop.
TEST(ScaleRows, OntoItselfEqualsThePerPixelLoop) {
  std::vector<uint8_t> results[2];
  for (bool rows : {false, true}) {
    RowPathScope scope(rows);
    std::mt19937 rng(3);
    auto s = MakeSurface(8888, 30, 20);
    FillRandom(*s, rng);
    EXPECT_EQ(s->ScaleAlphaBlt(2, 1, s.get(), 1300), 0);
    EXPECT_EQ(s->ScaleAlphaBltOpacity(-1, 2, s.get(), 0, 0, 30, 20, 1024, 150, 0), 0);
    results[rows] = Snapshot(*s);
  }
  EXPECT_EQ(results[1], results[0]);
}

}  // namespace
