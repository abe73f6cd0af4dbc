// What the sound fuzz targets share: a sound manager on the headless device and the virtual clock, made once.
#pragma once

#include "core/EngineClock.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessAudioDevice.h"
#include "sound/SoundManager.h"

namespace fuzzsound {

inline CSoundManager& Manager() {
  static platform::VirtualClock clock(1000);
  static platform::HeadlessAudioDevice device(clock);
  static CSoundManager manager;
  static bool ready = [] {
    SetEngineClock(&clock);
    return manager.Init(&device) == 0;
  }();
  (void)ready;
  return manager;
}

// Loads the image as a static and as a streaming buffer, plays each and runs a few seconds of refills.
inline void PlayBoth(const uint8_t* data, size_t size) {
  CSoundManager& manager = Manager();
  auto& clock = static_cast<platform::VirtualClock&>(EngineClock());
  for (uint32_t kind : {kSoundStatic, kSoundStream}) {
    CSoundBuffer buffer;
    if (manager.CreateBuffer(buffer, data, uint32_t(size), kind) != 0) continue;
    (void)buffer.Play(kind == kSoundStream);
    for (int frame = 0; frame < 60; ++frame) {
      clock.Advance(50);
      manager.RunDueTimers();
    }
    buffer.Stop();
  }
}

}  // namespace fuzzsound
