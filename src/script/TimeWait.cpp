// The timed callback task.
#include "script/TimeWait.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/Sjis.h"

CTimeWait::CTimeWait() {
  m_name = "CTimeWait";
  m_description = "CTimeWait::" + sjis(u8"【時間待ち】");
  SetCallback(0, [this] { return Update(); });
}

uint32_t CTimeWait::Now() const {
  static platform::RealClock fallback;
  return (m_clock ? static_cast<const platform::Clock&>(*m_clock) : fallback).Now();
}

void CTimeWait::Wait(uint32_t ms, CTask* owner, std::function<void()> callback) {
  m_start = Now();
  m_duration = ms ? ms : 1;
  m_step = std::max<uint32_t>(1, m_duration / 256);
  m_multiplier = std::max<uint32_t>(1, 256 / m_duration);
  SetOwner(owner);
  SetEndCallback(std::move(callback));
  Start(TaskPriority::kDefault);
}

uint64_t CTimeWait::Progress() const {
  return static_cast<uint64_t>((Now() - m_start) / m_step) * m_multiplier;
}

uint32_t CTimeWait::Update() {
  if (Progress() >= 255) End();
  return 0;
}
