// The sound commands on the script channels, the voice services of the interpreter and the channel records.
#include "script/sound/SoundFamily.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/AudioDevice.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/ScriptTrace.h"

namespace {

bool Is(std::string_view word, std::string_view name) {
  return platform::SjisEqualNoCase(word, name);
}

// The tag as the script would have written it, for the log line of a refused alias.
std::string TagText(const ParsedTag& tag) {
  // A tag named Bgm with the arguments 12 and song gives "<Bgm 12, song>". The second loop bound
  // keeps the index below kMaxArguments even if count is larger.
  std::string text = "<" + std::string(tag.name);
  for (int i = 0; i < tag.count && i < ParsedTag::kMaxArguments; ++i) {
    text += i == 0 ? " " : ", ";
    text += tag.Arg(i);
  }
  return text + ">";
}

int Flag(int32_t value) {
  return value ? 1 : 0;
}

}  // namespace

CSoundFamily::CSoundFamily(CGameMain& game) : m_game(game) {}

// Both sets of channels share one manager. The script channels have a record each in m_state; the
// system channels have none, so they are not saved and are not cleared when a game starts or ends.
void CSoundFamily::SetSoundManager(CSoundManager* manager) {
  for (CSoundProcess& channel : m_channels) channel.SetManager(manager);
  for (CSoundProcess& channel : m_system) channel.SetManager(manager);
}

bool CSoundFamily::Skipping() const {
  return m_game.State().skipOn != 0;
}

uint32_t CSoundFamily::Milliseconds(std::string_view argument) const {
  // The clamp comes before the cast: -1 would otherwise turn into a fade of 4294967295
  // milliseconds.
  return static_cast<uint32_t>(std::max(0, m_game.IntArgument(argument)));
}

// ---- options

void CSoundFamily::ApplyChannelOptions(int channel) {
  // The script's mute is passed along from the record, so applying new options does not undo a
  // SoundMute. The channel indexes the records directly and must be 0 .. 37.
  ApplyScriptChannelOptions(Channel(channel), channel, m_volumes, m_panic, m_state.channels[channel].muted != 0);
}

void CSoundFamily::ApplyVolumes() {
  for (int n = 0; n < kSoundChannelCount; ++n) {
    ApplyChannelOptions(n);
    ApplySystemChannelOptions(SystemChannel(n), n, m_volumes, m_panic);
  }
}

void CSoundFamily::SetVolumes(const SoundVolumeSettings& volumes) {
  m_volumes = volumes;
  ApplyVolumes();
}

void CSoundFamily::SetPanicMute(bool muted) {
  // Kept as a member so that channels loaded later are muted too: the load paths pass m_panic on
  // with their options.
  m_panic = muted;
  ApplyVolumes();
}

// ---- voices

bool CSoundFamily::IsVoicePlaying() {
  // A looping sound on a voice channel does not count as speech, so it cannot hold the music down
  // or keep callers waiting.
  for (int n = kFirstVoiceChannel; n < kSoundChannelCount; ++n)
    if (Channel(n).IsPlaying() && !Channel(n).IsLooping()) return true;
  return false;
}

// Looping sounds on the voice channels stop as well. With both flags at 0, RestoreChannel loads
// these channels from a save but does not start them; file name and loop setting stay in the
// record.
void CSoundFamily::StopVoices() {
  for (int n = kFirstVoiceChannel; n < kSoundChannelCount; ++n) {
    Channel(n).Stop();
    m_state.channels[n].playing = 0;
    m_state.channels[n].paused = 0;
  }
}

void CSoundFamily::RestoreVoiceDucking() {
  // PlayChannel sets the mark when a voice lowers the music. Stopping or finishing a voice does
  // not clear it, so this has to be called afterwards to bring the music back up.
  if (!m_volumes.voiceMarkedPlaying || IsVoicePlaying()) return;
  m_volumes.voiceMarkedPlaying = 0;
  ApplyVolumes();
}

void CSoundFamily::SkipStarted() {
  // What was started for the pages now skipped ends; looping effects go on.
  for (int n = kFirstEffectChannel; n < 36; ++n)
    if (Channel(n).IsPlaying() && !Channel(n).IsLooping()) Channel(n).Stop();
  // The system channels stop even when they loop. Channels 36 and 37 lie outside both loops and
  // play on.
  for (int n = kFirstEffectChannel; n < 36; ++n) SystemChannel(n).Stop();
}

// ---- loading and playing

