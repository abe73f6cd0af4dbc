// The sound commands (SoundInit, SoundLoad, SoundPlay and its aliases Bgm, Se and Voice, SysSoundPlay,
// SoundRun, SoundLoop, SoundDir, SoundMute, SoundVolume, SoundLoopPos, SoundFade) on the 38 script
// channels, the 38 system channels the shell's screens use, the player's volume options, and the
// channel records a save keeps. The application hands it the sound manager; without one (tools, tests of
// the script alone) the channels use the process-wide SoundManager().
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "script/CommandFamily.h"
#include "script/sound/ChannelRecord.h"
#include "sound/ChannelVolumes.h"
#include "sound/SoundProcess.h"

class CSoundManager;

class CSoundFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kSound;
  // The system channel SysSoundPlay plays on.
  static constexpr int kSysSoundChannel = 1;

  explicit CSoundFamily(CGameMain& game);

  // The manager every channel makes its buffers through (set once by the application).
  void SetSoundManager(CSoundManager* manager);

  int Execute(Command command, const ParsedTag& tag) override;
  // A new game: every script channel cleared, the game-start records, the volumes applied.
  void StartGame() override;
  // Every script channel stopped and cleared (the channel dump is taken first).
  void EndGame() override;
  // The count (38) and the 38 records.
  void SaveState(StateWriter& out) const override;
  // The saved records taken over; a looping channel plays (or pauses, or stays silent when it was faded
  // out) again from its file, every other channel is stopped with its file loaded.
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  // ---- services for the interpreter and the shell
  // A voice channel (4 .. 37) plays and does not loop.
  [[nodiscard]] bool IsVoicePlaying();
  // Every voice channel stops (a click that ends a click wait, when the player wants it).
  void StopVoices();
  // Once a frame: the music that a voice lowered comes back once no voice plays.
  void RestoreVoiceDucking();
  // Skip mode went on: the effect and voice channels 2 .. 35 pause, and the system channels 2 .. 35
  // (voices replayed from the backlog) stop.
  void SkipStarted();
  // The options on every channel, script and system.
  void ApplyVolumes();
  const SoundVolumeSettings& Volumes() const { return m_volumes; }
  // New options (the option file, the configuration screen), applied at once.
  void SetVolumes(const SoundVolumeSettings& volumes);
  // Panic mode mutes every channel while it is on.
  void SetPanicMute(bool muted);
  bool PanicMute() const { return m_panic; }
  // Told of every voice a sound command loads (voice channel 4 .. 37 and its file), for the backlog.
  using VoiceNote = std::function<void(int channel, std::string_view file)>;
  void SetVoiceNote(VoiceNote note) { m_voiceNote = std::move(note); }

  // The shell's voice replay (the backlog): file once on system channel 4 .. 35 at the voices' options;
  // StopSystemVoices ends every one of them.
  void PlaySystemVoice(int channel, std::string_view file);
  void StopSystemVoices();
  // The shell's screens (the title's music, the sound room, drama mode): file on a system channel at
  // the options, streamed on the music channels 0 and 1; false when it cannot be loaded (logged) or
  // played.
  [[nodiscard]] bool PlaySystem(int channel, std::string_view file, bool loop);
  // A fade-out that stops the system channel at its end (at once when nothing plays).
  void FadeOutSystem(int channel, uint32_t ms);
  // One line per system channel that holds a file, in the form of DumpChannels with an "s" before the
  // number.
  std::string DumpSystemChannels();

  CSoundProcess& Channel(int channel) { return m_channels[static_cast<size_t>(channel)]; }
  CSoundProcess& SystemChannel(int channel) { return m_system[static_cast<size_t>(channel)]; }
  const SoundState& State() const { return m_state; }

  // One line per script channel: "N file=... playing=0|1 paused=0|1 loop=0|1 muted=0|1 faded=0|1
  // looppos=MS volume=V pan=P audible=0|1" (file names in UTF-8).
  std::string DumpChannels();
  // The dump as the last EndGame found the channels (the end of the run at exit); empty before.
  const std::string& LastDump() const { return m_lastDump; }

 private:
  bool Skipping() const;
  // Clear and load a script channel with the options applied and the record's file; false (logged) when
  // the name does not fit the record.
  bool LoadChannel(int channel, std::string_view file);
  void PlayChannel(int channel, std::string_view file, std::string_view fadeSwitch, std::string_view ms);
  void ApplyChannelOptions(int channel);
  void SoundInit(const ParsedTag& tag);
  void SoundRun(int channel, const ParsedTag& tag);
  void SysSoundPlay(const ParsedTag& tag);
  void RestoreChannel(int channel);
  uint32_t Milliseconds(std::string_view argument) const;
  // The channel argument of an alias: channel + first when 0 <= n < count, else -1 after the message.
  int AliasChannel(const ParsedTag& tag, int first, int count, const char8_t* message);

  CGameMain& m_game;
  std::array<CSoundProcess, kSoundChannelCount> m_channels;
  std::array<CSoundProcess, kSoundChannelCount> m_system;
  SoundState m_state = SoundState::GameStart();
  SoundVolumeSettings m_volumes;
  bool m_panic = false;
  VoiceNote m_voiceNote;
  std::string m_lastDump;
};
