// The drawing rule by scale and opacity, and the scrolling copies.
#include "script/image/ObjectDrawing.h"

#include "graphics/DirectDrawSurface.h"
#include "script/image/Scroll.h"

namespace {

// A picture without alpha rows counts as opaque in its corner, which at full size and partial
// opacity leads ChooseDrawRule to the cross-fade.
int TopLeftAlpha(const CDirectDrawSurface& picture) {
  const uint8_t* row = picture.GetAlphaPlane().Row(0);
  return row ? row[0] : 255;
}

void DrawScrolling(CDirectDrawSurface& target, CDirectDrawSurface& picture, int x, int y, int opacity,
                   ScrollState& scroll) {
  int w = picture.GetWidth(), h = picture.GetHeight();
  // The offsets advance before drawing, so the first drawn frame is already one speed step away
  // from the start.
  scroll.Step(w, h);
  int sx = x + static_cast<int>(scroll.offsetX);
  int sy = y + static_cast<int>(scroll.offsetY);
  if (opacity < 255) {
    // 1024 means full size here, the same unit as k in DrawPicture; this rule is chosen only at
    // scale 100.
    target.ScaleAlphaBltOpacity(sx, sy, &picture, 0, 0, w, h, 1024, opacity, 0);
    return;
  }
  int mode = HasAlphaChannel(picture) ? 2 : 0;
  target.BitBlt(sx, sy, w, h, &picture, 0, 0, mode);
  bool wrapX = sx != 0, wrapY = sy != 0;
  // The second copy fills the strip the first leaves bare. With w 1024 and sx 300 it starts at 300
  // - 1024 = -724 and ends where the first begins; with sx -300 it starts at 724. The corner copy
  // is needed only when both axes are shifted.
  int ex = sx > 0 ? sx - w : sx + w;
  int ey = sy > 0 ? sy - h : sy + h;
  if (wrapX) target.BitBlt(ex, sy, w, h, &picture, 0, 0, mode);
  if (wrapY) target.BitBlt(sx, ey, w, h, &picture, 0, 0, mode);
  if (wrapX && wrapY) target.BitBlt(ex, ey, w, h, &picture, 0, 0, mode);
}

}  // namespace

bool HasAlphaChannel(const CDirectDrawSurface& picture) {
  return picture.HasAlpha() && picture.GetAlphaPlane().HasStorage();
}

bool IsFullyOpaque(const CDirectDrawSurface& picture) {
  // Kept by the plane, so asking every frame costs nothing.
  return picture.GetAlphaPlane().IsOpaque();
}

// The order of the tests matters: scrolling is looked at only at scale 100, and there it wins over
// opacity. For example, scale 100 with opacity 128 and a corner alpha of 0 gives kOpacityScaled,
// while scale 50 with opacity 255 gives kScaleAlpha or kStretch, depending on the alpha channel.
DrawRule ChooseDrawRule(int scale, int opacity, bool hasAlpha, int topLeftAlpha, bool scrolling) {
  if (scale <= 0) return DrawRule::kNothing;
  if (scale == 100) {
    if (scrolling) return DrawRule::kScroll;
    if (opacity >= 255) return DrawRule::kBlit;
    return topLeftAlpha != 0 ? DrawRule::kCrossFade : DrawRule::kOpacityScaled;
  }
  if (opacity >= 255) return hasAlpha ? DrawRule::kScaleAlpha : DrawRule::kStretch;
  return DrawRule::kOpacityScaled;
}

bool DrawPicture(CDirectDrawSurface& target, CDirectDrawSurface& picture, int x, int y, int scale, int opacity,
                 ScrollState* scroll) {
  if (!picture.HasPixelMemory()) return false;
  int w = picture.GetWidth(), h = picture.GetHeight();
  bool hasAlpha = HasAlphaChannel(picture);
  // The scale in 1024ths, rounded down: 100 gives 1024, 50 gives 512 and 33 gives 337. The product
  // is formed in 64 bits so that a large scale cannot overflow it.
  int k = static_cast<int>(int64_t(scale) * 1024 / 100);
  switch (ChooseDrawRule(scale, opacity, hasAlpha, TopLeftAlpha(picture), scroll && scroll->on)) {
    case DrawRule::kNothing:
      return false;
    case DrawRule::kScroll:
      DrawScrolling(target, picture, x, y, opacity, *scroll);
      return true;
    case DrawRule::kBlit:
      target.BitBlt(x, y, w, h, &picture, 0, 0, hasAlpha ? 2 : 0);
      return true;
    case DrawRule::kCrossFade:
      target.CrossFadeBlt(&target, x, y, w, h, &picture, 0, 0, opacity);
      return true;
    case DrawRule::kOpacityScaled:
      target.ScaleAlphaBltOpacity(x, y, &picture, 0, 0, w, h, k, opacity, 0);
      return true;
    case DrawRule::kScaleAlpha:
      target.ScaleAlphaBlt(x, y, &picture, k);
      // The whole target is marked as changed, however small the scaled picture is.
      target.AddDirtyRect(0, 0, target.GetWidth(), target.GetHeight());
      return true;
    case DrawRule::kStretch:
      target.StretchBlt(x, y, static_cast<int>(int64_t(w) * scale / 100), static_cast<int>(int64_t(h) * scale / 100),
                        &picture, 0, 0, w, h);
      return true;
  }
  return false;
}
