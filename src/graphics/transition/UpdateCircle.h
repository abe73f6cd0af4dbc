// CUpdateCircle: the new picture spreads from the centre outwards (kind 0, "Waip") or sweeps round the
// centre (kind 1, "Circle"), by a mask worked out in 4 x 4 blocks from the effect tables.
#pragma once

#include <vector>

#include "graphics/transition/UpdateTransition.h"

class CEffectTables;

class CUpdateCircle : public CUpdateTransition {
 public:
  enum Shape : int { kRadial = 0, kAngular = 1 };
  static constexpr int kBlock = 4;

  // The tables are the runner's; built here on the first start when they are not yet.
  explicit CUpdateCircle(CEffectTables* tables) : CUpdateTransition("CUpdateCircle"), m_tables(tables) {}
  void Start(const TransitionTarget& target, uint32_t duration, int shape, TransitionCaller caller);

  // The base level b of the shape `elapsed` ms after the start (1023 at the end).
  int BaseAt(uint32_t elapsed) const;
  // The mask of the last frame: width x height bytes.
  const std::vector<uint8_t>& Mask() const { return m_mask; }

 protected:
  void Step() override;

 private:
  void FillMask(int base);

  CEffectTables* m_tables;
  int m_shape = kRadial;
  // Allocated on the first start and kept for the program's life.
  std::vector<uint8_t> m_mask;
};
