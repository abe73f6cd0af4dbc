// CUpdatePattern: the new picture revealed tile by tile through the frames of an animated pattern
// drawn over it; the old picture is not used.
#pragma once

#include "graphics/transition/UpdateTransition.h"

class CUpdatePattern : public CUpdateTransition {
 public:
  CUpdatePattern() : CUpdateTransition("CUpdatePattern") {}
  // `pattern` holds the n + 1 frames side by side, each tileWidth x tileHeight, with their alpha; it is
  // the caller's and must live until the end (without pixels nothing is drawn over the tiles).
  // Refuses (false, nothing started) a negative n or a tile side below 1.
  [[nodiscard]] bool Start(const TransitionTarget& target, uint32_t duration, CDirectDrawSurface* pattern, int n,
                           int tileWidth, int tileHeight, TransitionCaller caller);

  int FrameCount() const { return int(m_frames); }
  int Columns() const { return m_columns; }
  int Rows() const { return m_rows; }
  // The pattern frame f shown `elapsed` ms after the start; -1 before the first step.
  int FrameAt(uint32_t elapsed) const;

 protected:
  void Step() override;

 private:
  CDirectDrawSurface* m_pattern = nullptr;
  uint32_t m_frames = 1;
  int m_tileWidth = 1, m_tileHeight = 1;
  int m_columns = 0, m_rows = 0;
  StepTiming m_timing;
};
