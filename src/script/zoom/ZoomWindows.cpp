// The zoom windows: the table, their drawing and their animations.
#include "script/zoom/ZoomWindows.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

// TweenOf, FirstOf and SecondOf must agree on what a pair means: ZoomMove starts the tween from
// the two values, and Advance steps the same tween into the same fields. The last case leaves the
// switch so that every path returns a reference.
Tween& ZoomWindow::TweenOf(ZoomPair pair) {
  switch (pair) {
    case ZoomPair::kSrcPos:
      return srcPos;
    case ZoomPair::kDstPos:
      return dstPos;
    case ZoomPair::kSrcSize:
      return srcSize;
    case ZoomPair::kDstSize:
      break;
  }
  return dstSize;
}

int32_t& ZoomWindow::FirstOf(ZoomPair pair) {
  switch (pair) {
    case ZoomPair::kSrcPos:
      return record.src.x;
    case ZoomPair::kDstPos:
      return record.dst.x;
    case ZoomPair::kSrcSize:
      return record.src.w;
    case ZoomPair::kDstSize:
      break;
  }
  return record.dst.w;
}

int32_t& ZoomWindow::SecondOf(ZoomPair pair) {
  switch (pair) {
    case ZoomPair::kSrcPos:
      return record.src.y;
    case ZoomPair::kDstPos:
      return record.dst.y;
    case ZoomPair::kSrcSize:
      return record.src.h;
    case ZoomPair::kDstSize:
      break;
  }
  return record.dst.h;
}

void CZoomWindows::Create(int count) {
  // Emptied first, because resize alone would keep the existing windows along with their tweens
  // and alpha.
  m_windows.clear();
  m_windows.resize(static_cast<size_t>(std::clamp(count, 0, kMaxWindows)));
  for (ZoomWindow& window : m_windows) {
    window.record.inUse = 1;
    window.record.dst = ZoomWindow::kDefaultDst;
    window.record.src = ZoomWindow::kDefaultSrc;
  }
}

ZoomWindow* CZoomWindows::Window(int n) {
  return n >= 0 && n < Count() ? &m_windows[size_t(n)] : nullptr;
}

const ZoomWindow* CZoomWindows::Window(int n) const {
  return n >= 0 && n < Count() ? &m_windows[size_t(n)] : nullptr;
}

// The cleared record has empty rectangles and is hidden, unlike a window from Create with its
// default ones. It shows again only after ZoomDst and ZoomSrc give it sizes and it is made visible
// or faded in.
void CZoomWindows::Init(int n) {
  ZoomWindow* window = Window(n);
  if (!window) return;
  window->record = {};
  window->record.inUse = 1;
}

// Each window is drawn before it advances, so a frame shows the values a move starts from. Hidden
// windows advance too, and their moves reach the end unseen.
void CZoomWindows::DrawAndAdvance(CDirectDrawSurface& target, CDirectDrawSurface& composition) {
  for (ZoomWindow& window : m_windows) {
    if (window.record.inUse && (window.record.visible || window.fade.active)) Draw(window, target, composition);
    Advance(window);
  }
}

void CZoomWindows::Draw(ZoomWindow& window, CDirectDrawSurface& target, CDirectDrawSurface& composition) {
  const ZoomRect& dst = window.record.dst;
  const ZoomRect& src = window.record.src;
  if (dst.w < 1 || dst.h < 1 || src.w < 1 || src.h < 1 || !composition.HasPixelMemory()) return;
  const int format = composition.GetPixelFormat();
  // The working picture is kept between frames and made anew only when the composition's pixel
  // format has changed.
  if (!window.surface || !window.surface->HasPixelMemory() || window.surface->GetPixelFormat() != format) {
    window.surface = std::make_unique<CDirectDrawSurface>();
    if (window.surface->Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY, format) != 0) {
      // Dropping the failed surface lets the next frame try again.
      window.surface.reset();
      return;
    }
    // Opaque: while fading, the picture is mixed by its alpha times the fade's.
    window.surface->GetAlphaPlane().Fill(255);
  }
  CDirectDrawSurface& work = *window.surface;
  // The working picture holds at most the screen; a larger destination is cut at its right and bottom.
  const int w = std::min<int32_t>(dst.w, kScreenWidth), h = std::min<int32_t>(dst.h, kScreenHeight);
  // Stretched to the full destination size to keep the scale, although only w x h is shown. A 2048
  // x 768 destination of a 1024 x 768 source is doubled in width and shows the source's left half.
  work.StretchBlt(0, 0, dst.w, dst.h, &composition, src.x, src.y, src.w, src.h);
  const DisplayParams& display = window.record.display;
  // The colour effects work on the copy, leaving the composition intact for the windows after this
  // one. The stretch refills the copy each frame, so the negation does not alternate.
  if (display.negaposi) work.Negate();
  if (HasColour(display)) work.ColorFade(display.level, display.red, display.green, display.blue);
  if (window.fade.active) {
    target.ScaleAlphaBltOpacity(dst.x, dst.y, &work, 0, 0, w, h, 1024, std::clamp(window.alpha, 0, 255), 0);
    // The scaled drawing leaves the dirty rectangle to its caller.
    const int left = std::clamp(dst.x, 0, target.GetWidth()), top = std::clamp(dst.y, 0, target.GetHeight());
    // Added in 64 bits, since a position near the int32 limit plus the width would overflow. On a
    // target 1024 wide, x 900 and width 200 give 900 to 1024.
    const int right = int(std::clamp<int64_t>(int64_t(dst.x) + w, 0, target.GetWidth()));
    const int bottom = int(std::clamp<int64_t>(int64_t(dst.y) + h, 0, target.GetHeight()));
    // A window wholly outside the target has both edges clamped to the same value and marks
    // nothing.
    if (left < right && top < bottom) target.AddDirtyRect(left, top, right, bottom);
  } else {
    target.BitBlt(dst.x, dst.y, w, h, &work, 0, 0, 0);
  }
}

// The moves write straight into the record, which is why drawing and saving both see the current
// position.
void CZoomWindows::Advance(ZoomWindow& window) {
  ZoomWindowRecord& r = window.record;
  if (window.srcPos.active) window.srcPos.Step(r.src.x, r.src.y);
  if (window.dstPos.active) window.dstPos.Step(r.dst.x, r.dst.y);
  if (window.srcSize.active) window.srcSize.Step(r.src.w, r.src.h);
  if (window.dstSize.active) window.dstSize.Step(r.dst.w, r.dst.h);
  int32_t unused = 0;
  if (window.fade.active) window.fade.Step(window.alpha, unused);
}

void CZoomWindows::Restore(const std::vector<ZoomWindowRecord>& records) {
  Create(static_cast<int>(records.size()));
  for (size_t i = 0; i < m_windows.size(); ++i) {
    ZoomWindowRecord& r = m_windows[i].record;
    // Replaces the defaults Create has set. Create makes at most as many windows as there are
    // records, so the index stays within both, and no animation is running afterwards.
    r = records[i];
    // Outside data: the two flags are switches.
    r.inUse = r.inUse ? 1 : 0;
    r.visible = r.visible ? 1 : 0;
  }
}
