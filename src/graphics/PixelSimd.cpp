// The SIMD flag: processor check, setting and environment override.
#include "graphics/PixelSimd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/Settings.h"

namespace pixel {

namespace {
std::atomic<bool> g_simd{false};
// Set by every SetSimdEnabled call, so an explicit choice made before the first
// EnsureSimdConfigured is kept instead of being replaced by the setting.
std::atomic<bool> g_configured{false};
std::atomic<bool> g_portable{false};
}  // namespace

bool SimdEnabled() {
  return g_simd.load(std::memory_order_relaxed);
}

void SetSimdEnabled(bool enabled) {
  g_configured = true;
  g_simd = enabled;
}

void ConfigureSimd() {
  bool on = AppSettings().GetInt("simd", 1) != 0;
  const char* env = std::getenv("NVX_NO_SIMD");
  // The variable can only turn the flag off: with any value other than exactly 1, such as 0 or an
  // empty one, the setting decides.
  if (env && std::strcmp(env, "1") == 0) on = false;
  SetSimdEnabled(on);
}

void EnsureSimdConfigured() {
  if (!g_configured.load()) ConfigureSimd();
}

bool HasSse2() {
#if defined(__SSE2__)
  return true;
#else
  return false;
#endif
}

void SetSimdPortable(bool portable) {
  g_portable = portable;
}

bool SimdPortable() {
  return g_portable.load(std::memory_order_relaxed);
}

}  // namespace pixel
