// CObjectSurface: what an image object shows (a picture, an animation table or nothing), with its effect
// copy, scale, scrolling and eye animation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/NamedObject.h"
#include "graphics/DirectDrawSurface.h"
#include "script/image/AnimationTable.h"
#include "script/image/EyeAnimation.h"
#include "script/image/Scroll.h"

struct DisplayParams;

// What became of a picture an object was asked to show.
enum class PictureLoad : uint8_t {
  kLoaded,
  kNotFound,  // in no picture archive and not in the data folder
  kDamaged,   // there, but it could not be read or decoded
};

class CObjectSurface : public CNamedObject {
 public:
  static constexpr size_t kFileNameSize = 260;

  CObjectSurface();
  // "CObjectSurface::【オブジェクトサーフェイスクラス】" in Shift_JIS.
  static std::string Description();
  intptr_t OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) override { return 0; }

  // Releases the picture, the effect copy, the animation table and the eye animation.
  void Release();
  // Loads a picture; one that cannot be loaded leaves the surface empty (not logged: the caller tells
  // the script's author). The name is kept.
  [[nodiscard]] PictureLoad LoadPicture(std::string_view fileName);
  // Loads an animation table; the name is kept.
  void LoadAnimation(std::string_view fileName, int loop, const CAnimePreloadList* preload);

  // Builds the effect copy from the picture when the block asks for one: 1 (draw from the copy) or 0.
  int RebuildEffect(const DisplayParams& display);

  CDirectDrawSurface& Picture() { return m_picture; }
  CDirectDrawSurface& Effect() { return m_effect; }
  CAnimationTable& Animation() { return m_animation; }
  const CAnimationTable& Animation() const { return m_animation; }
  CEyeAnimation& Eye() { return m_eye; }
  ScrollState& Scroll() { return m_scroll; }
  const char* FileName() const { return m_fileName; }
  void SetFileName(std::string_view name);

  // The size placement works with: the picture's, or the first animation frame's.
  int Width() const;
  int Height() const;

  int32_t m_scale = 100;

 private:
  CDirectDrawSurface m_picture;
  char m_fileName[kFileNameSize] = {};
  CDirectDrawSurface m_effect;
  CAnimationTable m_animation;
  ScrollState m_scroll;
  CEyeAnimation m_eye;
};
