// The image-object table, its stacking, the per-frame update and the composition of the frame.
#include "script/image/ImageObjects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Sjis.h"
#include "resource/FileNames.h"
#include "resource/ImageAliasTable.h"
#include "script/image/EventCgList.h"
#include "script/image/ObjectDrawing.h"
#include "script/image/Placement.h"

// Keeps a table of picture layers with a draw order derived from their stacking positions, and
// composes them into frames. Loading and placing only change the table; pixels are produced later
// by Compose. While the animating flag is set, UpdateFrame steps the tweens and composes straight
// into the frame; once nothing moves, it composes into an off-screen cache and copies that from
// then on. The flag and the letterbox values are reached through pointers, so the owner can keep
// them in its own state. Create has to run before any object number is valid, and code that writes
// a stack value must call RebuildDrawOrder afterwards.
CImageObjects::CImageObjects(ImageHost* host) : m_host(host ? host : &m_defaultHost) {}

// ---- The table ----

void CImageObjects::Create(int count) {
  // Emptying the table first makes the resize below build every object from its defaults instead
  // of keeping old ones.
  Destroy();
  if (count > kMaxObjects) {
    GameErrorLog().ReportDetail(sjis(u8"画像オブジェクトの数が多すぎます"), std::to_string(count));
    count = kMaxObjects;
  }
  count = std::max(count, 0);
  m_objects.resize(size_t(count));
  for (int i = 0; i < count; ++i) m_objects[size_t(i)].stack = i;
  RebuildDrawOrder();
}

void CImageObjects::Destroy() {
  for (ImageObject& object : m_objects) object.surface->Release();
  m_objects.clear();
  m_drawOrder.clear();
}

ImageObject* CImageObjects::Object(int n) {
  return n >= 0 && n < Count() ? &m_objects[size_t(n)] : nullptr;
}

const ImageObject* CImageObjects::Object(int n) const {
  return n >= 0 && n < Count() ? &m_objects[size_t(n)] : nullptr;
}

void CImageObjects::RebuildDrawOrder() {
  int count = Count();
  // m_drawOrder is the inverse of the stack values: entry p holds the number of the object at
  // position p, and -1 marks a free position. With stacks 2, 2 and 5, object 0 takes position 2,
  // objects 1 and 2 stay unplaced and then fill 0 and 1, giving the order 1, 2, 0.
  m_drawOrder.assign(size_t(count), -1);
  std::vector<int> unplaced;
  for (int i = 0; i < count; ++i) {
    int stack = m_objects[size_t(i)].stack;
    if (stack >= 0 && stack < count && m_drawOrder[size_t(stack)] < 0)
      m_drawOrder[size_t(stack)] = i;
    else
      unplaced.push_back(i);
  }
  // Objects whose position was outside the table or taken fill the free positions from the bottom.
  size_t next = 0;
  for (int p = 0; p < count && next < unplaced.size(); ++p) {
    if (m_drawOrder[size_t(p)] >= 0) continue;
    m_drawOrder[size_t(p)] = unplaced[next];
    // Written back so that stack and draw order agree; SetStack relies on the stacks being a
    // permutation.
    m_objects[size_t(unplaced[next])].stack = p;
    ++next;
  }
}

void CImageObjects::SetStack(int n, int z) {
  ImageObject* object = Object(n);
  if (!object || z < 0 || z >= Count() || object->stack == z) return;
  // The object at z takes over the old position, so this is a swap and not a shift: with stacks 0,
  // 1, 2, moving object 0 to 2 gives 2, 1, 0. It has to happen before the assignment below, which
  // overwrites the old position.
  for (ImageObject& other : m_objects)
    if (other.stack == z) other.stack = object->stack;
  object->stack = z;
  RebuildDrawOrder();
}

// ---- Object operations ----

void CImageObjects::Reset(int n) {
  ImageObject* object = Object(n);
  if (!object) return;
  // The stacking position, the rotation settings and running tweens are not touched by a reset;
  // the picture, the coordinates and the visibility are.
  object->surface->Release();
  object->visible = 0;
  object->drawMode = kDrawPicture;
  object->x = object->y = 0;
  object->display.level = object->display.red = object->display.green = object->display.blue = 0;
  object->display.partsFile[0] = 0;
  object->display.partsX = object->display.partsY = 0;
  object->effectsOn = 0;
  object->surface->m_scale = 100;
  object->surface->Scroll().on = 0;
}

