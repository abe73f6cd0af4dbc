// CSoundProcess: one sound channel. It owns a sound buffer, loads a named sound file into it and combines
// four volume factors (master, category, script volume, fade) into the buffer's volume. Fades and volume
// slides run in the channel's task, which is linked only while one of them runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "sound/SoundBuffer.h"

class CSoundManager;

class CSoundProcess : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kOverlay;

  CSoundProcess();
  // Unlinks the task when it still runs.
  ~CSoundProcess() override;
  CSoundProcess(const CSoundProcess&) = delete;
  CSoundProcess& operator=(const CSoundProcess&) = delete;

  // The manager the buffers are made through; null (the default) is the application's SoundManager().
  void SetManager(CSoundManager* manager) { m_manager = manager; }

  // The volume of the four factors, each a straight line from -10000 (0 %) to 0 (100 %), multiplied in
  // truncating integer arithmetic; -10000 is silence.
  static int32_t CombinedVolume(int32_t master, int32_t category, int32_t fade, int32_t script);

  // Reads fileName from the sound archives and makes the buffer (kind kSoundKindStatic or
  // kSoundKindStream); the current sound is released first. False when the file cannot be read or decoded
  // (the file layer and the buffer log why): the channel is then silent.
  [[nodiscard]] bool Load(std::string_view fileName, int kind);
  [[nodiscard]] bool LoadStream(std::string_view fileName) { return Load(fileName, kSoundKindStream); }
  // False when nothing is loaded. With the loop position set, plays from the start once and then repeats
  // from the loop position (an Ogg stream).
  [[nodiscard]] bool Play(int loop);
  [[nodiscard]] bool PlayFromLoopPosition(uint32_t milliseconds);
  // Play with the loop flag of the last Play (SetLoop changes it).
  [[nodiscard]] bool Replay() { return Play(m_loop); }
  // Pause and Stop leave the fade volume at 0, applied at the next volume change.
  void Pause();
  void TogglePause();
  // Stops and rewinds.
  void Stop();
  void ReleaseSound();
  // Every setting back to its empty state (the buffer stays).
  void Reset();
  // Reset, ReleaseSound and the task ended.
  void Clear();

  void SetMasterVolume(int32_t volume);
  void SetCategoryVolume(int32_t volume);
  void SetScriptVolume(int32_t volume);
  // Fades off; not applied until the next ApplyVolume.
  void SetFadeVolume(int32_t volume);
  void SetGlobalMute(int flag);
  void SetMute(int flag);
  void SetPan(int32_t pan);
  void SetLoop(int flag) { m_loop = flag ? 1 : 0; }
  void SetLoopPosition(int flag, uint32_t milliseconds);

  // Each false when nothing is loaded. fromSilence starts the fade-in at -10000 at once; fromBase starts
  // the fade-out with the fade volume at the base volume.
  [[nodiscard]] bool FadeIn(uint32_t duration, int fromSilence);
  [[nodiscard]] bool FadeOut(uint32_t duration, int fromBase);
  // A fade-out that pauses the channel when it ends.
  [[nodiscard]] bool FadeOutAndStop(uint32_t duration, int fromBase);
  // The script volume moves in a straight line to target over duration.
  [[nodiscard]] bool SlideVolume(uint32_t duration, int32_t target);

  void ApplyVolume();
  // Master and category alone.
  int32_t BaseVolume() const;

  bool IsLoaded() { return m_buffer.Kind() != kSoundKindNone; }
  int IsPlaying() { return m_buffer.IsPlaying(); }
  int IsPaused() { return m_buffer.IsPaused(); }
  // 1 with the loop position set, else the buffer's loop flag.
  int IsLooping();

  // The channel's task: one step of the fades and the slide.
  uint32_t Update();

  // ---- what the channel holds (dumps, tests, the save file)
  const std::string& FileName() const { return m_fileName; }
  int32_t MasterVolume() const { return m_masterVolume; }
  int32_t CategoryVolume() const { return m_categoryVolume; }
  int32_t ScriptVolume() const { return m_scriptVolume; }
  int32_t FadeVolume() const { return m_fadeVolume; }
  int32_t Pan() const { return m_pan; }
  int GlobalMute() const { return m_globalMute; }
  int Mute() const { return m_mute; }
  int LoopFlag() const { return m_loop; }
  int LoopPositionFlag() const { return m_loopPositionFlag; }
  uint32_t LoopPosition() const { return m_loopPosition; }
  int Playing() const { return m_playing; }
  bool IsFadingIn() const { return m_fadeIn != 0; }
  bool IsFadingOut() const { return m_fadeOut != 0; }
  bool IsSliding() const { return m_slideActive != 0; }
  // The buffer plays and is not muted.
  bool IsAudible() { return m_buffer.IsPlaying() && !m_buffer.IsMuted(); }
  CSoundBuffer& Buffer() { return m_buffer; }

 private:
  CSoundManager& Manager();
  void StartTask();
  void EndTask();

  CSoundBuffer m_buffer;
  CSoundManager* m_manager = nullptr;
  std::string m_fileName;
  int32_t m_masterVolume = 0;
  int32_t m_categoryVolume = 0;
  int m_globalMute = 0;
  int m_mute = 0;
  int32_t m_pan = 0;
  int32_t m_scriptVolume = 0;
  int m_playing = 0;
  int m_loopPositionFlag = 0;
  uint32_t m_loopPosition = 0;
  int m_loop = 0;
  // Fade: times in milliseconds of the engine clock.
  uint32_t m_fadeStart = 0;
  uint32_t m_fadeDuration = 0;
  int m_fadeIn = 0;
  int m_fadeOut = 0;
  int m_stopAfterFade = 0;
  int32_t m_fadeVolume = 0;
  int32_t m_fadeStartVolume = 0;
  // Slide of the script volume.
  int32_t m_slideStartVolume = 0;
  int32_t m_slideTarget = 0;
  int m_slideActive = 0;
  uint32_t m_slideStart = 0;
  uint32_t m_slideDuration = 0;
};
