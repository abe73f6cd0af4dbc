// CSoundProcess: loading, play state, the four volume factors and the fade and slide task.
#include "sound/SoundProcess.h"

#include <algorithm>

#include "core/EngineClock.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "sound/SoundManager.h"

namespace {

// Plays one sound through one buffer and works out its volume from four factors: master, category,
// fade and script. Each runs from -10000 (silent) to 0 (full), and ApplyVolume sends their product
// to the buffer. Fades move the fade factor and slides the script factor. Both only note a start
// value, a start time and a duration, then link the object as a task; Update computes the current
// value on each pass and ends the task when nothing is left to move.
int32_t ClampVolume(int32_t volume) {
  return std::clamp(volume, platform::kVolumeMin, platform::kVolumeMax);
}

// A factor of -10000 .. 0 as a percentage 0 .. 100.
int32_t Percent(int32_t volume) {
  // -2500 gives -25 + 100 = 75. The division drops fractions toward zero, so -50 still counts as
  // 100.
  return volume * 100 / 10000 + 100;
}

// Progress 0 .. 100 of t in duration (0 for a duration of 0); wide, so that a long fade cannot overflow.
int32_t Progress(uint32_t t, uint32_t duration) {
  return duration ? static_cast<int32_t>(uint64_t(t) * 100 / duration) : 0;
}

}  // namespace

CSoundProcess::CSoundProcess() {
  m_name = "CSoundProcess";
  m_description = "CSoundProcess";
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [] { return 0u; });
}

CSoundProcess::~CSoundProcess() {
  if (CTask::Manager().Contains(this)) CTask::Manager().Unlink(this);
}

CSoundManager& CSoundProcess::Manager() {
  return m_manager ? *m_manager : SoundManager();
}

// Multiplies the factors as shares of full volume. Master -1000, category -2000, fade -5000 and
// script 0 give 90 * 8000 / 100 = 7200, then 3600, then 3600 again, and so -6400. One factor at
// -10000 makes the product 0 and the result silent. The largest product, 100 * 10000, fits easily
// in 32 bits.
int32_t CSoundProcess::CombinedVolume(int32_t master, int32_t category, int32_t fade, int32_t script) {
  int32_t x = Percent(master) * (category + 10000) / 100;
  x = x * Percent(fade) / 100;
  x = x * Percent(script) / 100;
  return x - 10000;
}

// The volume from master and category alone, without fade and script: -1000 and -2000 give 7200 -
// 10000 = -2800.
int32_t CSoundProcess::BaseVolume() const {
  return Percent(m_masterVolume) * (m_categoryVolume + 10000) / 100 - 10000;
}

void CSoundProcess::ApplyVolume() {
  // The buffer refuses what is out of range; the clamped factors never give that.
  static_cast<void>(m_buffer.SetVolume(CombinedVolume(m_masterVolume, m_categoryVolume, m_fadeVolume, m_scriptVolume)));
}

bool CSoundProcess::Load(std::string_view fileName, int kind) {
  FileBuffer image;
  const bool read = Files().LoadFile(fileName, kKindSound, image) != 0;
  // The old sound goes even when the new file could not be read, so after a failed load nothing is
  // loaded.
  m_buffer.Release();
  bool made = false;
  if (read) {
    uint32_t flags = kind == kSoundKindStream ? kSoundStream : kSoundStatic;
    made = Manager().CreateBuffer(m_buffer, image.data(), static_cast<uint32_t>(image.size()), flags) == 0;
  }
  Files().FreeFile(image);
  m_fileName.assign(fileName.substr(0, 259));
  m_fadeVolume = 0;
  m_fadeStartVolume = 0;
  m_fadeIn = 0;
  m_fadeOut = 0;
  m_stopAfterFade = 0;
  // A new buffer starts centred and unmuted: the channel's settings go to it.
  m_buffer.SetPan(m_pan);
  m_buffer.SetMute(m_globalMute || m_mute);
  ApplyVolume();
  return made;
}

bool CSoundProcess::Play(int loop) {
  if (!IsLoaded()) return false;
  if (m_loopPositionFlag)
    static_cast<void>(PlayFromLoopPosition(m_loopPosition));
  else
    m_buffer.Play(loop);
  m_playing = 1;
  m_loop = loop ? 1 : 0;
  m_buffer.SetMute(m_globalMute || m_mute);
  return true;
}

