// The engine's linear congruential generator and its seeding.
#include "core/Random.h"

#include "core/Settings.h"

// Steps a 32-bit state with wrapping unsigned arithmetic and returns 15 of its upper bits, so
// equal seeds give equal sequences.
void CRandom::SeedFrom(const Settings& settings, uint32_t tickCount) {
  if (settings.Has("random_seed"))
    Seed(static_cast<uint32_t>(settings.GetInt("random_seed", 0)));
  else
    Seed(tickCount);
}

int CRandom::Next() {
  m_state = m_state * 214013u + 2531011u;
  // From state 1 the new state is 2745024, and the result is 41.
  return static_cast<int>((m_state >> 16) & kMax);
}

int CRandom::Below(int n) {
  return n <= 0 ? 0 : Next() % n;
}

CRandom& EngineRandom() {
  static CRandom random;
  return random;
}
