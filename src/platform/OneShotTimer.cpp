// The timer queue and its thread.
#include "platform/OneShotTimer.h"

#include <algorithm>
#include <chrono>

namespace platform {

namespace {

// The signed difference keeps the order right when the millisecond clock wraps, while the two
// times are less than 2^31 ms apart: deadline 0x10 at now 0xFFFFFFF8 gives -24, not due.
bool IsDue(uint32_t deadline, uint32_t now) {
  return int32_t(now - deadline) >= 0;
}

}  // namespace

OneShotTimer::OneShotTimer(Clock& clock) : m_clock(clock) {
  if (!clock.IsVirtual()) m_thread = std::thread([this] { ThreadMain(); });
}

OneShotTimer::~OneShotTimer() {
  {
    std::unique_lock lock(m_lock);
    m_quit = true;
    m_pending.clear();
    m_changed.notify_all();
  }
  // Joined after the lock is released, since ThreadMain must retake it to see m_quit and leave.
  if (m_thread.joinable()) m_thread.join();
}

uint32_t OneShotTimer::Start(uint32_t delayMs, Callback callback) {
  std::lock_guard guard(m_lock);
  uint32_t id = m_nextId++;
  // 0 is skipped on wrap because m_running uses it for "none".
  if (m_nextId == 0) m_nextId = 1;
  m_pending[id] = Entry{m_clock.Now() + delayMs, std::move(callback)};
  m_changed.notify_all();
  return id;
}

void OneShotTimer::Cancel(uint32_t id) {
  std::unique_lock lock(m_lock);
  if (id) m_pending.erase(id);
  // Waits for whichever callback is running, not just `id`; the runner check keeps a callback from
  // waiting for itself.
  if (m_running && m_runner != std::this_thread::get_id()) m_changed.wait(lock, [this] { return m_running == 0; });
}

void OneShotTimer::Kill(uint32_t id) {
  std::lock_guard guard(m_lock);
  m_pending.erase(id);
}

size_t OneShotTimer::PendingCount() {
  std::lock_guard guard(m_lock);
  return m_pending.size();
}

std::map<uint32_t, OneShotTimer::Entry>::iterator OneShotTimer::NextDueLocked(uint32_t now) {
  auto best = m_pending.end();
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    if (!IsDue(it->second.deadline, now)) continue;
    // On equal deadlines the lower id stays, as the map is walked in id order.
    if (best == m_pending.end() || int32_t(it->second.deadline - best->second.deadline) < 0) best = it;
  }
  return best;
}

int OneShotTimer::RunDue() {
  if (m_thread.joinable()) return 0;
  int count = 0;
  std::unique_lock lock(m_lock);
  for (;;) {
    // The clock is read again each pass, so a zero-delay timer started by a callback runs in this
    // same call.
    auto it = NextDueLocked(m_clock.Now());
    if (it == m_pending.end()) break;
    Callback callback = std::move(it->second.callback);
    m_running = it->first;
    m_runner = std::this_thread::get_id();
    m_pending.erase(it);
    lock.unlock();
    callback();
    // Destroys the captures unlocked and before m_running clears, so they are gone when a waiting
    // Cancel returns.
    callback = nullptr;
    lock.lock();
    m_running = 0;
    m_changed.notify_all();
    ++count;
  }
  return count;
}

void OneShotTimer::ThreadMain() {
  std::unique_lock lock(m_lock);
  while (!m_quit) {
    uint32_t now = m_clock.Now();
    auto it = NextDueLocked(now);
    if (it == m_pending.end()) {
      // Sleep until the earliest deadline (or a change of the queue).
      uint32_t wait = 1000;
      // Nothing is due here, so the unsigned difference is the time left, even across a wrap.
      for (const auto& [id, entry] : m_pending) wait = std::min(wait, entry.deadline - now);
      m_changed.wait_for(lock, std::chrono::milliseconds(wait));
      continue;
    }
    Callback callback = std::move(it->second.callback);
    m_running = it->first;
    m_runner = std::this_thread::get_id();
    m_pending.erase(it);
    // Unlocked so that the callback may itself call Start, Cancel or Kill.
    lock.unlock();
    callback();
    callback = nullptr;
    lock.lock();
    m_running = 0;
    m_changed.notify_all();
  }
}

}  // namespace platform
