// The display manager's list of surfaces made through it, with the format code they are made in.
// The presentation owns one and makes it current; until then a default one (format 8888) is used.
#pragma once

#include <functional>
#include <vector>

#include "graphics/PixelFormat.h"

class CDirectDrawSurface;

class CSurfaceRegistry {
 public:
  CSurfaceRegistry() = default;
  ~CSurfaceRegistry();

  CSurfaceRegistry(const CSurfaceRegistry&) = delete;
  CSurfaceRegistry& operator=(const CSurfaceRegistry&) = delete;

  // The format code surfaces created and loaded by name are made in.
  int GetFormatCode() const { return m_formatCode; }
  void SetFormatCode(int formatCode) { m_formatCode = formatCode; }

  // Adding a surface already listed does nothing; a surface is in at most one registry.
  void AddSurface(CDirectDrawSurface* surface);
  void RemoveSurface(CDirectDrawSurface* surface);
  void ClearSurfaces();
  bool Contains(const CDirectDrawSurface* surface) const;
  const std::vector<CDirectDrawSurface*>& Surfaces() const { return m_surfaces; }

  // What the back buffer calls when the window needs painting again.
  void SetPresentCallback(std::function<void()> present) { m_present = std::move(present); }
  void RequestPresent() {
    if (m_present) m_present();
  }

  static CSurfaceRegistry& Current();
  // Null goes back to the default registry.
  static void SetCurrent(CSurfaceRegistry* registry);

 private:
  int m_formatCode = pixel::kFormat8888;
  std::vector<CDirectDrawSurface*> m_surfaces;
  std::function<void()> m_present;
};

inline CSurfaceRegistry& SurfaceRegistry() {
  return CSurfaceRegistry::Current();
}
