// One numbered picture layer: position, visibility, stacking, effects and its running animations.
#pragma once

#include <cstdint>
#include <memory>

#include "script/image/DisplayParams.h"
#include "script/image/ObjectSurface.h"
#include "script/image/Rotation.h"
#include "script/image/Shake.h"
#include "script/image/Tween.h"

enum DrawMode : int32_t { kDrawPicture = 0, kDrawAnimation = 1, kDrawRotating = 2 };

struct ImageObject {
  int32_t visible = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t shakeX = 0;
  int32_t shakeY = 0;
  int32_t alpha = 255;  // opacity while a fade runs
  int32_t stack = 0;    // stacking position; the table's positions are a permutation
  int32_t drawMode = kDrawPicture;
  std::unique_ptr<CObjectSurface> surface = std::make_unique<CObjectSurface>();
  DisplayParams display;
  int32_t effectsOn = 0;  // drawn from the effect copy
  Tween move;
  Tween fade;
  Shake shake;
  Tween rate;
  RotationState rotation;
};
