// CTransitions: the ten transition tasks, created once and reused, the tables they share and the
// inputs they borrow (mask plane, pattern picture, work surface); one call starts a transition.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/AlphaPlane.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/transition/EffectTables.h"
#include "graphics/transition/UpdateBlind.h"
#include "graphics/transition/UpdateCircle.h"
#include "graphics/transition/UpdateCross.h"
#include "graphics/transition/UpdateImageBlind.h"
#include "graphics/transition/UpdateImageCross.h"
#include "graphics/transition/UpdateImageCross_Direction.h"
#include "graphics/transition/UpdateMaskCross.h"
#include "graphics/transition/UpdateNoise.h"
#include "graphics/transition/UpdatePattern.h"
#include "graphics/transition/UpdateWater.h"

class CArchive;
class CRandom;

// The kinds, as the first argument of the script's Update names them.
enum class TransitionKind : int {
  kCross,             // "Cross"
  kMaskCross,         // "MaskCross"
  kMaskCrossReverse,  // "MaskCrossR"
  kWaip,              // "Waip": from the centre outwards
  kCircle,            // "Circle": round the centre
  kBlind,             // "Blind"
  kWater,             // "Water": always 3000 ms
  kNoise,             // "NoiseC"
  kImageCross,        // "ImageCross", with a direction: CUpdateImageCross_Direction
  kImageBlind,        // "ImageBlind"
  kPattern,           // "Pattern"
};

// The kind a name gives, without regard to ASCII case; nothing for a name that is none of them.
std::optional<TransitionKind> TransitionKindFromName(std::string_view name);
// ImageCross's direction word: "left" 0, "top" 1, "right" 2, "bottom" 3 (any case), else -1.
int TransitionDirectionFromName(std::string_view word);
// The kinds that read a mask plane.
bool TransitionNeedsMask(TransitionKind kind);

struct TransitionRequest {
  TransitionKind kind = TransitionKind::kCross;
  // Milliseconds (0 is taken as 1); Water ignores it.
  uint32_t duration = 0;
  // Back buffer, old and new picture (the caller's, of the back buffer's size and format).
  TransitionTarget target;
  // The end callback, run on the caller once the transition has ended and freed what it borrowed.
  TransitionCaller caller;

  // Masked kinds: the picture read as the mask (from `archive`, or found as pictures are when null),
  // or, when `mask` is given, that plane. Either is copied into the runner's screen-size plane.
  const char* maskFile = nullptr;
  const CAlphaPlane* mask = nullptr;
  // ImageCross: -1 none, else the side the mask comes from (TransitionDirectionFromName).
  int direction = -1;

  // Pattern: n (n + 1 frames), the tile size, and the picture (a file, or a surface of the caller's).
  int patternCount = 0;
  int tileWidth = 0;
  int tileHeight = 0;
  const char* patternFile = nullptr;
  CDirectDrawSurface* pattern = nullptr;

  CArchive* archive = nullptr;
};

enum class TransitionStart {
  kStarted,         // the task runs; the caller hands over the screen and waits for its callback
  kNoScreen,        // no destination or pictures: nothing drawn
  kMaskUnreadable,  // the mask picture could not be read; the new picture was copied
  kBadArguments,    // Pattern with n < 0 or a tile side below 1; the new picture was copied
};

class CTransitions {
 public:
  // `random` seeds the noise of NoiseC (the engine's generator when null).
  explicit CTransitions(CRandom* random = nullptr);
  ~CTransitions();
  CTransitions(const CTransitions&) = delete;
  CTransitions& operator=(const CTransitions&) = delete;

  // Starts the kind's task (priority 0x80000000). The callback is not called when the start fails; the
  // caller then simply goes on with the new picture on screen.
  [[nodiscard]] TransitionStart Start(TransitionRequest request);
  // A transition has been started and has not ended.
  bool IsRunning() const;
  // Ends the transition in progress at once: the new picture is copied and its callback runs.
  void Stop();
  // The task the kind runs (kImageCross: without a direction).
  CUpdateTransition& Task(TransitionKind kind, int direction = -1);

  CEffectTables& Tables() { return m_tables; }
  // The borrowed inputs of the transition in progress (empty between transitions).
  const CAlphaPlane& MaskPlane() const { return m_mask; }
  CDirectDrawSurface& WorkSurface() { return m_work; }

 private:
  std::array<CUpdateTransition*, 10> All();
  bool LoadMask(const TransitionRequest& request, int width, int height);
  bool PrepareWork(const CDirectDrawSurface& destination);
  void ReleaseInputs();

  CEffectTables m_tables;
  CUpdateCross m_cross;
  CUpdateMaskCross m_maskCross;
  CUpdateCircle m_circle;
  CUpdateBlind m_blind;
  CUpdateWater m_water;
  CUpdateNoise m_noise;
  CUpdateImageCross m_imageCross;
  CUpdateImageCross_Direction m_imageCrossDirection;
  CUpdateImageBlind m_imageBlind;
  CUpdatePattern m_pattern;

  // The mask is read into a plane of the screen's size (0 where the picture does not reach), so no
  // kind reads past a small picture; it and the pattern are freed when each transition ends.
  CAlphaPlane m_mask;
  CDirectDrawSurface m_patternSurface;
  // The work surface of Blind, Water and NoiseC, made on first use and kept.
  CDirectDrawSurface m_work;
};