bool CSoundFamily::LoadChannel(int channel, std::string_view file) {
  // Checked before anything is touched, so a refused name leaves the channel's old sound and
  // record as they were. 31 bytes plus the terminator fill the 32-byte field.
  if (file.size() > ChannelRecord::kMaxFileName) {
    m_game.ReportAtTag("sound file name longer than 31 bytes refused", file);
    return false;
  }
  CSoundProcess& process = Channel(channel);
  process.Clear();
  // A file that cannot be read is in the game error log; the channel stays silent.
  static_cast<void>(process.Load(file, channel < kMusicChannelCount ? kSoundKindStream : kSoundKindStatic));
  // The record follows the cleared channel: nothing plays, centred, full volume, no mute and no loop
  // position; only the loop setting stays, which the next play takes.
  ChannelRecord& record = m_state.channels[channel];
  const int32_t loop = record.loop;
  record = ChannelRecord();
  record.loop = loop;
  // The fresh record is zeroed, so the copied name stays terminated. The name is kept even when
  // the load failed, and a restored save then tries the file again.
  if (!file.empty()) std::memcpy(record.fileName, file.data(), file.size());
  // Must follow the reset of the record, because the mute is read from it.
  ApplyChannelOptions(channel);
  if (channel >= kFirstVoiceChannel && m_voiceNote) m_voiceNote(channel, file);
  return true;
}

void CSoundFamily::PlayChannel(int channel, std::string_view file, std::string_view fadeSwitch, std::string_view ms) {
  if (!LoadChannel(channel, file)) return;
  CSoundProcess& process = Channel(channel);
  ChannelRecord& record = m_state.channels[channel];
  if (CGameMain::IsOn(fadeSwitch))
    static_cast<void>(process.FadeIn(Milliseconds(ms), 1));
  else
    process.SetFadeVolume(0);
  record.fadedOut = 0;
  // Recorded before the skip test below: a looping effect passed over while skipping is marked as
  // playing, and a save made then starts it when restored. Music is not held back by skipping.
  record.playing = 1;
  // While skipping, effects and voices are loaded and recorded as playing but not started.
  if (Skipping() && channel >= kFirstEffectChannel) return;
  // Loading cleared the channel's loop flag: the record says whether it loops.
  process.SetLoop(record.loop);
  static_cast<void>(process.Replay());
  // Asking the process whether it really plays keeps a voice that failed to load from lowering the
  // music.
  if (channel >= kFirstVoiceChannel && m_volumes.lowerMusicDuringVoice && process.IsPlaying()) {
    m_volumes.voiceMarkedPlaying = 1;
    ApplyVolumes();
  }
}

// Turns the number of an alias into a script channel: 0 gives first, count - 1 the last one, and
// count itself is refused. After the report, -1 makes Execute return without touching a channel.
int CSoundFamily::AliasChannel(const ParsedTag& tag, int first, int count, const char8_t* message) {
  const int32_t n = m_game.IntArgument(tag.Arg(0));
  if (n >= 0 && n < count) return first + n;
  m_game.ReportAtTag(sjis(message), TagText(tag));
  return -1;
}

void CSoundFamily::SoundInit(const ParsedTag& tag) {
  const bool all = Is(tag.Arg(0), "ALL");
  const int32_t only = all ? 0 : m_game.IntArgument(tag.Arg(0));
  // A number outside 0 .. 37 is ignored without a report, unlike the aliases' numbers.
  if (!all && (only < 0 || only >= kSoundChannelCount)) return;
  const SoundState start = SoundState::GameStart();
  for (int n = 0; n < kSoundChannelCount; ++n) {
    if (!all && n != only) continue;
    Channel(n).ReleaseSound();
    // Zeroed as at the start of a game: music keeps looping by default.
    m_state.channels[n] = start.channels[n];
  }
}

