// The black cinema bars of RkoScope: a top and a bottom bar whose height follows a level 0..255.
#pragma once

#include <cstdint>

class CDirectDrawSurface;

namespace letterbox {

inline constexpr int kStep = 10;
inline constexpr int kTopHeight = 60;
inline constexpr int kBottomHeight = 152;

inline int TopHeight(int level) {
  return level * kTopHeight / 255;
}
inline int BottomHeight(int level) {
  return level * kBottomHeight / 255;
}
// One frame toward the target (1 on, 0 off), ten levels a frame.
int32_t StepLevel(int32_t level, int32_t target);
// The bars still show or are still to grow.
inline bool Counts(int32_t level, int32_t target) {
  return level > 0 || target != 0;
}
// The bars across the 1024 x 768 picture.
void Draw(CDirectDrawSurface& surface, int32_t level);

}  // namespace letterbox
