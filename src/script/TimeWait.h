// A task that calls its owner back once a given time has passed (used by the title screen).
#pragma once

#include <cstdint>
#include <functional>

#include "core/Task.h"

class CTimeWait : public CTask {
 public:
  // Time comes from the engine clock (core/EngineClock.h).
  CTimeWait();

  // Starts the wait; callback runs on owner when it ends (through End).
  void Wait(uint32_t ms, CTask* owner, std::function<void()> callback);
  // 0..255 and beyond: how far the wait has come.
  uint64_t Progress() const;
  uint32_t Update();

 private:
  uint32_t m_start = 0;
  uint32_t m_duration = 1;
  uint32_t m_step = 1;
  uint32_t m_multiplier = 1;
};
