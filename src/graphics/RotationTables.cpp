// Construction of the rotation tables.
#include "graphics/RotationTables.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pixel {

namespace {
struct RotationTables {
  std::array<int16_t, kAngleSteps> sine, cosine;
  RotationTables() {
    for (int i = 0; i < kAngleSteps; ++i) {
      const double angle = 2.0 * std::numbers::pi * i / kAngleSteps;
      // Truncation keeps the values symmetric about zero: step 128 gives 724.08, stored as 724,
      // and step 640 gives -724. The peak of 1024 fits int16_t.
      sine[size_t(i)] = int16_t(std::trunc(std::sin(angle) * 1024.0));
      cosine[size_t(i)] = int16_t(std::trunc(std::cos(angle) * 1024.0));
    }
  }
};

const RotationTables& Get() {
  // Both tables are filled together on the first call, once even with concurrent callers.
  static const RotationTables tables;
  return tables;
}
}  // namespace

const int16_t* SinTable() {
  return Get().sine.data();
}

const int16_t* CosTable() {
  return Get().cosine.data();
}

}  // namespace pixel
