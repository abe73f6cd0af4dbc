// The shell's sound channels (the second set of 38, the "system channels"): the title's music on channel
// 1, the sound room's tracks and drama mode's music, the backlog's voices on 4 .. 35. ISystemSound is what
// the screens use; CSystemChannels plays on the sound family's system channels, at the player's options.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CGameMain;

class ISystemSound {
 public:
  static constexpr int kChannels = 38;
  virtual ~ISystemSound() = default;
  // Loads the file from the sound archives and plays it looping (Play) or once (PlayOnce); false when it
  // cannot be loaded (the loader names it in the game error log) or played.
  virtual bool Play(int channel, std::string_view file) = 0;
  virtual bool PlayOnce(int channel, std::string_view file) = 0;
  virtual bool IsPlaying(int channel) = 0;
  // Fades the channel out and stops it at the end (at once when nothing plays).
  virtual void FadeOut(int channel, uint32_t ms) = 0;
  virtual void Stop(int channel) = 0;
  void StopAll() {
    for (int channel = 0; channel < kChannels; ++channel) Stop(channel);
  }
  // The player's volume options applied to every channel again (the configuration screen).
  virtual void ApplyVolumes() = 0;
};

class CSystemChannels final : public ISystemSound {
 public:
  explicit CSystemChannels(CGameMain& game) : m_game(game) {}

  bool Play(int channel, std::string_view file) override;
  bool PlayOnce(int channel, std::string_view file) override;
  bool IsPlaying(int channel) override;
  void FadeOut(int channel, uint32_t ms) override;
  void Stop(int channel) override;
  void ApplyVolumes() override;
  // One line per channel that holds a file (the channel dump at exit).
  std::string Dump();

 private:
  CGameMain& m_game;
};