// Drives the sound already loaded in the channel and keeps the record in step with it. A word
// other than Play, Pause or Stop changes nothing.
void CSoundFamily::SoundRun(int channel, const ParsedTag& tag) {
  CSoundProcess& process = Channel(channel);
  ChannelRecord& record = m_state.channels[channel];
  const std::string_view word = tag.Arg(1);
  const bool fade = CGameMain::IsOn(tag.Arg(2));
  if (Is(word, "Play")) {
    if (fade) {
      static_cast<void>(process.FadeIn(Milliseconds(tag.Arg(3)), 1));
      record.fadedOut = 0;
    } else {
      process.SetFadeVolume(0);
    }
    // A paused channel is resumed rather than started over, and this test comes first, so it
    // happens even while skipping.
    if (process.IsPaused()) {
      process.TogglePause();
    } else if (!(Skipping() && channel >= kFirstEffectChannel)) {
      static_cast<void>(process.Play(record.loop));
    }
    if (!fade) ApplyChannelOptions(channel);
    record.playing = 1;
    record.paused = 0;
  } else if (Is(word, "Pause")) {
    // Must be read before TogglePause changes the answer. Pausing records playing 0 and paused 1;
    // a second Pause resumes and records 1 and 0.
    const bool resumes = process.IsPaused() != 0;
    process.SetFadeVolume(0);
    process.TogglePause();
    // A channel that a fading stop left at silence resumes at the full fade factor.
    process.ApplyVolume();
    record.playing = resumes ? 1 : 0;
    record.paused = resumes ? 0 : 1;
  } else if (Is(word, "Stop")) {
    if (fade) {
      static_cast<void>(process.FadeOutAndStop(Milliseconds(tag.Arg(3)), 1));
      record.fadedOut = 1;
    } else {
      process.SetFadeVolume(0);
      // The process is only paused, yet the record says neither playing nor paused, so a save made
      // now restores the channel loaded but silent.
      process.Pause();
    }
    record.playing = 0;
    record.paused = 0;
  }
}

// Plays outside the records, so the sound is not part of a save, and starts even while skipping.
// The options are applied before Replay so that it begins at the player's volume.
void CSoundFamily::SysSoundPlay(const ParsedTag& tag) {
  CSoundProcess& process = SystemChannel(kSysSoundChannel);
  process.Clear();
  static_cast<void>(process.LoadStream(tag.Arg(0)));
  ApplySystemChannelOptions(process, kSysSoundChannel, m_volumes, m_panic);
  if (CGameMain::IsOn(tag.Arg(1)))
    static_cast<void>(process.FadeIn(Milliseconds(tag.Arg(2)), 1));
  else
    process.SetFadeVolume(0);
  static_cast<void>(process.Replay());
}

void CSoundFamily::PlaySystemVoice(int channel, std::string_view file) {
  // Other channels are ignored silently. The range matches the one StopSystemVoices stops, so
  // whatever starts here can be ended there.
  if (channel < 4 || channel > 35) return;
  CSoundProcess& process = SystemChannel(channel);
  process.Clear();
  if (!process.Load(file, kSoundKindStatic)) return;
  ApplySystemChannelOptions(process, channel, m_volumes, m_panic);
  static_cast<void>(process.Play(0));
}

// Returns whether the sound really started: a bad channel or a failed load gives false, and after
// a failed load the channel is left cleared.
bool CSoundFamily::PlaySystem(int channel, std::string_view file, bool loop) {
  if (channel < 0 || channel >= kSoundChannelCount) return false;
  CSoundProcess& process = SystemChannel(channel);
  process.Clear();
  if (!process.Load(file, channel < kMusicChannelCount ? kSoundKindStream : kSoundKindStatic)) return false;
  ApplySystemChannelOptions(process, channel, m_volumes, m_panic);
  process.SetFadeVolume(0);
  return process.Play(loop ? 1 : 0);
}

void CSoundFamily::FadeOutSystem(int channel, uint32_t ms) {
  if (channel < 0 || channel >= kSoundChannelCount) return;
  CSoundProcess& process = SystemChannel(channel);
  // The fade is tried only for a playing channel and a time above 0. When it is not tried or
  // cannot start, the channel stops at once instead of playing on.
  if (!process.IsPlaying() || ms == 0 || !process.FadeOutAndStop(ms, 1)) process.Stop();
}

void CSoundFamily::StopSystemVoices() {
  for (int channel = 4; channel <= 35; ++channel) SystemChannel(channel).Stop();
}

