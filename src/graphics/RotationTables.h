// Sine and cosine of the 1024 angle steps of a full turn, times 1024, for the rotating blits.
#pragma once

#include <cstdint>

namespace pixel {

constexpr int kAngleSteps = 1024;

// table[i] = truncation toward zero of 1024 * sin (or cos) of 2 * pi * i / 1024.
const int16_t* SinTable();
const int16_t* CosTable();

// Built on first use; the start-up builds them with the transition tables.
inline void BuildRotationTables() {
  (void)SinTable();
}

}  // namespace pixel
