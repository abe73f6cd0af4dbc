// The image objects of CGameMain: the table of numbered picture layers, their stacking, the letterbox, the
// per-frame update of their animations and the composition of the frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "script/image/AnimationTable.h"
#include "script/image/ImageHost.h"
#include "script/image/ImageObject.h"
#include "script/image/ImageObjectRecord.h"
#include "script/image/Letterbox.h"

class CImageObjects {
 public:
  static constexpr int kInitialCount = 10;
  static constexpr int kMaxObjects = 1000;
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;
  static constexpr int32_t kMaxScale = 10000;  // percent; keeps the scaled sizes sane whatever a script asks

  explicit CImageObjects(ImageHost* host = nullptr);
  CImageObjects(const CImageObjects&) = delete;
  CImageObjects& operator=(const CImageObjects&) = delete;

  void SetHost(ImageHost* host) { m_host = host ? host : &m_defaultHost; }
  ImageHost& Host() { return *m_host; }

  // ---- The table ----

  // Releases every object and creates `count` new ones (0..kMaxObjects), object i at stacking position i.
  void Create(int count);
  // Releases every object and empties the table (the end of a game).
  void Destroy();
  int Count() const { return static_cast<int>(m_objects.size()); }
  // Object n, or null outside the table.
  ImageObject* Object(int n);
  const ImageObject* Object(int n) const;
  // Stacking position p -> the object drawn there; position 0 is drawn first.
  const std::vector<int>& DrawOrder() const { return m_drawOrder; }
  // Rebuilds the draw order from the objects' stacking positions (a damaged set, as a save file may
  // hold, is repaired so that the positions stay a permutation).
  void RebuildDrawOrder();
  // Moves object n to position z; the object there takes n's old position. Positions outside the table
  // are ignored.
  void SetStack(int n, int z);

  // ---- Object operations shared by the commands and the save files ----

  // Releases picture, effect copy, animation table and eye animation; visible, drawMode, position, colour
  // bytes and part cleared; scale 100; scrolling off. Stacking, reverse/mono/negaposi and tweens stay.
  void Reset(int n);
  // Every object reset and put back at stacking position n.
  void ResetAll();
  // What ImageLoad shows: an animation table (a "csv" name; `loop` 0 plays once) or a picture, then the
  // display block re-applied, visible and the event-CG flag. No placement. A picture that is missing or
  // damaged is told to the host (PictureProblem), as in ShowAlias.
  void LoadFile(int n, std::string_view fileName, int loop);
  // What Image shows for an alias key; false when the key is not in the alias table (nothing changes).
  bool ShowAlias(int n, std::string_view key);
  // Rebuilds the effect copy from the display block and sets effectsOn.
  void ApplyDisplay(int n);
  // The position arguments of ImageLoad, Image and ImagePos.
  void Place(int n, std::string_view pos, std::string_view y, std::string_view z);

  // ---- Saves ----

  // What a save keeps of object n (a default record outside the table).
  ImageObjectRecord Record(int n) const;
  // The table made anew from saved records (outside data: values are brought into range): each picture or
  // animation table loaded again by its name, scrolling and the eye animation restarted, the display
  // block re-applied; then the draw order is rebuilt and the cache recomposed.
  void Restore(const std::vector<ImageObjectRecord>& records);

  // ---- Animation state ----

  // The animating flag and the letterbox state belong to the image family (its state struct); until bound
  // (null keeps the objects' own) they live here.
  void BindState(int32_t* animating, int32_t* letterboxTarget, int32_t* letterboxLevel);
  bool IsAnimating() const { return *m_animating != 0; }
  void SetAnimating(bool on) { *m_animating = on ? 1 : 0; }
  AnimationCounters& Counters() { return m_counters; }
  int32_t LetterboxLevel() const { return *m_letterboxLevel; }
  int32_t LetterboxTarget() const { return *m_letterboxTarget; }
  // RkoScope: the bar target, `instant` jumps to it; sets the animating flag.
  void RkoScope(bool on, bool instant);

  // ---- Per frame ----

  // The draw callback's work: from the cache while nothing moves, otherwise the animations advance and
  // the objects are composed into `frame`; then the mask-choice hover. The eye animations are drawn over
  // it by the message display task (DrawEyeAnimations), the face picture with the message windows.
  void UpdateFrame(CDirectDrawSurface& frame);
  // Advances every move, rate, shake and fade and the letterbox; returns whether anything still runs.
  bool AdvanceAnimations();
  // Every running move, rate and fade jumps to its end state (before a transition).
  void FinishAnimations();
  // Draws every object bottom to top into `target` (black underneath unless a movie is its background).
  void Compose(CDirectDrawSurface& target, bool overMovie = false);
  // Composes the objects into the cache.
  void RecomposeCache();
  // The cached composition, 1024 x 768 (created on first use).
  CDirectDrawSurface& Cache();
  // The cache in `formatCode` (made anew, empty, when it is in another one or has none).
  void EnsureCache(int formatCode);
  // Draws one object by its draw mode and the drawing rule; true when it drew something.
  bool DrawObject(CDirectDrawSurface& target, ImageObject& object);
  // The eye animations of the visible objects, at their positions plus shake plus the eye offset.
  void DrawEyeAnimations(CDirectDrawSurface& target);

 private:
  // The object will be drawn over the whole screen with opaque pixels only.
  static bool CoversScreen(ImageObject& object);

  ImageHost m_defaultHost;
  ImageHost* m_host;
  std::vector<ImageObject> m_objects;
  std::vector<int> m_drawOrder;
  int32_t m_ownAnimating = 0;
  int32_t m_ownLetterboxTarget = 0;
  int32_t m_ownLetterboxLevel = 0;
  int32_t* m_animating = &m_ownAnimating;
  int32_t* m_letterboxTarget = &m_ownLetterboxTarget;
  int32_t* m_letterboxLevel = &m_ownLetterboxLevel;
  AnimationCounters m_counters;
  CDirectDrawSurface m_cache;
};
