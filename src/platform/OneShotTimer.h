// One-shot timers on a clock: one timer thread on the real clock; on the virtual clock the frame loop
// runs the callbacks whose deadlines have come (RunDue), so timed work stays deterministic.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace platform {

class OneShotTimer {
 public:
  using Callback = std::function<void()>;

  explicit OneShotTimer(Clock& clock);
  // Drops every pending timer and waits for a running callback.
  ~OneShotTimer();
  OneShotTimer(const OneShotTimer&) = delete;
  OneShotTimer& operator=(const OneShotTimer&) = delete;

  // Calls `callback` once, `delayMs` from now; the id is never 0.
  [[nodiscard]] uint32_t Start(uint32_t delayMs, Callback callback);
  // Cancels a pending timer (an unknown or finished id is ignored). When a callback is running on another
  // thread, waits until it has returned, so that whatever it uses may then be destroyed; from inside a
  // callback it only cancels.
  void Cancel(uint32_t id);
  // Cancels a pending timer without waiting: for callers that hold a lock a running callback may need.
  void Kill(uint32_t id);
  // Virtual clock: runs, in deadline order, every callback due at the clock's present time; the number run.
  // Does nothing when the timer has its own thread.
  int RunDue();
  bool HasThread() const { return m_thread.joinable(); }
  size_t PendingCount();

 private:
  struct Entry {
    uint32_t deadline;
    Callback callback;
  };
  void ThreadMain();
  // The due entry with the earliest deadline, or the end of m_pending; lock held.
  std::map<uint32_t, Entry>::iterator NextDueLocked(uint32_t now);

  Clock& m_clock;
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<uint32_t, Entry> m_pending;  // by id
  uint32_t m_nextId = 1;
  uint32_t m_running = 0;  // id of the callback being run, 0 when none
  std::thread::id m_runner;
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace platform
