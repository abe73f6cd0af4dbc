// CSoundManager: the sound device, the refill timer and the list of streaming buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/NamedObject.h"
#include "platform/AudioDevice.h"
#include "platform/OneShotTimer.h"
#include "sound/SoundBuffer.h"

// CreateBuffer flags.
constexpr uint32_t kSoundStatic = 1;
constexpr uint32_t kSoundStream = 2;

class CSoundManager : public CNamedObject {
 public:
  CSoundManager();
  // Releases every buffer made through it.
  ~CSoundManager() override;

  // 0 when ready (or already); 1 without a device: the game then runs silent and every CreateBuffer fails.
  [[nodiscard]] int Init(platform::AudioDevice* device);
  bool IsInitialised() const { return m_initialised; }
  // 1 when not initialised; static: the creation code; streaming: 0 (and listed) or 1; neither flag: 1.
  [[nodiscard]] int CreateBuffer(CSoundBuffer& buffer, const uint8_t* image, uint32_t size, uint32_t flags);
  // On activation runs the lost-buffer check of every streaming buffer. Always 0.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void Remove(CSoundBuffer* buffer);
  // The virtual clock's refills: runs the ones due now. Called once a frame.
  int RunDueTimers();

  platform::AudioDevice* Device() const { return m_device; }
  platform::OneShotTimer* Timer() const { return m_timer.get(); }
  size_t StreamCount();

 private:
  friend class CSoundBuffer;
  void Detach(CSoundBuffer* buffer);

  platform::AudioDevice* m_device = nullptr;
  bool m_initialised = false;
  std::unique_ptr<platform::OneShotTimer> m_timer;
  std::mutex m_listLock;
  std::vector<CSoundBuffer*> m_streams;
  // Every buffer made through this manager, so that none outlives the device unreleased.
  std::set<CSoundBuffer*> m_attached;
};

// The application's sound manager (a never initialised one until the application sets its own).
CSoundManager& SoundManager();
void SetSoundManager(CSoundManager* manager);
