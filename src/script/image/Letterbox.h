// The black cinema bars of RkoScope: a top and a bottom bar that grow and shrink by a level 0..255.
#pragma once

#include <cstdint>

class CDirectDrawSurface;

struct Letterbox {
  static constexpr int kStep = 10;
  static constexpr int kTopHeight = 60;
  static constexpr int kBottomHeight = 152;

  int32_t target = 0;  // 1 on, 0 off
  int32_t level = 0;   // 0..255

  // Sets the target; `instant` jumps to it.
  void Set(bool on, bool instant);
  // One frame toward the target.
  void Step();
  // The bars still show or are still to grow.
  bool Counts() const { return level > 0 || target != 0; }
  int TopHeight() const { return level * kTopHeight / 255; }
  int BottomHeight() const { return level * kBottomHeight / 255; }
  // The bars across the 1024 x 768 picture.
  void Draw(CDirectDrawSurface& surface) const;
};