// Works in two steps: the first switch finds the channel, the second acts on it. Bgm, Se and Voice
// differ from SoundPlay only in how the channel is found, then share PlayChannel with arguments 1
// to 3. The command's stop code is returned on each path, refused tags included.
int CSoundFamily::Execute(Command command, const ParsedTag& tag) {
  int channel = -1;
  switch (command) {
    case Command::kBgm:
      channel = AliasChannel(tag, 0, kMusicChannelCount, u8"[×] Bgmのチャンネルオーバーです");
      break;
    case Command::kSe:
      channel = AliasChannel(tag, kFirstEffectChannel, kEffectChannelCount, u8"[×] Seのチャンネルオーバーです");
      break;
    case Command::kVoice:
      channel = AliasChannel(tag, kFirstVoiceChannel, kVoiceChannelCount, u8"[×] Voiceのチャンネルオーバーです");
      break;
    case Command::kSoundInit:
      SoundInit(tag);
      return CommandInfoOf(command).stopCode;
    case Command::kSysSoundPlay:
      SysSoundPlay(tag);
      return CommandInfoOf(command).stopCode;
    default: {
      const int32_t n = m_game.IntArgument(tag.Arg(0));
      // A number such as 38 or -1 becomes -1, and the command then does nothing and reports
      // nothing.
      channel = n >= 0 && n < kSoundChannelCount ? n : -1;
      break;
    }
  }
  if (channel < 0) return CommandInfoOf(command).stopCode;

  CSoundProcess& process = Channel(channel);
  ChannelRecord& record = m_state.channels[channel];
  switch (command) {
    case Command::kBgm:
    case Command::kSe:
    case Command::kVoice:
    case Command::kSoundPlay:
      PlayChannel(channel, tag.Arg(1), tag.Arg(2), tag.Arg(3));
      break;
    case Command::kSoundLoad:
      static_cast<void>(LoadChannel(channel, tag.Arg(1)));
      break;
    case Command::kSoundRun:
      SoundRun(channel, tag);
      break;
    case Command::kSoundLoop:
      // Any word but OFF, an empty one included, turns looping on. LoadChannel carries the setting
      // over to the next sound.
      record.loop = Is(tag.Arg(1), "OFF") ? 0 : 1;
      process.SetLoop(record.loop);
      break;
    case Command::kSoundDir: {
      const std::string_view side = tag.Arg(1);
      // Any other word, or none, puts the sound back in the centre.
      record.pan = Is(side, "Left") ? platform::kPanLeft : Is(side, "Right") ? platform::kPanRight : 0;
      process.SetPan(record.pan);
      break;
    }
    case Command::kSoundMute:
      record.muted = CGameMain::IsOn(tag.Arg(1)) ? 1 : 0;
      // The script's mute joins the options' (panic mode, the category's mute).
      ApplyChannelOptions(channel);
      break;
    case Command::kSoundVolume: {
      // The record takes the target volume at once, even when the process slides there over time,
      // so a save made during the slide restores the final volume.
      record.volume = std::clamp(m_game.IntArgument(tag.Arg(1)), platform::kVolumeMin, platform::kVolumeMax);
      if (tag.Arg(2).empty())
        process.SetScriptVolume(record.volume);
      else
        static_cast<void>(process.SlideVolume(Milliseconds(tag.Arg(2)), record.volume));
      break;
    }
    case Command::kSoundLoopPos: {
      record.loopPosition = std::max(0, m_game.IntArgument(tag.Arg(1)));
      // 0 switches the loop position off; negative numbers have been raised to 0 above.
      process.SetLoopPosition(record.loopPosition ? 1 : 0, static_cast<uint32_t>(record.loopPosition));
      break;
    }
    case Command::kSoundFade:
      // Any word but In fades out. The playing flag is left alone, so looping music faded out here
      // is restored running but silent.
      if (Is(tag.Arg(1), "In")) {
        static_cast<void>(process.FadeIn(Milliseconds(tag.Arg(2)), 0));
        record.fadedOut = 0;
      } else {
        static_cast<void>(process.FadeOut(Milliseconds(tag.Arg(2)), 0));
        record.fadedOut = 1;
      }
      break;
    default:
      break;
  }
  return CommandInfoOf(command).stopCode;
}

// ---- game lifecycle and saves

void CSoundFamily::StartGame() {
  for (CSoundProcess& channel : m_channels) channel.Clear();
  // The records are reset before ApplyVolumes, which reads the mutes from them.
  m_state = SoundState::GameStart();
  m_volumes.voiceMarkedPlaying = 0;
  ApplyVolumes();
}

void CSoundFamily::EndGame() {
  // Taken before the channels are cleared, because the audible value in the dump comes from the
  // live channels.
  m_lastDump = DumpChannels();
  for (CSoundProcess& channel : m_channels) channel.Clear();
  m_volumes.voiceMarkedPlaying = 0;
}

void CSoundFamily::SaveState(StateWriter& out) const {
  out.Field(static_cast<int32_t>(kSoundChannelCount));
  Fields(out, m_state);
}

