// A zoom window: a rectangle of the composed screen shown magnified (or reduced) elsewhere on it, with
// its moves, its fade and the record a save keeps of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/DirectDrawSurface.h"
#include "script/StateStream.h"
#include "script/image/DisplayParams.h"
#include "script/image/ImageObjectRecord.h"
#include "script/image/Tween.h"

struct ZoomRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

// What a save keeps of one window, in the order of the save file (328 bytes).
struct ZoomWindowRecord {
  DisplayParams display;  // only negaposi and the colour bytes take effect
  int32_t word = 0;       // kept as it is; ZoomInit clears it
  int32_t visible = 0;
  int32_t inUse = 0;
  ZoomRect dst;
  ZoomRect src;
};

inline constexpr size_t kZoomWindowRecordSize = 328;
static_assert(kDisplayParamsSize + 11 * sizeof(int32_t) == kZoomWindowRecordSize);

template <class Stream, StateOf<ZoomRect> State>
void Fields(Stream& s, State& r) {
  s.Field(r.x);
  s.Field(r.y);
  s.Field(r.w);
  s.Field(r.h);
}

template <class Stream, StateOf<ZoomWindowRecord> State>
void Fields(Stream& s, State& r) {
  Fields(s, r.display);
  s.Field(r.word);
  s.Field(r.visible);
  s.Field(r.inUse);
  Fields(s, r.dst);
  Fields(s, r.src);
}

// The four pairs ZoomMove animates.
enum class ZoomPair : uint8_t { kSrcPos, kDstPos, kSrcSize, kDstSize };

struct ZoomWindow {
  // Where ZoomCreate puts a new window.
  static constexpr ZoomRect kDefaultDst{580, 430, 200, 150};
  static constexpr ZoomRect kDefaultSrc{0, 0, 1024, 768};

  ZoomWindowRecord record;
  int32_t alpha = 255;  // used while the fade runs
  Tween srcPos;
  Tween dstPos;
  Tween srcSize;
  Tween dstSize;
  Tween fade;
  // The working picture (1024 x 768), made when the window is first drawn.
  std::unique_ptr<CDirectDrawSurface> surface;

  Tween& TweenOf(ZoomPair pair);
  // The two values a pair animates.
  int32_t& FirstOf(ZoomPair pair);
  int32_t& SecondOf(ZoomPair pair);
};
