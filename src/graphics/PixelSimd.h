// The process-wide switch between the plain and the SIMD arithmetic of the pixel operations.
#pragma once

namespace pixel {

// True when the operations run their SIMD variants. Read by every pixel operation; set the first time
// a CDIB is constructed from the `simd` setting (default 1, 0 turns it off) and NVX_NO_SIMD=1 (forces
// plain), and switchable afterwards.
bool SimdEnabled();
void SetSimdEnabled(bool enabled);

// Reads the setting and the environment again and sets the flag from them.
void ConfigureSimd();

// Called by every CDIB constructor: configures the flag the first time only.
void EnsureSimdConfigured();

// True when this build has the SSE2 kernels (x86-64); elsewhere the SIMD variants run their portable
// scalar form, which computes exactly the same values.
bool HasSse2();

// Runs the SIMD variants through their portable scalar form even where SSE2 exists (tests compare both).
void SetSimdPortable(bool portable);
bool SimdPortable();

// True when the SIMD variants should use the SSE2 kernels.
inline bool UseSse2() {
  return HasSse2() && !SimdPortable();
}

}  // namespace pixel
