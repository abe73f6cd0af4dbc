// The base of the transition tasks: a task that replaces the picture on screen by a new one over a
// time, driven by the milliseconds elapsed on the engine clock since its start, never by frame counts.
#pragma once

#include <cstdint>
#include <functional>

#include "core/Task.h"

class CDirectDrawSurface;

// The pictures of a transition: it draws into `destination` (the back buffer); `oldPicture` and
// `newPicture` are full-screen surfaces of the destination's size and format, owned by the caller.
struct TransitionTarget {
  CDirectDrawSurface* destination = nullptr;
  CDirectDrawSurface* oldPicture = nullptr;
  CDirectDrawSurface* newPicture = nullptr;
};

// Who is told when a transition ends: `onEnd` runs on `caller` (the task that handed over the screen);
// without a caller nothing is called.
struct TransitionCaller {
  CTask* caller = nullptr;
  std::function<void()> onEnd;
};

// A step period and a step size that are never below 1: period = max(1, duration / steps) and size =
// max(1, steps / duration), so a short transition takes several steps a millisecond.
struct StepTiming {
  uint32_t period = 1;
  uint32_t size = 1;
  static StepTiming For(uint32_t duration, uint32_t steps);
  uint32_t Steps(uint32_t elapsed) const { return elapsed / period; }
};

class CUpdateTransition : public CTask {
 public:
  // Run when the transition ends, before the caller's callback (the runner frees the inputs it lent).
  void SetFinishHook(std::function<void()> hook) { m_finishHook = std::move(hook); }
  // Started and not yet ended.
  bool IsActive() const { return m_active; }
  // Ends a transition in progress at once: the new picture is copied and the callback runs.
  void Stop();
  uint32_t Duration() const { return m_duration; }
  const TransitionTarget& Target() const { return m_target; }

 protected:
  // Name and description are both the class name.
  explicit CUpdateTransition(const char* className);

  // Stores the pictures and the duration (0 taken as 1), reads the start time, records the caller and
  // starts the task. The kind computes its step parameters before or after, as it needs.
  void Begin(const TransitionTarget& target, uint32_t duration, TransitionCaller caller);
  // Milliseconds since the start (or since RestartClock).
  uint32_t Elapsed() const;
  void RestartClock();
  // Frees the planes of the kind, ends the task and calls the caller's callback.
  void Finish();
  // BitBlt mode 0 of the old or new picture over the whole destination.
  void ShowOld();
  void ShowNew();
  int ScreenWidth() const;
  int ScreenHeight() const;

  // One frame of the transition (pass 0); calls Finish when done.
  virtual void Step() = 0;
  virtual void ReleasePlanes() {}

  TransitionTarget m_target;
  uint32_t m_duration = 1;

 private:
  uint32_t m_startTime = 0;
  bool m_active = false;
  std::function<void()> m_finishHook;
};