bool CSoundFamily::RestoreState(StateReader& in) {
  int32_t count = 0;
  in.Field(count);
  SoundState state = SoundState::GameStart();
  // A count of 40 keeps 38 records and reads past the other 2; a count of 30 leaves the last 8 as
  // at the start of a game; a negative count keeps none.
  const int kept = std::clamp(count, 0, kSoundChannelCount);
  for (int n = 0; n < kept; ++n) Fields(in, state.channels[n]);
  // Records past the 38 channels belong to no channel; reading stops at the end of the bytes.
  for (int32_t n = kept; n < count && in.Ok(); ++n) {
    ChannelRecord ignored;
    Fields(in, ignored);
  }
  // Brings damaged values into range before they reach a channel: a flag of 7 becomes 1 and a loop
  // position of -5 becomes 0.
  for (ChannelRecord& r : state.channels) {
    r.playing = Flag(r.playing);
    r.paused = Flag(r.paused);
    r.loop = Flag(r.loop);
    r.muted = Flag(r.muted);
    r.fadedOut = Flag(r.fadedOut);
    r.loopPosition = std::max(0, r.loopPosition);
    r.volume = std::clamp(r.volume, platform::kVolumeMin, platform::kVolumeMax);
    r.pan = std::clamp(r.pan, platform::kPanLeft, platform::kPanRight);
  }
  // Taken over even when the stream ran short; the return value tells the caller. RestoreChannel
  // reads m_state, so this has to come first.
  m_state = state;
  m_volumes.voiceMarkedPlaying = 0;
  for (int n = 0; n < kSoundChannelCount; ++n) RestoreChannel(n);
  ApplyVolumes();
  return in.Ok();
}

void CSoundFamily::RestoreChannel(int channel) {
  CSoundProcess& process = Channel(channel);
  const ChannelRecord& r = m_state.channels[channel];
  // Cleared before the name is looked at, so a channel without a saved sound falls silent too.
  process.Clear();
  // A saved name may fill the 32 bytes without a terminator; strnlen stops at the end of the
  // field.
  const std::string_view file(r.fileName, strnlen(r.fileName, sizeof r.fileName));
  if (file.empty()) return;
  static_cast<void>(process.Load(file, channel < kMusicChannelCount ? kSoundKindStream : kSoundKindStatic));
  ApplyChannelOptions(channel);
  process.SetLoop(r.loop);
  process.SetScriptVolume(r.volume);
  process.SetPan(r.pan);
  // Only looping channels (music, looping effects) come back; a voice or an effect that played once is over.
  if (!r.loop || !(r.playing || r.paused)) return;
  if (r.loopPosition) process.SetLoopPosition(1, static_cast<uint32_t>(r.loopPosition));
  // The silent fade volume is set before Play so that the faded-out channel is not heard for a
  // moment as it starts.
  if (r.fadedOut) {
    process.SetFadeVolume(platform::kVolumeMin);
    process.ApplyVolume();
  }
  static_cast<void>(process.Play(r.loop));
  // A paused channel has to be started first, so that a later Play or Pause command finds a sound
  // to resume.
  if (r.paused) process.Pause();
  // Pause leaves the fade volume at full; a channel faded out stays silent.
  if (r.fadedOut) process.SetFadeVolume(platform::kVolumeMin);
}

std::string CSoundFamily::DumpSystemChannels() {
  std::string out;
  char line[160];
  for (int n = 0; n < kSoundChannelCount; ++n) {
    CSoundProcess& process = SystemChannel(n);
    // System channels have no records, so the line is built from the live process and empty
    // channels are left out.
    if (process.FileName().empty()) continue;
    std::snprintf(line, sizeof line, " playing=%d paused=%d loop=%d audible=%d\n", process.IsPlaying(),
                  process.IsPaused(), process.LoopFlag(), process.IsAudible() ? 1 : 0);
    out += "s" + std::to_string(n) + " file=" + CScriptTrace::Escape(process.FileName(), false) + line;
  }
  return out;
}

// Writes a line for each of the 38 channels, empty ones included. The values are those of the
// records, except audible, which asks the live channel. The file name is added outside the fixed
// buffer, so its escaped length cannot cut off the numbers.
std::string CSoundFamily::DumpChannels() {
  std::string out;
  char line[160];
  for (int n = 0; n < kSoundChannelCount; ++n) {
    const ChannelRecord& r = m_state.channels[n];
    const std::string_view file(r.fileName, strnlen(r.fileName, sizeof r.fileName));
    std::snprintf(line, sizeof line,
                  " playing=%d paused=%d loop=%d muted=%d faded=%d looppos=%d volume=%d pan=%d audible=%d\n",
                  int(r.playing), int(r.paused), int(r.loop), int(r.muted), int(r.fadedOut), int(r.loopPosition),
                  int(r.volume), int(r.pan), Channel(n).IsAudible() ? 1 : 0);
    out += std::to_string(n) + " file=" + CScriptTrace::Escape(file, false) + line;
  }
  return out;
}
