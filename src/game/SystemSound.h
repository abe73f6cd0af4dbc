// The shell's sound channels (the second set of 38, the "system channels"): the title's music on channel
// 1, faded or stopped when a story starts. ISystemSound is what the screens use; CSystemSoundPlaceholder
// plays through the sound manager until the sound family's system channels are wired in its place.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "resource/FileSystem.h"
#include "sound/SoundBuffer.h"

class CSoundManager;

class ISystemSound {
 public:
  static constexpr int kChannels = 38;
  virtual ~ISystemSound() = default;
  // Loads the file from the sound archives and plays it looping; false when it cannot be loaded (the
  // loader names it in the game error log) or played.
  virtual bool Play(int channel, std::string_view file) = 0;
  virtual bool IsPlaying(int channel) = 0;
  virtual void FadeOut(int channel, uint32_t ms) = 0;
  virtual void Stop(int channel) = 0;
};

class CSystemSoundPlaceholder : public ISystemSound {
 public:
  explicit CSystemSoundPlaceholder(CSoundManager& manager) : m_manager(manager) {}
  ~CSystemSoundPlaceholder() override;

  bool Play(int channel, std::string_view file) override;
  bool IsPlaying(int channel) override;
  // Without the channels' fades the sound stops at once.
  void FadeOut(int channel, uint32_t ms) override;
  void Stop(int channel) override;

 private:
  struct Channel {
    FileBuffer file;  // a streaming buffer reads from it while it plays
    CSoundBuffer buffer;
  };
  Channel* At(int channel);

  CSoundManager& m_manager;
  std::array<std::unique_ptr<Channel>, kChannels> m_channels;
};
