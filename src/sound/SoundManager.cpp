// CSoundManager.
#include "sound/SoundManager.h"

#include <algorithm>

#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "platform/Messages.h"

namespace {
// Owns the refill timer and keeps two lists of buffers it does not own: all those attached to it,
// for release at shutdown, and the loaded streams, for the lost-buffer check on activation. Init
// must succeed before CreateBuffer can load anything. m_listLock is not recursive and buffer
// methods call back into Remove, so the lock is let go before any buffer is called.
CSoundManager* g_manager = nullptr;
}

CSoundManager& SoundManager() {
  static CSoundManager fallback;
  return g_manager ? *g_manager : fallback;
}

void SetSoundManager(CSoundManager* manager) {
  g_manager = manager;
}

CSoundManager::CSoundManager() {
  m_name = "CSoundManager";
}

CSoundManager::~CSoundManager() {
  // The set is moved out under the lock and walked without it, because Release calls Remove, which
  // takes the same lock. The timer goes last, since Release still uses it. Clearing m_manager
  // keeps a buffer that lives longer from calling back here.
  std::set<CSoundBuffer*> attached;
  {
    std::lock_guard guard(m_listLock);
    attached.swap(m_attached);
  }
  for (CSoundBuffer* buffer : attached) {
    buffer->Release();
    buffer->m_manager = nullptr;
  }
  m_timer.reset();
  if (g_manager == this) g_manager = nullptr;
}

int CSoundManager::Init(platform::AudioDevice* device) {
  if (m_initialised) return 0;
  if (!device) {
    DebugLog().Write("CSoundManager::Init : no sound device, running silent");
    return 1;
  }
  m_device = device;
  m_timer = std::make_unique<platform::OneShotTimer>(EngineClock());
  m_initialised = true;
  return 0;
}

int CSoundManager::CreateBuffer(CSoundBuffer& buffer, const uint8_t* image, uint32_t size, uint32_t flags) {
  if (!m_initialised) return 1;
  if (buffer.m_manager != this) {
    // Must happen while the buffer still points to its old manager, whose timer and stream list
    // hold it.
    if (buffer.m_manager) buffer.Release();
    buffer.m_manager = this;
    std::lock_guard guard(m_listLock);
    m_attached.insert(&buffer);
  }
  if (flags & kSoundStatic) return buffer.CreateStaticSoundBuffer(m_device, image, size);
  if (flags & kSoundStream) {
    if (buffer.CreateStreamSoundBuffer(m_device, image, size) != kSoundOk) return 1;
    std::lock_guard guard(m_listLock);
    // Creation began by removing the buffer from this list, so loading it again does not list it
    // twice.
    m_streams.push_back(&buffer);
    return 0;
  }
  // Neither flag: nothing is loaded, which is no success.
  return 1;
}

intptr_t CSoundManager::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  if (message == platform::WM_ACTIVATEAPP && wParam != 0) {
    // Works on a copy, so that the list is not locked while CheckLost waits between its restore
    // attempts.
    std::vector<CSoundBuffer*> streams;
    {
      std::lock_guard guard(m_listLock);
      streams = m_streams;
    }
    for (CSoundBuffer* buffer : streams) buffer->CheckLost();
  }
  return 0;
}

void CSoundManager::Remove(CSoundBuffer* buffer) {
  std::lock_guard guard(m_listLock);
  m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), buffer), m_streams.end());
}

void CSoundManager::Detach(CSoundBuffer* buffer) {
  std::lock_guard guard(m_listLock);
  m_streams.erase(std::remove(m_streams.begin(), m_streams.end(), buffer), m_streams.end());
  m_attached.erase(buffer);
}

int CSoundManager::RunDueTimers() {
  return m_timer ? m_timer->RunDue() : 0;
}

size_t CSoundManager::StreamCount() {
  std::lock_guard guard(m_listLock);
  return m_streams.size();
}
