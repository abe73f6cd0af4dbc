// The switch between the row-wise alpha scalers and the per-pixel loop they are checked against.
#pragma once

namespace pixel {

// True (the default) when ScaleAlphaBlt and ScaleAlphaBltOpacity run their row paths; false runs the
// per-pixel loop, which gives the same bytes more slowly (the tests compare the two).
bool ScaleRowPaths();
void SetScaleRowPaths(bool on);

}  // namespace pixel
