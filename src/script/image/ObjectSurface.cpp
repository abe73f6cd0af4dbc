// The picture side of an image object and its effect copy.
#include "script/image/ObjectSurface.h"

#include <cstring>

#include "core/TextLimits.h"
#include "graphics/PixelFormat.h"
#include "graphics/image/DataFolder.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "script/image/DisplayParams.h"

namespace {

// Replaces each pixel's red, green and blue by their average.
template <class Fmt>
void MonoRows(uint8_t* pixels, int pitch, int width, int height) {
  for (int y = 0; y < height; ++y) {
    uint8_t* p = pixels + size_t(y) * size_t(pitch);
    for (int x = 0; x < width; ++x, p += Fmt::kBytes) {
      uint8_t bgr[3];
      Fmt::ToBgr(Fmt::Load(p), bgr);
      // A plain average without weights, rounded down: 10, 20 and 40 give 23.
      int grey = (bgr[0] + bgr[1] + bgr[2]) / 3;
      Fmt::Store(p, Fmt::Pack(grey, grey, grey));
    }
  }
}

// The pixel format is resolved once per surface, so MonoRows runs with a fixed pixel type instead
// of testing the format at each pixel. A null from Lock leaves the surface as it was, and Unlock
// is called either way.
void ApplyMono(CDirectDrawSurface& surface) {
  int width = surface.GetWidth(), height = surface.GetHeight(), pitch = surface.GetPitch();
  uint8_t* pixels = surface.Lock();
  if (pixels)
    pixel::WithFormat(surface.GetPixelFormat(), 0, [&](auto fmt) {
      MonoRows<decltype(fmt)>(pixels, pitch, width, height);
      return 0;
    });
  surface.Unlock();
}

}  // namespace

CObjectSurface::CObjectSurface() {
  m_name = "CObjectSurface";
}

std::string CObjectSurface::Description() {
  return sjis(u8"CObjectSurface::【オブジェクトサーフェイスクラス】");
}

// Scale and scrolling are not touched here; a caller that wants them back at their defaults sets
// them itself.
void CObjectSurface::Release() {
  m_picture.Release();
  m_effect.Release();
  m_animation.Release();
  m_eye.Stop();
  m_fileName[0] = 0;
}

void CObjectSurface::SetFileName(std::string_view name) {
  // One byte is held back for the terminating zero, so at most 259 bytes of the name are kept; the
  // copy of size() + 1 bytes brings the zero along.
  std::string cut = CutSjis(name, kFileNameSize - 1);
  std::memcpy(m_fileName, cut.c_str(), cut.size() + 1);
}

// Success is judged by whether the picture has pixel memory afterwards. The name is stored before
// that test, so FileName() also names a picture that failed to load.
PictureLoad CObjectSurface::LoadPicture(std::string_view fileName) {
  std::string name(fileName);
  LoadSurface(name.c_str(), &m_picture);
  SetFileName(fileName);
  if (m_picture.HasPixelMemory()) return PictureLoad::kLoaded;
  // The loaders look in the picture archives, then in the data folder: a name listed in either (an
  // archive entry found damaged too) is there, so it is damaged rather than missing.
  CFileSystem& files = Files();
  bool there = files.HasImageEntry(name) || !FindDataFile(files.BaseDirectory(), name).empty();
  return there ? PictureLoad::kDamaged : PictureLoad::kNotFound;
}

void CObjectSurface::LoadAnimation(std::string_view fileName, int loop, const CAnimePreloadList* preload) {
  m_animation.Load(fileName, loop, preload);
  SetFileName(fileName);
}

int CObjectSurface::RebuildEffect(const DisplayParams& display) {
  // The old copy goes first, so the early returns leave no outdated effect behind and their 0
  // sends the caller back to the plain picture.
  m_effect.Release();
  if (!NeedsEffectCopy(display) || !m_picture.HasPixelMemory()) return 0;
  int width = m_picture.GetWidth(), height = m_picture.GetHeight();
  if (m_effect.Create(width, height, DDSCAPS_SYSTEMMEMORY, m_picture.GetPixelFormat()) != 0) return 0;
  m_effect.BitBlt(0, 0, width, height, &m_picture, 0, 0, 0);
  CAlphaPlane& alpha = m_effect.GetAlphaPlane();
  // The alpha plane is filled separately from the colours: taken over from the picture, or set
  // fully opaque when it has none. Either way the copy has valid alpha before it is flagged as
  // having it.
  if (m_picture.HasAlpha() && m_picture.GetAlphaPlane().HasStorage())
    alpha.Blt(0, 0, width, height, m_picture.GetAlphaPlane(), 0, 0, 0);
  else
    alpha.Fill(255);
  m_effect.SetHasAlpha(1);
  // The part goes on before the colour steps, so they change it together with the picture. A part
  // that cannot be loaded is left out and the copy is still built.
  if (display.partsFile[0]) {
    CDirectDrawSurface part;
    LoadSurface(display.partsFile, &part);
    if (part.HasPixelMemory())
      m_effect.BitBlt(display.partsX, display.partsY, part.GetWidth(), part.GetHeight(), &part, 0, 0, 2);
  }
  // The order shows in the result: negative first, then grey, then the colour fade. With the fade
  // last, its tint survives mono; the other way round it would be averaged to grey.
  if (display.negaposi) m_effect.Negate();
  if (display.mono) ApplyMono(m_effect);
  if (HasColour(display)) m_effect.ColorFade(display.level, display.red, display.green, display.blue);
  // The copy is drawn in place of the picture; nothing marks it as changed on the screen.
  m_effect.ClearDirtyRect();
  return 1;
}

// A loaded picture takes precedence over the animation; with neither, the size is 0.
int CObjectSurface::Width() const {
  if (m_picture.HasPixelMemory()) return m_picture.GetWidth();
  if (CDirectDrawSurface* frame = m_animation.FrameSurface(0)) return frame->GetWidth();
  return 0;
}

int CObjectSurface::Height() const {
  if (m_picture.HasPixelMemory()) return m_picture.GetHeight();
  if (CDirectDrawSurface* frame = m_animation.FrameSurface(0)) return frame->GetHeight();
  return 0;
}
