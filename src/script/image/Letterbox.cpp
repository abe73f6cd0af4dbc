// Letterbox levels and bars.
#include "script/image/Letterbox.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

namespace letterbox {

// Any nonzero target counts as on. The clamp evens out the last step, so 250 rises to 255 rather
// than 260 and 5 falls to 0.
int32_t StepLevel(int32_t level, int32_t target) {
  return std::clamp(target ? level + kStep : level - kStep, 0, 255);
}

void Draw(CDirectDrawSurface& surface, int32_t level) {
  int top = TopHeight(level), bottom = BottomHeight(level);
  if (top > 0) surface.FillRect(0, 0, 1024, top, 0, 0, 0);
  if (bottom > 0) surface.FillRect(0, 768 - bottom, 1024, bottom, 0, 0, 0);
}

}  // namespace letterbox