void CImageObjects::ResetAll() {
  for (int i = 0; i < Count(); ++i) {
    Reset(i);
    m_objects[size_t(i)].stack = i;
  }
  // Rebuilt once after the loop, because stacks may repeat while only some of the objects have
  // been renumbered.
  RebuildDrawOrder();
}

void CImageObjects::LoadFile(int n, std::string_view fileName, int loop) {
  ImageObject* object = Object(n);
  if (!object) return;
  // This also moves the object to 0, 0 and hides it, so a position has to be given after the load,
  // not before.
  Reset(n);
  if (HasExtension(fileName, "csv")) {
    object->drawMode = kDrawAnimation;
    object->surface->m_scale = 100;
    SetAnimating(true);
    // The frame counters belong to the whole table, not to one object, so loading an animation
    // restarts them for every object that plays one.
    m_counters = {};
    object->surface->LoadAnimation(fileName, loop, Host().PreloadList());
  } else {
    PictureLoad picture = object->surface->LoadPicture(fileName);
    // An empty name is a way to clear the object and is not reported.
    if (picture != PictureLoad::kLoaded && !fileName.empty()) Host().PictureProblem(picture, fileName);
    object->effectsOn = 0;
  }
  // Has to follow the load, since the effect copy is built from the surface's current picture.
  ApplyDisplay(n);
  object->visible = 1;
  if (CEventCgList* cgs = Host().EventCgs()) cgs->MarkShown(fileName);
}

bool CImageObjects::ShowAlias(int n, std::string_view key) {
  ImageObject* object = Object(n);
  const CImageAliasTable* aliases = Host().AliasTable();
  const ImageAlias* alias = aliases ? aliases->FindAlias(key) : nullptr;
  // Checked before the reset, so an unknown key leaves the object as it was.
  if (!object || !alias) return false;
  Reset(n);
  PictureLoad picture = object->surface->LoadPicture(alias->picture);
  if (picture != PictureLoad::kLoaded && !alias->picture.empty()) Host().PictureProblem(picture, alias->picture);
  object->effectsOn = 0;
  if (!alias->part.empty()) {
    // The cut leaves one byte for the terminator, which the copy below includes through size() +
    // 1.
    std::string part = CutSjis(alias->part, sizeof object->display.partsFile - 1);
    std::memcpy(object->display.partsFile, part.c_str(), part.size() + 1);
    object->display.partsX = alias->x;
    object->display.partsY = alias->y;
  }
  ApplyDisplay(n);
  object->visible = 1;
  if (CEventCgList* cgs = Host().EventCgs()) cgs->MarkShown(alias->picture);
  return true;
}

void CImageObjects::ApplyDisplay(int n) {
  // The result decides whether drawing takes Effect() or Picture(), so call this after each change
  // of the picture or of the display values.
  if (ImageObject* object = Object(n)) object->effectsOn = object->surface->RebuildEffect(object->display);
}

void CImageObjects::Place(int n, std::string_view pos, std::string_view y, std::string_view z) {
  ImageObject* object = Object(n);
  if (!object || pos.empty()) return;
  std::string_view stackArgument;
  // A named position uses up one argument for both coordinates, so the stacking position moves
  // forward from z to y.
  if (int centre = PlacementCentre(pos); centre >= 0) {
    // With a centre of 400 and a picture 300 wide, x becomes 250; y puts the lower edge on the
    // bottom of the screen. The sizes come from the surface, so the picture must be loaded first.
    object->x = centre - object->surface->Width() / 2;
    object->y = kScreenHeight - object->surface->Height();
    stackArgument = y;
  } else {
    // A "-" keeps the present coordinate.
    if (pos != "-") object->x = Host().IntArgument(pos);
    if (y != "-") object->y = Host().IntArgument(y);
    stackArgument = z;
  }
  if (!stackArgument.empty() && stackArgument != "-") SetStack(n, Host().IntArgument(stackArgument));
}

// ---- Saves ----

namespace {

template <size_t N>
void CopyName(char (&out)[N], const char* name) {
  // Names longer than the array are cut to N - 1 bytes, and the result is terminated in either
  // case.
  size_t n = strnlen(name, N - 1);
  std::memcpy(out, name, n);
  out[n] = 0;
}

double Finite(double value) {
  // NaN and infinities become 0; otherwise they would spread through later sums, and fmod of an
  // infinity is itself NaN.
  return std::isfinite(value) ? value : 0.0;
}

}  // namespace

