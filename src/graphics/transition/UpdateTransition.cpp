// The transition task base: start, clock and end.
#include "graphics/transition/UpdateTransition.h"

#include "core/EngineClock.h"
#include "graphics/DirectDrawSurface.h"

// Carries the life shared by the transitions: Begin stores the pictures and starts the clock and
// the task, the task callback runs the derived Step while the transition is active, and Finish
// tears it down. Stop takes the same way out after showing the new picture. StepTiming turns a
// duration into whole-number steps and needs a step count of at least 1.
StepTiming StepTiming::For(uint32_t duration, uint32_t steps) {
  if (duration == 0) duration = 1;
  StepTiming t;
  // Integer division shortens the run: 600 ms over 256 steps gives period 2, so all steps are done
  // after 512 ms.
  t.period = duration / steps > 0 ? duration / steps : 1;
  t.size = steps / duration > 0 ? steps / duration : 1;
  return t;
}

CUpdateTransition::CUpdateTransition(const char* className) {
  m_name = className;
  m_description = className;
  SetCallback(0, [this] {
    // An ended task can stay linked for the rest of the pass, so the flag keeps Step from running
    // after Finish.
    if (m_active) Step();
    return 0u;
  });
}

void CUpdateTransition::Begin(const TransitionTarget& target, uint32_t duration, TransitionCaller caller) {
  m_target = target;
  m_duration = duration ? duration : 1;
  m_startTime = EngineNow();
  SetOwner(caller.caller);
  SetEndCallback(std::move(caller.onEnd));
  m_active = true;
  // A task ended earlier in this pass is still linked with its end flag up; clearing the flag keeps the
  // sweep from unlinking the restarted transition.
  m_endFlag = 0;
  Start(TaskPriority::kDefault);
}

uint32_t CUpdateTransition::Elapsed() const {
  // The unsigned difference survives a 32-bit wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
  return EngineNow() - m_startTime;
}

void CUpdateTransition::RestartClock() {
  m_startTime = EngineNow();
}

void CUpdateTransition::Stop() {
  if (!m_active) return;
  ShowNew();
  Finish();
}

void CUpdateTransition::Finish() {
  // Cleared first, so that a Stop from the hook or the callback returns at once, and a transition
  // begun from the callback is not switched off again afterwards.
  m_active = false;
  ReleasePlanes();
  if (m_finishHook) m_finishHook();
  End();
}

void CUpdateTransition::ShowOld() {
  if (m_target.destination && m_target.oldPicture)
    m_target.destination->BitBlt(0, 0, ScreenWidth(), ScreenHeight(), m_target.oldPicture, 0, 0, 0);
}

void CUpdateTransition::ShowNew() {
  if (m_target.destination && m_target.newPicture)
    m_target.destination->BitBlt(0, 0, ScreenWidth(), ScreenHeight(), m_target.newPicture, 0, 0, 0);
}

int CUpdateTransition::ScreenWidth() const {
  return m_target.destination ? m_target.destination->GetWidth() : 0;
}

int CUpdateTransition::ScreenHeight() const {
  return m_target.destination ? m_target.destination->GetHeight() : 0;
}
