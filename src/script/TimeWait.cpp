// The timed callback task.
#include "script/TimeWait.h"

#include <algorithm>

#include "core/EngineClock.h"
#include "platform/Sjis.h"

// A task that measures engine time in steps: Wait stores the start and the step factors, then
// starts the task, and Update ends it once Progress reaches 255.
CTimeWait::CTimeWait() {
  m_name = "CTimeWait";
  m_description = "CTimeWait::" + sjis(u8"【時間待ち】");
  SetCallback(kUpdatePass, [this] { return Update(); });
}

void CTimeWait::Wait(uint32_t ms, CTask* owner, std::function<void()> callback) {
  m_start = EngineNow();
  // Zero becomes 1 because m_duration is a divisor below.
  m_duration = ms ? ms : 1;
  m_step = std::max<uint32_t>(1, m_duration / 256);
  // 100 ms gives step 1 and multiplier 2.
  m_multiplier = std::max<uint32_t>(1, 256 / m_duration);
  SetOwner(owner);
  SetEndCallback(std::move(callback));
  Start(TaskPriority::kDefault);
}

uint64_t CTimeWait::Progress() const {
  return static_cast<uint64_t>((EngineNow() - m_start) / m_step) * m_multiplier;
}

uint32_t CTimeWait::Update() {
  if (Progress() >= 255) End();
  return 0;
}