ImageObjectRecord CImageObjects::Record(int n) const {
  ImageObjectRecord r;
  const ImageObject* object = Object(n);
  // A number outside the table yields a record of defaults.
  if (!object) return r;
  CObjectSurface& surface = *object->surface;
  CopyName(r.fileName, surface.FileName());
  r.scale = surface.m_scale;
  r.display = object->display;
  r.effectsOn = object->effectsOn;
  r.visible = object->visible;
  r.drawMode = object->drawMode;
  r.x = object->x;
  r.y = object->y;
  r.stack = object->stack;
  r.rotation = object->rotation;
  r.scroll = surface.Scroll();
  const CEyeAnimation& eye = surface.Eye();
  r.eyeActive = eye.IsActive() ? 1 : 0;
  CopyName(r.eyeFile, eye.FileName());
  r.eyeX = eye.OffsetX();
  r.eyeY = eye.OffsetY();
  return r;
}

void CImageObjects::Restore(const std::vector<ImageObjectRecord>& records) {
  Create(static_cast<int>(std::min<size_t>(records.size(), kMaxObjects)));
  for (int n = 0; n < Count(); ++n) {
    const ImageObjectRecord& r = records[size_t(n)];
    ImageObject& object = m_objects[size_t(n)];
    CObjectSurface& surface = *object.surface;
    // The length is bounded by the array, because a name read from a save may lack its terminator.
    std::string_view name(r.fileName, strnlen(r.fileName, sizeof r.fileName));
    bool animation = HasExtension(name, "csv");
    if (animation)
      surface.LoadAnimation(name, 1, Host().PreloadList());
    else if (!name.empty())
      static_cast<void>(surface.LoadPicture(name));  // a picture gone since the save leaves the object empty
    object.display = r.display;
    object.display.partsFile[sizeof object.display.partsFile - 1] = 0;
    object.visible = r.visible ? 1 : 0;
    object.drawMode = r.drawMode == kDrawAnimation || r.drawMode == kDrawRotating ? r.drawMode : kDrawPicture;
    // Animation mode needs an animation table, so a record that names a plain picture falls back
    // to drawing that picture.
    if (object.drawMode == kDrawAnimation && !animation) object.drawMode = kDrawPicture;
    object.x = r.x;
    object.y = r.y;
    object.stack = r.stack;
    RotationState& rotation = object.rotation;
    rotation = r.rotation;
    if (rotation.mode < kRotateNone || rotation.mode > kRotatePendulum) rotation.mode = kRotateNone;
    rotation.speed = Finite(rotation.speed);
    rotation.phase = Finite(rotation.phase);
    // Brings the angle into one turn: 750 becomes 30, and -30 stays -30 after fmod and becomes 330
    // below.
    rotation.angle = std::fmod(Finite(rotation.angle), 360.0);
    if (rotation.angle < 0) rotation.angle += 360.0;
    ScrollState& scroll = surface.Scroll();
    scroll = {};
    if (r.scroll.on) {
      scroll.on = 1;
      scroll.offsetX = Finite(r.scroll.offsetX);
      scroll.offsetY = Finite(r.scroll.offsetY);
      scroll.speedX = Finite(r.scroll.speedX);
      scroll.speedY = Finite(r.scroll.speedY);
    }
    if (r.eyeActive)
      surface.Eye().Start(std::string_view(r.eyeFile, strnlen(r.eyeFile, sizeof r.eyeFile)), r.eyeX, r.eyeY);
    else
      surface.Eye().Stop();
    // Recomputes effectsOn from the restored display values instead of taking the flag from the
    // record.
    ApplyDisplay(n);
    surface.m_scale = std::clamp(r.scale, 0, kMaxScale);
    // The flag is only ever raised here; the caller clears it beforehand if nothing else should
    // keep it set.
    if (object.drawMode != kDrawPicture || scroll.on) SetAnimating(true);
  }
  // Repairs duplicate or out-of-range stacks from the records, and must come before the cache is
  // composed, since Compose walks the draw order.
  RebuildDrawOrder();
  RecomposeCache();
}

void CImageObjects::BindState(int32_t* animating, int32_t* letterboxTarget, int32_t* letterboxLevel) {
  // Null falls back to the table's own variable, so the other methods can use the pointers
  // unchecked.
  m_animating = animating ? animating : &m_ownAnimating;
  m_letterboxTarget = letterboxTarget ? letterboxTarget : &m_ownLetterboxTarget;
  m_letterboxLevel = letterboxLevel ? letterboxLevel : &m_ownLetterboxLevel;
}

