// The display manager: the format code every surface is made in (detected from the display), the
// registry of surfaces made through it, and their rebuilding after a display change.
#pragma once

#include <cstdint>

#include "core/NamedObject.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/SurfaceRegistry.h"
#include "platform/Window.h"

class CArchive;

class CDirectDrawManager : public CNamedObject {
 public:
  CDirectDrawManager();
  ~CDirectDrawManager() override;

  intptr_t OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) override { return 0; }

  // Forgets a previous device, empties the registry and makes it the current one. With directDrawOff
  // the format code is 0 (DIB mode) whatever the display is. 0 (1 with directDrawOff).
  int Init(platform::Window* window, int directDrawOff);
  // The picture the window is given: always XRGB, whatever format the display reports (that becomes the
  // format code of the other surfaces). 0; 1 when it exists already; else the surface's error.
  int CreatePrimary(CDirectDrawSurface& surface, int width, int height);
  int CreateSurface(CDirectDrawSurface& surface, int width, int height, uint32_t placement);
  // Loads through the reload archive (disk when there is none) and registers. The surface's result.
  int LoadSurface(CDirectDrawSurface& surface, const char* fileName, uint32_t placement);
  void AddSurface(CDirectDrawSurface* surface) { m_registry.AddSurface(surface); }
  void RemoveSurface(CDirectDrawSurface* surface) { m_registry.RemoveSurface(surface); }
  void ClearSurfaces() { m_registry.ClearSurfaces(); }

  // After a display change: every registered surface is released and made again, the primary at its
  // size, a surface with a file name loaded again, any other created blank at its size.
  void Reload();
  // After a wide mode change: the same for every surface whose Restore fails.
  void CheckLost();

  int GetFormatCode() const { return m_formatCode; }
  // Overrides the detected code (DIB mode when the back buffer cannot be made).
  void SetFormatCode(int formatCode);
  // Where surfaces with a file name are loaded again from; without one they are looked up among the
  // picture archives, then on disk.
  void SetReloadArchive(CArchive* archive) { m_reloadArchive = archive; }
  CArchive* ReloadArchive() const { return m_reloadArchive; }
  CSurfaceRegistry& Registry() { return m_registry; }

  // The format code of a pixel layout: 8888, 888, 565, 555, or 0 for anything else.
  static int DetectFormatCode(const platform::DisplayPixelFormat& format);

 private:
  enum class Rebuild { All, LostOnly };
  void RebuildSurfaces(Rebuild which, const char* logText);
  int RebuildOne(CDirectDrawSurface& surface);

  platform::Window* m_window = nullptr;
  int m_directDrawOff = 0;
  int m_formatCode = 0;
  bool m_formatKnown = false;  // detected once per Init, from the first primary surface
  CArchive* m_reloadArchive = nullptr;
  CSurfaceRegistry m_registry;
};
