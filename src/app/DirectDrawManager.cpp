// The display manager.
#include "app/DirectDrawManager.h"

#include <string>
#include <vector>

#include "core/DebugLog.h"
#include "graphics/PixelFormat.h"
#include "resource/Archive.h"
#include "resource/FileSystem.h"

// Makes surfaces in one shared pixel format and remakes them after the display changes. Init
// empties the registry and makes it the current one. The first CreatePrimary after it, or
// SetFormatCode, settles the format code that CreateSurface and LoadSurface then use, so the
// primary has to come before the other surfaces. Reload and CheckLost walk the registry and pass
// surfaces to RebuildOne; with the DIB format code they do nothing.
CDirectDrawManager::CDirectDrawManager() {
  m_name = "CDirectDrawManager";
}

CDirectDrawManager::~CDirectDrawManager() {
  m_registry.ClearSurfaces();
  // Another registry may have become current since Init, so only this one is unset; otherwise the
  // global would point at a destroyed object.
  if (&CSurfaceRegistry::Current() == &m_registry) CSurfaceRegistry::SetCurrent(nullptr);
}

int CDirectDrawManager::DetectFormatCode(const platform::DisplayPixelFormat& f) {
  // Depth and masks must both fit: a 32-bit display with red and blue swapped yields kFormatDib,
  // not kFormat8888.
  bool rgb888 = f.redMask == 0xFF0000 && f.greenMask == 0x00FF00 && f.blueMask == 0x0000FF;
  if (f.bitsPerPixel == 32 && rgb888) return pixel::kFormat8888;
  if (f.bitsPerPixel == 24 && rgb888) return pixel::kFormat888;
  if (f.bitsPerPixel == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F)
    return pixel::kFormat565;
  if (f.bitsPerPixel == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
    return pixel::kFormat555;
  return pixel::kFormatDib;
}

int CDirectDrawManager::Init(platform::Window* window, int directDrawOff) {
  DebugLog().Printf("CDirectDrawManager::Init()");
  m_registry.ClearSurfaces();
  CSurfaceRegistry::SetCurrent(&m_registry);
  m_window = window;
  m_directDrawOff = directDrawOff;
  // Makes the next CreatePrimary settle the format again.
  m_formatKnown = false;
  if (directDrawOff) {
    m_formatCode = pixel::kFormatDib;
    m_registry.SetFormatCode(m_formatCode);
    return 1;
  }
  // There is no device to create: surfaces are plain memory, the window takes XRGB pictures.
  DebugLog().Printf("DirectDrawCreate = %d", 0);
  DebugLog().Printf("SetCooperativeLevel = %d", 0);
  return 0;
}

int CDirectDrawManager::CreatePrimary(CDirectDrawSurface& surface, int width, int height) {
  // An existing primary is left as it is, whatever size is asked for; to resize it, the caller
  // releases it first.
  if (surface.HasPixelMemory()) return 1;
  int result = surface.Create(width, height, DDSCAPS_VIDEOMEMORY, pixel::kFormat8888);
  if (result != 0) return result;
  DebugLog().Printf("CreateClipper = %d", 0);
  DebugLog().Printf("SetHWnd = %d", 0);
  // Later primaries keep the code already settled, so the surfaces made earlier still match it.
  if (!m_formatKnown) {
    m_formatCode =
        m_directDrawOff || !m_window ? pixel::kFormatDib : DetectFormatCode(m_window->GetDisplayPixelFormat());
    m_registry.SetFormatCode(m_formatCode);
    m_formatKnown = true;
  }
  m_registry.AddSurface(&surface);
  surface.SetPrimary(1);
  return 0;
}

void CDirectDrawManager::SetFormatCode(int formatCode) {
  m_formatCode = formatCode;
  m_registry.SetFormatCode(formatCode);
  // Keeps a later CreatePrimary from replacing this choice with the detected format.
  m_formatKnown = true;
}

int CDirectDrawManager::CreateSurface(CDirectDrawSurface& surface, int width, int height, uint32_t placement) {
  int result = surface.Create(width, height, placement, m_formatCode);
  // A surface that could not be made stays unregistered, so rebuilding never meets it.
  if (result == 0) {
    m_registry.AddSurface(&surface);
    surface.ClearDirtyRect();
  }
  return result;
}

int CDirectDrawManager::LoadSurface(CDirectDrawSurface& surface, const char* fileName, uint32_t placement) {
  CArchive* archive = m_reloadArchive && m_reloadArchive->IsOpen() ? m_reloadArchive : nullptr;
  int result = surface.Load(fileName, placement, m_formatCode, archive);
  // Registered whatever Load returned, unlike in CreateSurface.
  m_registry.AddSurface(&surface);
  surface.ClearDirtyRect();
  return result;
}

int CDirectDrawManager::RebuildOne(CDirectDrawSurface& surface) {
  // Everything needed to remake the surface is read before Release, so nothing below depends on
  // what Release leaves behind.
  int width = surface.GetWidth(), height = surface.GetHeight();
  uint32_t placement = surface.GetPlacement();
  std::string fileName = surface.GetFileName();
  bool primary = surface.IsPrimary() != 0;
  int backBuffer = surface.IsBackBuffer();
  surface.Release();
  int result;
  // The primary comes first because it is made in kFormat8888, not in m_formatCode.
  if (primary) {
    result = CreatePrimary(surface, width, height);
  } else if (!fileName.empty()) {
    // The reload archive when there is one, else the picture archives, else the disk.
    CArchive* archive =
        m_reloadArchive && m_reloadArchive->IsOpen() ? m_reloadArchive : Files().FindImageArchive(fileName);
    result = surface.Load(fileName.c_str(), placement, m_formatCode, archive);
  } else {
    result = surface.Create(width, height, placement, m_formatCode);
  }
  surface.SetBackBuffer(backBuffer);
  // Release took the surface out of the registry. It goes back even when remaking failed, so the
  // next rebuild tries it again.
  m_registry.AddSurface(&surface);
  return result;
}

void CDirectDrawManager::RebuildSurfaces(Rebuild which, const char* logText) {
  if (m_formatCode == pixel::kFormatDib) return;
  DebugLog().Printf("%s", logText);
  // Releasing takes a surface out of the registry, so work on a copy of the list.
  std::vector<CDirectDrawSurface*> surfaces = m_registry.Surfaces();
  // Rebuild::All skips the Restore call altogether. RebuildOne's result is ignored, so one failure
  // does not stop the others.
  for (CDirectDrawSurface* surface : surfaces)
    if (which == Rebuild::All || surface->Restore() != 0) RebuildOne(*surface);
}

void CDirectDrawManager::Reload() {
  RebuildSurfaces(Rebuild::All, "CDirectDrawManager::Reload");
}

void CDirectDrawManager::CheckLost() {
  RebuildSurfaces(Rebuild::LostOnly, "check surface lost");
}
