// The surface registry.
#include "graphics/SurfaceRegistry.h"

#include <algorithm>

#include "graphics/DirectDrawSurface.h"

namespace {
// Not owned: whoever calls SetCurrent must keep the registry alive, and null selects the fallback.
CSurfaceRegistry* g_current = nullptr;
}  // namespace

// Clears the surfaces' back pointers first, so none is left pointing at a destroyed registry.
CSurfaceRegistry::~CSurfaceRegistry() {
  ClearSurfaces();
  if (g_current == this) g_current = nullptr;
}

void CSurfaceRegistry::AddSurface(CDirectDrawSurface* surface) {
  if (!surface || Contains(surface)) return;
  // The surface leaves its old registry before m_registry is overwritten; otherwise that registry
  // would keep listing a surface that no longer points to it.
  if (surface->m_registry) surface->m_registry->RemoveSurface(surface);
  m_surfaces.push_back(surface);
  surface->m_registry = this;
}

void CSurfaceRegistry::RemoveSurface(CDirectDrawSurface* surface) {
  auto it = std::find(m_surfaces.begin(), m_surfaces.end(), surface);
  // A surface not listed here keeps its m_registry, which may name another registry.
  if (it == m_surfaces.end()) return;
  m_surfaces.erase(it);
  surface->m_registry = nullptr;
}

void CSurfaceRegistry::ClearSurfaces() {
  for (CDirectDrawSurface* surface : m_surfaces) surface->m_registry = nullptr;
  m_surfaces.clear();
}

bool CSurfaceRegistry::Contains(const CDirectDrawSurface* surface) const {
  return std::find(m_surfaces.begin(), m_surfaces.end(), surface) != m_surfaces.end();
}

CSurfaceRegistry& CSurfaceRegistry::Current() {
  if (g_current) return *g_current;
  // Never destroyed: surfaces living in statics may leave it during shutdown.
  static CSurfaceRegistry* fallback = new CSurfaceRegistry;
  return *fallback;
}

void CSurfaceRegistry::SetCurrent(CSurfaceRegistry* registry) {
  g_current = registry;
}