// Also sets the flag, so later calls of Play come here too, with the same position, until
// SetLoopPosition or Reset clears it. The buffer itself is played with loop 0.
bool CSoundProcess::PlayFromLoopPosition(uint32_t milliseconds) {
  if (!IsLoaded()) return false;
  m_buffer.Play(0);
  m_buffer.SetLoopPosition(milliseconds);
  m_loopPosition = milliseconds;
  m_loopPositionFlag = 1;
  m_playing = 1;
  return true;
}

// The fade factor goes back to full but is not sent to the buffer here; the next ApplyVolume does
// that. TogglePause leaves the factor alone.
void CSoundProcess::Pause() {
  m_buffer.Pause();
  m_playing = 0;
  m_fadeVolume = 0;
}

void CSoundProcess::TogglePause() {
  if (m_buffer.IsPaused()) {
    // Uses the buffer's own loop flag, so the sound goes on in the mode it was started with.
    m_buffer.Play(m_buffer.GetLoopFlag());
    m_playing = 1;
  } else {
    m_buffer.Pause();
    m_playing = 0;
  }
}

void CSoundProcess::Stop() {
  m_buffer.Stop();
  m_playing = 0;
  m_fadeVolume = 0;
}

void CSoundProcess::ReleaseSound() {
  if (!IsLoaded()) return;
  Pause();
  m_buffer.Release();
}

// Puts all settings back to full volume, centred and unmuted, but keeps the sound loaded. Clear is
// the one that also releases it and ends the task.
void CSoundProcess::Reset() {
  m_globalMute = 0;
  m_mute = 0;
  m_buffer.SetMute(0);
  m_masterVolume = 0;
  m_categoryVolume = 0;
  m_scriptVolume = 0;
  m_fadeVolume = 0;
  m_fadeStartVolume = 0;
  m_fadeIn = 0;
  m_fadeOut = 0;
  m_stopAfterFade = 0;
  // A slide left on would come back with the next fade's task.
  m_slideActive = 0;
  ApplyVolume();
  m_pan = 0;
  m_buffer.SetPan(0);
  m_playing = 0;
  m_loopPositionFlag = 0;
  m_loopPosition = 0;
  m_loop = 0;
  m_fileName.clear();
}

void CSoundProcess::Clear() {
  Reset();
  ReleaseSound();
  EndTask();
}

void CSoundProcess::SetMasterVolume(int32_t volume) {
  m_masterVolume = ClampVolume(volume);
  ApplyVolume();
}

void CSoundProcess::SetCategoryVolume(int32_t volume) {
  m_categoryVolume = ClampVolume(volume);
  ApplyVolume();
}

void CSoundProcess::SetScriptVolume(int32_t volume) {
  m_scriptVolume = ClampVolume(volume);
  ApplyVolume();
}

// Sets the factor directly and cancels a running fade. Unlike the other volume setters it does not
// send the result to the buffer.
void CSoundProcess::SetFadeVolume(int32_t volume) {
  m_fadeVolume = ClampVolume(volume);
  m_fadeStartVolume = m_fadeVolume;
  m_fadeIn = 0;
  m_fadeOut = 0;
}

void CSoundProcess::SetGlobalMute(int flag) {
  m_globalMute = flag ? 1 : 0;
  // The two mute flags are independent: the sound is heard again only when both are off.
  m_buffer.SetMute(m_globalMute || m_mute);
}

void CSoundProcess::SetMute(int flag) {
  m_mute = flag ? 1 : 0;
  m_buffer.SetMute(m_globalMute || m_mute);
}

void CSoundProcess::SetPan(int32_t pan) {
  m_pan = std::clamp(pan, platform::kPanLeft, platform::kPanRight);
  m_buffer.SetPan(m_pan);
}

void CSoundProcess::SetLoopPosition(int flag, uint32_t milliseconds) {
  // Only noted here; the next Play reads it.
  m_loopPositionFlag = flag ? 1 : 0;
  m_loopPosition = milliseconds;
}

int CSoundProcess::IsLooping() {
  return m_loopPositionFlag ? 1 : m_buffer.GetLoopFlag();
}

bool CSoundProcess::FadeIn(uint32_t duration, int fromSilence) {
  if (!IsLoaded()) return false;
  if (fromSilence == 1) {
    m_fadeVolume = platform::kVolumeMin;
    m_fadeStartVolume = platform::kVolumeMin;
    // Silences the buffer at once, so that nothing is heard at the old volume before the first
    // Update.
    static_cast<void>(m_buffer.SetVolume(platform::kVolumeMin));
  }
  // Without fromSilence the fade goes on from wherever an earlier one left the factor.
  m_fadeStartVolume = m_fadeVolume;
  m_fadeStart = EngineNow();
  m_fadeDuration = duration;
  m_fadeIn = 1;
  m_fadeOut = 0;
  StartTask();
  return true;
}

