// The image-object table, its stacking, the per-frame update and the composition of the frame.
#include "script/image/ImageObjects.h"

#include <algorithm>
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

CImageObjects::CImageObjects(ImageHost* host) : m_host(host ? host : &m_defaultHost) {}

// ---- The table ----

void CImageObjects::Create(int count) {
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

void CImageObjects::RebuildDrawOrder() {
  int count = Count();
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
    m_objects[size_t(unplaced[next])].stack = p;
    ++next;
  }
}

void CImageObjects::SetStack(int n, int z) {
  ImageObject* object = Object(n);
  if (!object || z < 0 || z >= Count() || object->stack == z) return;
  for (ImageObject& other : m_objects)
    if (other.stack == z) other.stack = object->stack;
  object->stack = z;
  RebuildDrawOrder();
}

// ---- Object operations ----

void CImageObjects::Reset(int n) {
  ImageObject* object = Object(n);
  if (!object) return;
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
  RebuildDrawOrder();
}

void CImageObjects::LoadFile(int n, std::string_view fileName, int loop) {
  ImageObject* object = Object(n);
  if (!object) return;
  Reset(n);
  if (HasExtension(fileName, "csv")) {
    object->drawMode = kDrawAnimation;
    object->surface->m_scale = 100;
    SetAnimating(true);
    m_counters = {};
    object->surface->LoadAnimation(fileName, loop, Host().PreloadList());
  } else {
    object->surface->LoadPicture(fileName);
    object->effectsOn = 0;
  }
  ApplyDisplay(n);
  object->visible = 1;
  if (CEventCgList* cgs = Host().EventCgs()) cgs->MarkShown(fileName);
}

bool CImageObjects::ShowAlias(int n, std::string_view key) {
  ImageObject* object = Object(n);
  const CImageAliasTable* aliases = Host().AliasTable();
  const ImageAlias* alias = aliases ? aliases->FindAlias(key) : nullptr;
  if (!object || !alias) return false;
  Reset(n);
  object->surface->LoadPicture(alias->picture);
  object->effectsOn = 0;
  if (!alias->part.empty()) {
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
  if (ImageObject* object = Object(n)) object->effectsOn = object->surface->RebuildEffect(object->display);
}

void CImageObjects::Place(int n, std::string_view pos, std::string_view y, std::string_view z) {
  ImageObject* object = Object(n);
  if (!object || pos.empty()) return;
  std::string_view stackArgument;
  if (int centre = PlacementCentre(pos); centre >= 0) {
    object->x = centre - object->surface->Width() / 2;
    object->y = kScreenHeight - object->surface->Height();
    stackArgument = y;
  } else {
    if (pos != "-") object->x = Host().IntArgument(pos);
    if (y != "-") object->y = Host().IntArgument(y);
    stackArgument = z;
  }
  if (!stackArgument.empty() && stackArgument != "-") SetStack(n, Host().IntArgument(stackArgument));
}

void CImageObjects::BindState(int32_t* animating, int32_t* letterboxTarget, int32_t* letterboxLevel) {
  m_animating = animating ? animating : &m_ownAnimating;
  m_letterboxTarget = letterboxTarget ? letterboxTarget : &m_ownLetterboxTarget;
  m_letterboxLevel = letterboxLevel ? letterboxLevel : &m_ownLetterboxLevel;
}

void CImageObjects::RkoScope(bool on, bool instant) {
  *m_letterboxTarget = on ? 1 : 0;
  if (instant) *m_letterboxLevel = on ? 255 : 0;
  SetAnimating(true);
}

// ---- Per frame ----

bool CImageObjects::AdvanceAnimations() {
  bool running = false;
  int32_t unused = 0;
  for (ImageObject& object : m_objects) {
    if (object.move.active) object.move.Step(object.x, object.y);
    if (object.rate.active) object.rate.Step(object.surface->m_scale, unused);
    if (object.shake.active) object.shake.Step(object.shakeX, object.shakeY, Host().Random());
    if (object.fade.active) object.fade.Step(object.alpha, unused);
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
    if (object.move.active) object.move.Finish(object.x, object.y);
    if (object.rate.active) object.rate.Finish(object.surface->m_scale, unused);
    if (object.fade.active) object.fade.Finish(object.alpha, unused);
  }
}

void CImageObjects::EnsureCache(int formatCode) {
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
  if (x > 0 || y > 0 || int64_t(x) + picture.GetWidth() < kScreenWidth ||
      int64_t(y) + picture.GetHeight() < kScreenHeight)
    return false;
  return !HasAlphaChannel(picture) || IsFullyOpaque(picture);
}

void CImageObjects::Compose(CDirectDrawSurface& target, bool overMovie) {
  // Black underneath: without a full-screen background the last frame (and what was drawn over it)
  // would otherwise show through. An opaque background drawn first hides it anyway.
  if (!overMovie) {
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
    if (p == 0) letterbox::Draw(target, *m_letterboxLevel);
  }
  if (m_drawOrder.empty()) letterbox::Draw(target, *m_letterboxLevel);
  target.AddDirtyRect(0, 0, kScreenWidth, kScreenHeight);
}

bool CImageObjects::DrawObject(CDirectDrawSurface& target, ImageObject& object) {
  int opacity = 255;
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
      if (!table.Advance(m_counters)) {
        // A table that plays once is released after its last frame; the object shows nothing more.
        table.Release();
        object.drawMode = kDrawPicture;
      }
      return drew;
    }
    case kDrawRotating: {
      CDirectDrawSurface& picture = surface.Picture();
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
    if (!AdvanceAnimations()) {
      SetAnimating(false);
      RecomposeCache();
    }
    Compose(frame, true);
  } else {
    if (m_cache.HasPixelMemory() && m_cache.GetPixelFormat() != frame.GetPixelFormat()) {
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
    if (!IsAnimating()) frame.BitBlt(0, 0, kScreenWidth, kScreenHeight, &Cache(), 0, 0, 0);
  }
  host.DrawMaskChoiceHover(frame);
  if (!m_overlaysByMessageLayer) {
    DrawEyeAnimations(frame);
    DrawFace(frame);
  }
}

void CImageObjects::DrawEyeAnimations(CDirectDrawSurface& target) {
  for (int n : m_drawOrder) {
    ImageObject& object = m_objects[size_t(n)];
    CEyeAnimation& eye = object.surface->Eye();
    if (!eye.IsActive() || (!object.visible && !object.fade.active) || object.surface->m_scale <= 0) continue;
    eye.Draw(target, object.x + object.shakeX, object.y + object.shakeY, Host().Random());
  }
}

void CImageObjects::DrawFace(CDirectDrawSurface& target, int opacity) {
  m_face.Sync(Host().FaceFile());
  if (Host().AreWindowsHidden()) return;
  m_face.Draw(target, opacity);
}
