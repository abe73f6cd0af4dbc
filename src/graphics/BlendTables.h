// The product and remainder tables the 24/32-bit blends divide by 255 with.
#pragma once

#include <cstdint>

namespace pixel {

struct BlendTables {
  // product[x * 256 + y] = floor(x * y / 255); symmetric, so either index order reads the same.
  uint8_t product[256 * 256];
  // remainder[d * 256 + a] = d - floor(d * a / 255), so product + remainder of (d, a) is d exactly.
  uint8_t remainder[256 * 256];
};

// Built once, on the first call (the presentation also calls it at start-up before any drawing).
const BlendTables& Tables();
inline void BuildBlendTables() {
  (void)Tables();
}

// The table blend of s over d with weight a: floor(s*a/255) + d - floor(d*a/255); a = 0 gives d, 255 gives s.
inline uint8_t TableBlend(const BlendTables& t, uint32_t s, uint32_t d, uint32_t a) {
  return uint8_t(t.product[s * 256 + a] + t.remainder[d * 256 + a]);
}

}  // namespace pixel
