// The engine's random numbers: one seedable generator, so that a headless run with a fixed seed
// repeats itself exactly.
#pragma once

#include <cstdint>

class Settings;

class CRandom {
 public:
  static constexpr int kMax = 0x7FFF;

  explicit CRandom(uint32_t seed = 1) : m_state(seed) {}
  void Seed(uint32_t seed) { m_state = seed; }
  // The setting "random_seed" when it is given, otherwise the tick count.
  void SeedFrom(const Settings& settings, uint32_t tickCount);
  // 0..kMax, the classic linear congruential sequence of the C runtimes the scripts were written for.
  int Next();
  // 0..n - 1 (0 when n <= 0).
  int Below(int n);

 private:
  uint32_t m_state;
};

// The process-wide generator (the application seeds it at start-up).
CRandom& EngineRandom();
