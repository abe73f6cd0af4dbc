// Letterbox levels and bars.
#include "script/image/Letterbox.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

void Letterbox::Set(bool on, bool instant) {
  target = on ? 1 : 0;
  if (instant) level = on ? 255 : 0;
}

void Letterbox::Step() {
  level = std::clamp(target ? level + kStep : level - kStep, 0, 255);
}

void Letterbox::Draw(CDirectDrawSurface& surface) const {
  int top = TopHeight(), bottom = BottomHeight();
  if (top > 0) surface.FillRect(0, 0, 1024, top, 0, 0, 0);
  if (bottom > 0) surface.FillRect(0, 768 - bottom, 1024, bottom, 0, 0, 0);
}