void CImageObjects::RkoScope(bool on, bool instant) {
  *m_letterboxTarget = on ? 1 : 0;
  if (instant) *m_letterboxLevel = on ? 255 : 0;
  // Needed even for an instant change: the next UpdateFrame then notices that nothing is running
  // and composes the cache with the new level.
  SetAnimating(true);
}

// ---- Per frame ----

bool CImageObjects::AdvanceAnimations() {
  bool running = false;
  // Takes the second output of tweens that drive a single value, such as scale and opacity.
  int32_t unused = 0;
  for (ImageObject& object : m_objects) {
    if (object.move.active) object.move.Step(object.x, object.y);
    if (object.rate.active) object.rate.Step(object.surface->m_scale, unused);
    if (object.shake.active) object.shake.Step(object.shakeX, object.shakeY, Host().Random());
    if (object.fade.active) object.fade.Step(object.alpha, unused);
    // Tested after the steps, so a tween that has just ended no longer counts and its final value
    // goes into the cache. Animations, rotations and scrolls count for as long as their mode is
    // set, even on a hidden object.
    running = running || object.move.active || object.rate.active || object.shake.active || object.fade.active ||
              object.drawMode == kDrawAnimation || object.drawMode == kDrawRotating || object.surface->Scroll().on;
  }
  int32_t& level = *m_letterboxLevel;
  if (level != (*m_letterboxTarget ? 255 : 0)) level = letterbox::StepLevel(level, *m_letterboxTarget);
  return running || letterbox::Counts(level, *m_letterboxTarget);
}

void CImageObjects::FinishAnimations() {
  int32_t unused = 0;
  for (ImageObject& object : m_objects) {
    // Only the values jump to their end; shakes are left running and nothing is drawn here.
    if (object.move.active) object.move.Finish(object.x, object.y);
    if (object.rate.active) object.rate.Finish(object.surface->m_scale, unused);
    if (object.fade.active) object.fade.Finish(object.alpha, unused);
  }
}

void CImageObjects::EnsureCache(int formatCode) {
  // A new surface holds no composed picture yet, so a caller that changes the format has to
  // recompose afterwards.
  if (m_cache.HasPixelMemory() && m_cache.GetPixelFormat() == formatCode) return;
  m_cache.Release();
  m_cache.Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY, formatCode);
}

CDirectDrawSurface& CImageObjects::Cache() {
  if (!m_cache.HasPixelMemory()) EnsureCache(SurfaceRegistry().GetFormatCode());
  return m_cache;
}

void CImageObjects::RecomposeCache() {
  Compose(Cache());
  // Compose marks the whole screen as dirty, but the cache is only copied from, so the mark is
  // dropped.
  m_cache.ClearDirtyRect();
}

bool CImageObjects::CoversScreen(ImageObject& object) {
  CObjectSurface& surface = *object.surface;
  if (!object.visible || object.fade.active || object.drawMode != kDrawPicture || surface.m_scale != 100 ||
      surface.Scroll().on)
    return false;
  CDirectDrawSurface& picture = object.effectsOn ? surface.Effect() : surface.Picture();
  if (!picture.HasPixelMemory()) return false;
  int x = object.x + object.shakeX, y = object.y + object.shakeY;
  // The picture must start at or before the top left corner and reach the far edges: at x = -20 it
  // has to be at least kScreenWidth + 20 wide. The 64-bit sums cannot overflow for extreme
  // positions.
  if (x > 0 || y > 0 || int64_t(x) + picture.GetWidth() < kScreenWidth ||
      int64_t(y) + picture.GetHeight() < kScreenHeight)
    return false;
  return !HasAlphaChannel(picture) || IsFullyOpaque(picture);
}

void CImageObjects::Compose(CDirectDrawSurface& target, bool overMovie) {
  // Black underneath: without a full-screen background the last frame (and what was drawn over it)
  // would otherwise show through. An opaque background drawn first hides it anyway.
  if (!overMovie) {
    // Only the lowest object that will be drawn is examined. If it leaves gaps, or there is none,
    // the target is cleared first.
    bool covered = false;
    for (int n : m_drawOrder) {
      ImageObject& object = m_objects[size_t(n)];
      if (!object.visible && !object.fade.active) continue;
      covered = CoversScreen(object);
      break;
    }
    if (!covered) target.FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
  }
  for (size_t p = 0; p < m_drawOrder.size(); ++p) {
    DrawObject(target, m_objects[size_t(m_drawOrder[p])]);
    // Tied to stacking position 0, not to the first visible object: the letterbox lies over the
    // bottom layer and under all others, even when the bottom layer is hidden.
    if (p == 0) letterbox::Draw(target, *m_letterboxLevel);
  }
  if (m_drawOrder.empty()) letterbox::Draw(target, *m_letterboxLevel);
  target.AddDirtyRect(0, 0, kScreenWidth, kScreenHeight);
}