bool CSoundProcess::FadeOut(uint32_t duration, int fromBase) {
  if (!IsLoaded()) return false;
  if (fromBase == 1) {
    SetFadeVolume(BaseVolume());
    static_cast<void>(m_buffer.SetVolume(BaseVolume()));
  }
  m_fadeStartVolume = m_fadeVolume;
  m_fadeStart = EngineNow();
  m_fadeDuration = duration;
  m_fadeIn = 0;
  m_fadeOut = 1;
  // Forgets the stop asked for by an earlier FadeOutAndStop. This is why that method sets the flag
  // after calling FadeOut and not before.
  m_stopAfterFade = 0;
  StartTask();
  return true;
}

bool CSoundProcess::FadeOutAndStop(uint32_t duration, int fromBase) {
  if (!FadeOut(duration, fromBase)) return false;
  m_stopAfterFade = 1;
  return true;
}

// Moves the script factor from its present value to the target. It has its own start and duration,
// so it can run alongside a fade. A duration of 0 reaches the target at the next Update.
bool CSoundProcess::SlideVolume(uint32_t duration, int32_t target) {
  if (!IsLoaded()) return false;
  m_slideStartVolume = m_scriptVolume;
  m_slideTarget = ClampVolume(target);
  m_slideStart = EngineNow();
  m_slideDuration = duration;
  m_slideActive = 1;
  StartTask();
  return true;
}

// May be called while a fade or slide is already running: the task is not linked a second time.
void CSoundProcess::StartTask() {
  m_description = "CSoundProcess::" + sjis(u8"【♪】") + m_fileName;
  m_startPriority = kPriority;
  // Linked without a window-message hook: a channel takes no input. A start in the pass that ended the
  // task keeps it linked.
  if (CTask::Manager().Contains(this))
    m_endFlag = 0;
  else
    CTask::Manager().Insert(this, kPriority);
}

void CSoundProcess::EndTask() {
  if (CTask::Manager().Contains(this)) End();
}

uint32_t CSoundProcess::Update() {
  if (!IsLoaded()) {
    // Nothing to fade any more (the buffer was released or lost).
    m_fadeIn = m_fadeOut = m_slideActive = 0;
    EndTask();
    return 0;
  }
  const uint32_t now = EngineNow();
  // The unsigned difference stays right when the 32-bit clock wraps. The progress from it is used
  // only while t is below the duration, so it stays under 100 there.
  const uint32_t t = now - m_fadeStart;
  const int32_t p = Progress(t, m_fadeDuration);
  if (m_fadeIn) {
    if (t < m_fadeDuration) {
      // Goes in a straight line up to 0: from -8000, a quarter of the way gives -8000 + 2000 =
      // -6000.
      m_fadeVolume = m_fadeStartVolume - m_fadeStartVolume * p / 100;
    } else {
      m_fadeIn = 0;
      m_fadeVolume = 0;
    }
    ApplyVolume();
  }
  if (m_fadeOut) {
    if (t < m_fadeDuration) {
      // Goes in a straight line down to -10000: from -2000, half way gives -2000 - 4000 = -6000.
      m_fadeVolume = m_fadeStartVolume + (platform::kVolumeMin - m_fadeStartVolume) * p / 100;
      ApplyVolume();
    } else {
      m_fadeOut = 0;
      m_fadeVolume = platform::kVolumeMin;
      ApplyVolume();
      if (m_stopAfterFade) {
        m_stopAfterFade = 0;
        // Comes after the silent volume was sent. The sound is paused, not rewound, so a later
        // Play resumes from this place.
        Pause();
      }
    }
  }
  if (m_slideActive) {
    const uint32_t ts = now - m_slideStart;
    if (ts < m_slideDuration) {
      // SetScriptVolume also applies the volume. From -1000 to -5000, three quarters of the way
      // gives -4000.
      SetScriptVolume(m_slideStartVolume + (m_slideTarget - m_slideStartVolume) * Progress(ts, m_slideDuration) / 100);
    } else {
      SetScriptVolume(m_slideTarget);
      m_slideActive = 0;
    }
  }
  // The task ends when nothing runs any more: a fade that ends does not cut short a slide, nor a slide a fade.
  if (!m_fadeIn && !m_fadeOut && !m_slideActive) EndTask();
  return 0;
}
