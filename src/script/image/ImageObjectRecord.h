// What a save keeps of one image object; the pictures, the effect copy and the draw order are rebuilt
// from it when it is restored.
#pragma once

#include <cstdint>

#include "script/StateStream.h"
#include "script/image/DisplayParams.h"
#include "script/image/Rotation.h"
#include "script/image/Scroll.h"

struct ImageObjectRecord {
  char fileName[260] = {};  // picture, or animation table when it ends in "csv"
  int32_t scale = 100;
  DisplayParams display;
  int32_t effectsOn = 0;
  int32_t visible = 0;
  int32_t drawMode = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t stack = 0;
  RotationState rotation;
  ScrollState scroll;
  int32_t eyeActive = 0;
  char eyeFile[260] = {};
  int32_t eyeX = 0;
  int32_t eyeY = 0;
};

template <class Stream, StateOf<DisplayParams> State>
void Fields(Stream& s, State& d) {
  s.Field(d.level);
  s.Field(d.red);
  s.Field(d.green);
  s.Field(d.blue);
  s.Field(d.reverse);
  s.Field(d.mono);
  s.Field(d.negaposi);
  s.Field(d.partsFile);
  s.Field(d.partsX);
  s.Field(d.partsY);
}

template <class Stream, StateOf<ImageObjectRecord> State>
void Fields(Stream& s, State& r) {
  s.Field(r.fileName);
  s.Field(r.scale);
  Fields(s, r.display);
  s.Field(r.effectsOn);
  s.Field(r.visible);
  s.Field(r.drawMode);
  s.Field(r.x);
  s.Field(r.y);
  s.Field(r.stack);
  s.Field(r.rotation.mode);
  s.Field(r.rotation.speed);
  s.Field(r.rotation.amplitude);
  s.Field(r.rotation.phase);
  s.Field(r.rotation.angle);
  s.Field(r.rotation.pivotX);
  s.Field(r.rotation.pivotY);
  s.Field(r.scroll.on);
  s.Field(r.scroll.offsetX);
  s.Field(r.scroll.offsetY);
  s.Field(r.scroll.speedX);
  s.Field(r.scroll.speedY);
  s.Field(r.eyeActive);
  s.Field(r.eyeFile);
  s.Field(r.eyeX);
  s.Field(r.eyeY);
}