bool CImageObjects::DrawObject(CDirectDrawSurface& target, ImageObject& object) {
  int opacity = 255;
  // A running fade replaces the visible flag, so a hidden object is still drawn while it fades.
  if (object.fade.active)
    opacity = std::clamp(object.alpha, 0, 255);
  else if (!object.visible)
    return false;
  int x = object.x + object.shakeX, y = object.y + object.shakeY;
  CObjectSurface& surface = *object.surface;
  switch (object.drawMode) {
    case kDrawAnimation: {
      CAnimationTable& table = surface.Animation();
      if (!table.IsLoaded()) return false;
      bool drew = false;
      if (CDirectDrawSurface* frame = table.FrameSurface(m_counters.frame))
        drew = DrawPicture(target, *frame, x, y, surface.m_scale, opacity, nullptr);
      // Drawing also advances the animation, so each composition counts as a step; composing twice
      // for one frame would make it run faster.
      if (!table.Advance(m_counters)) {
        // A table that plays once is released after its last frame; the object shows nothing more.
        table.Release();
        object.drawMode = kDrawPicture;
      }
      return drew;
    }
    case kDrawRotating: {
      CDirectDrawSurface& picture = surface.Picture();
      // As with animations, the rotation moves on with each composition, even when there is no
      // picture to draw.
      object.rotation.Step();
      if (!picture.HasPixelMemory()) return false;
      target.RotateAlphaBlt(x, y, &picture, 0, 0, picture.GetWidth(), picture.GetHeight(), object.rotation.AngleIndex(),
                            1024.0, object.rotation.pivotX, object.rotation.pivotY);
      return true;
    }
    default: {
      CDirectDrawSurface& picture = object.effectsOn ? surface.Effect() : surface.Picture();
      return DrawPicture(target, picture, x, y, surface.m_scale, opacity, &surface.Scroll());
    }
  }
}

void CImageObjects::UpdateFrame(CDirectDrawSurface& frame) {
  ImageHost& host = Host();
  if (host.IsMoviePlaying()) {
    host.DrawMovieFrame(frame);
    // The tweens keep running under a movie, and the cache is brought up to date so that it can be
    // used once the movie ends.
    if (!AdvanceAnimations()) {
      SetAnimating(false);
      RecomposeCache();
    }
    Compose(frame, true);
  } else {
    if (m_cache.HasPixelMemory() && m_cache.GetPixelFormat() != frame.GetPixelFormat()) {
      // Done before any copy below, so that cache and frame share one pixel format; the new
      // surface is filled at once.
      EnsureCache(frame.GetPixelFormat());
      RecomposeCache();
    }
    if (IsAnimating()) {
      if (AdvanceAnimations()) {
        Compose(frame);
      } else {
        SetAnimating(false);
        RecomposeCache();
      }
    }
    // Asked again because the block above may just have cleared the flag; the settled picture is
    // then copied in the same call.
    if (!IsAnimating()) frame.BitBlt(0, 0, kScreenWidth, kScreenHeight, &Cache(), 0, 0, 0);
  }
  // Drawn into the frame and never into the cache, so the hover picture vanishes with the next
  // copy or composition.
  host.DrawMaskChoiceHover(frame);
}

void CImageObjects::DrawEyeAnimations(CDirectDrawSurface& target) {
  for (int n : m_drawOrder) {
    ImageObject& object = m_objects[size_t(n)];
    CEyeAnimation& eye = object.surface->Eye();
    // The visibility rule matches DrawObject: a hidden object still counts while it fades. A scale
    // of zero or less leaves no picture for the eyes to lie on.
    if (!eye.IsActive() || (!object.visible && !object.fade.active) || object.surface->m_scale <= 0) continue;
    // The shake offsets are added here as well, so the eyes stay on the shaken picture.
    eye.Draw(target, object.x + object.shakeX, object.y + object.shakeY, Host().Random());
  }
}
