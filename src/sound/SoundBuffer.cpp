// CSoundBuffer: creation, play state, the refill chain and the lost-buffer check.
#include "sound/SoundBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "platform/Sjis.h"
#include "sound/Acm.h"
#include "sound/SoundManager.h"
#include "sound/WaveFile.h"

using platform::AudioResult;
using platform::LockedRegion;

namespace {

// Turns a sound image in memory into a device buffer and keeps it playing. A static sound is
// decoded whole and copied in once. A stream keeps its decoder open over a ring that Play sets
// going together with a chain of one-shot timers: OnRefill has ReadStreamLocked overwrite the part
// already played, then ArmLocked starts the next timer. Public methods take m_lock, and those
// ending in Locked expect it to be held. Calls to the manager's Remove come before m_lock is
// taken, so the two locks are never nested.
constexpr uint64_t kMaxOggExpansion = 2048;

void Log(const char8_t* text) {
  DebugLog().Write(sjis(text).c_str());
}

platform::AudioFormat ToAudioFormat(const platform::WAVEFORMATEX& f) {
  return platform::AudioFormat{f.channels, f.samplesPerSec, f.bitsPerSample};
}

}  // namespace

// Release goes first because it needs m_manager to unlist the buffer and to reach the refill
// timer; Detach then drops the manager's last pointer to this object. A manager destroyed earlier
// has already set m_manager to null, and both steps then leave it out.
CSoundBuffer::~CSoundBuffer() {
  Release();
  if (m_manager) m_manager->Detach(this);
}

// Allows one restore and one more try when the device memory was lost. The result of Restore can
// be ignored because the second Lock reports whether it helped. After kOk the caller has to Unlock
// the region.
AudioResult CSoundBuffer::LockRestoring(uint32_t offset, uint32_t bytes, LockedRegion& region) {
  AudioResult result = m_lpDSB->Lock(offset, bytes, region);
  if (result == AudioResult::kBufferLost) {
    (void)m_lpDSB->Restore();
    result = m_lpDSB->Lock(offset, bytes, region);
  }
  return result;
}

// Asks for the full set of controls first and falls back to the reduced set when the device
// refuses, so a sound may load without pan or frequency control. A null device gives the same code
// as a refusal.
int CSoundBuffer::MakeDeviceBuffer(platform::AudioDevice* device, const platform::WAVEFORMATEX& format, uint32_t bytes,
                                   uint32_t caps, uint32_t reducedCaps) {
  if (!device) return kCreateBufferRefused;
  platform::AudioFormat audio = ToAudioFormat(format);
  if (device->CreateBuffer(audio, bytes, caps, m_lpDSB) == AudioResult::kOk) return kSoundOk;
  if (device->CreateBuffer(audio, bytes, reducedCaps, m_lpDSB) == AudioResult::kOk) return kSoundOk;
  return kCreateBufferRefused;
}

// Back to the unloaded state, keeping volume, mute and loop flag. StopLocked runs while the device
// buffer and decoders still exist, since it rewinds and refills them. KillTimerLocked is still
// needed after it: StopLocked returns early for a sound that is neither playing nor paused, and
// the generation must advance then too.
void CSoundBuffer::ReleaseLocked() {
  StopLocked();
  KillTimerLocked();
  m_lpDSB.reset();
  m_Mp3.Close();
  m_ogg.Close();
  m_kind = kSoundKindNone;
  m_ringSize = 0;
  m_writeCursor = 0;
  m_paused = 0;
}

// Gathers the whole sound as PCM in a temporary vector, whatever the source format, and then makes
// a device buffer of exactly that length. The old sound is released before the image is looked at,
// so a failed call leaves nothing loaded.
int CSoundBuffer::CreateStaticSoundBuffer(platform::AudioDevice* device, const uint8_t* image, uint32_t size) {
  if (m_manager) m_manager->Remove(this);
  std::lock_guard guard(m_lock);
  ReleaseLocked();

  WaveImage wave;
  platform::WAVEFORMATEX format;
  std::vector<uint8_t> pcm;
  uint64_t length = 0;
  switch (ParseWave(image, size, wave)) {
    case WaveParse::kNoImage:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : mmioOpenの失敗");
      return kCreateNoMemoryFile;
    case WaveParse::kNoFmt:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : fmtチャンクが指定できない");
      return kCreateNoFmtChunk;
    case WaveParse::kNoData:
      Log(u8"CSoundBuffer::CreateStaticSoundBuffer : データチャンクなさげ");
      return kCreateNoDataChunk;
    case WaveParse::kOk:
      format = wave.format;
      if (format.channels == 0 || format.blockAlign == 0) {
        Log(u8"CSoundBuffer::非対応のWAVE FORMAT");
        return kCreateUnsupportedWave;
      }
      if (format.formatTag == platform::kWaveFormatPcm) {
        pcm.assign(wave.data, wave.data + wave.dataBytes);
        length = wave.dataBytes;
      } else {
        CAcm acm;
        if (acm.OpenFormat(format, wave.data, wave.dataBytes) != 0) {
          Log(u8"CSoundBuffer::非対応のWAVE FORMAT");
          return kCreateUnsupportedWave;
        }
        if (acm.ConvertAll(pcm) != 0) {
          Log(u8"CSoundBuffer::Acmでの変換に失敗");
          return kCreateConversionFailed;
        }
        length = acm.GetConvertedLength();
        // The device buffer must match the converted samples and not the file, so the format is
        // replaced along with the length.
        format = acm.GetDestinationFormat();
      }
      break;
    // An image that is no wave is tried as MP3 and then as Ogg. For Ogg the length is capped by
    // the file size: 1000 bytes of file count for at most 2048000 bytes of PCM.
    case WaveParse::kNotWave: {
      CAcm mp3;
      int mp3Result = mp3.Open(image, size);
      if (mp3Result == 0) {
        if (mp3.ConvertAll(pcm) != 0) {
          Log(u8"CSoundBuffer::Acmでの変換に失敗");
          return kCreateConversionFailed;
        }
        length = mp3.GetConvertedLength();
        format = mp3.GetDestinationFormat();
        break;
      }
      COggVorbis ogg;
      if (ogg.OpenStatic(image, size) != 0) {
        Log(u8"CSoundBuffer::CreateStaticSoundBuffer : Waveファイルでない");
        // When both decoders refuse, the caller gets the code of the MP3 attempt.
        return mp3Result;
      }
      // The length comes from the last page's granule position, which a damaged file may set to anything:
      // no more than kMaxOggExpansion bytes of PCM per byte of file are believed.
      length = std::min<uint64_t>(ogg.GetTotalLength(), uint64_t(size) * kMaxOggExpansion);
      format = *ogg.GetFormat();
      // A length the device cannot hold (a damaged last page may claim any) is a refused buffer.
      if (length > kMaxSoundBytes) {
        Log(u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗");
        return kCreateBufferRefused;
      }
      // Leaves room for one decoder request past the length. The resize also zeroes the vector, so
      // whatever Decode does not reach holds zero bytes.
      pcm.resize(length + COggVorbis::kRequestBytes);
      ogg.Decode(pcm.data(), uint32_t(length), 0);
      break;
    }
  }

  if (MakeDeviceBuffer(device, format, uint32_t(length), kStaticCaps, kStaticReducedCaps) != kSoundOk) {
    Log(u8"CSoundBuffer::CreateStatocSoundBufferのCreateSoundBuffer()で失敗");
    return kCreateBufferRefused;
  }
  LockedRegion region;
  if (LockRestoring(0, uint32_t(length), region) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::CreateStaticSoundBufferのLock()に失敗");
    m_lpDSB.reset();
    return kCreateLockFailed;
  }
  // A lock of the whole buffer from offset 0 does not wrap, so the first region is all there is to
  // copy.
  std::memcpy(region.first, pcm.data(), region.firstBytes);
  if (m_lpDSB->Unlock(region) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::CreateStaticSoundBufferのUnlock()に失敗");
    m_lpDSB.reset();
    return kCreateUnlockFailed;
  }
  m_kind = kSoundKindStatic;
  m_bytesPerSecond = m_lpDSB->Format().BytesPerSecond();
  return kSoundOk;
}

// Opens a decoder on the image, Ogg before MP3, and fills the ring once before anything plays.
// Later data comes from ReadStreamLocked. Failures after the decoder is open go through
// ReleaseLocked, which closes it again.
int CSoundBuffer::CreateStreamSoundBuffer(platform::AudioDevice* device, const uint8_t* image, uint32_t size) {
  if (m_manager) m_manager->Remove(this);
  std::lock_guard guard(m_lock);
  ReleaseLocked();

  platform::WAVEFORMATEX format;
  if (m_ogg.OpenStream(image, size) == 0) {
    format = *m_ogg.GetFormat();
  } else if (m_Mp3.OpenStream(image, size) == 0) {
    format = m_Mp3.GetDestinationFormat();
  } else {
    Log(u8"CSoundBuffer::CreateStreamSoundBuffer m_Mp3.Open error\n");
    return kCreateNotStreamable;
  }
  // One second of sound: 176400 bytes for 44100 Hz, 16 bit, stereo. With a refill every 500 ms
  // about half the ring is replaced each time, which leaves the other half as reserve against a
  // late timer.
  uint32_t ring = format.avgBytesPerSec;
  if (MakeDeviceBuffer(device, format, ring, kStreamCaps, kStreamReducedCaps) != kSoundOk) {
    Log(u8"CSoundBuffer::CreateStreamSoundBufferのCreateSoundBuffer()で失敗");
    ReleaseLocked();
    return kCreateBufferRefused;
  }
  LockedRegion region;
  if (LockRestoring(0, ring, region) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::CreateStreamSoundBufferのLock()に失敗");
    ReleaseLocked();
    return kCreateLockFailed;
  }
  FillLocked(region.first, region.firstBytes, 0);
  if (m_lpDSB->Unlock(region) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::CreateSteramSoundBufferのUnlock()に失敗");
    ReleaseLocked();
    return kCreateUnlockFailed;
  }
  m_ringSize = ring;
  // The ring is full, so the first refill begins at 0, once the play cursor has moved on from
  // there.
  m_writeCursor = 0;
  m_kind = kSoundKindStream;
  m_bytesPerSecond = format.avgBytesPerSec;
  return kSoundOk;
}

int CSoundBuffer::IsPlayingLocked() {
  if (!m_lpDSB) return 0;
  uint32_t status = 0;
  if (m_lpDSB->GetStatus(status) != AudioResult::kOk) return 0;
  return (status & platform::kAudioStatusPlaying) ? 1 : 0;
}

int CSoundBuffer::Play(int loop) {
  std::lock_guard guard(m_lock);
  return PlayLocked(loop);
}

// Resumes a paused sound where it stood and starts any other from the beginning. The loop flag is
// stored before the check for a playing sound, so calling Play on a running stream still changes
// what its next refill does at the end of the source.
int CSoundBuffer::PlayLocked(int loop) {
  if (!m_lpDSB) return kPlayNothingLoaded;
  m_loop = loop;
  uint32_t now = EngineNow();
  if (m_paused) {
    m_paused = 0;
    // Moves the start forward by the length of the pause: started at 1000, paused at 3000 and
    // resumed at 5000 gives 3000, so at 6000 GetPlayTime returns 3000.
    m_playStart += now - m_pauseTime;
  } else {
    if (IsPlayingLocked()) return kPlayAlreadyPlaying;
    (void)m_lpDSB->SetCurrentPosition(0);
    m_playStart = now;
  }
  m_pauseTime = 0;
  ApplyVolumeLocked();
  // A stream loops on the device whatever the caller asked, because the ring has to go round; its
  // own looping is done by the decoder. For a lost buffer the check's 1 has the same value as
  // kPlayNothingLoaded.
  if (m_lpDSB->Play(m_loop != 0 || m_kind == kSoundKindStream) == AudioResult::kBufferLost) return CheckLostLocked();
  // One refill chain per buffer: a resume after a pause keeps the chain that runs.
  if (m_kind == kSoundKindStream && m_timerId == 0) ArmLocked();
  return kPlayStarted;
}

// Returns 1 when nothing is playing. The refill chain of a stream is left running: its refills get
// kReadStreamPaused, write nothing and arm the next timer.
int CSoundBuffer::Pause() {
  std::lock_guard guard(m_lock);
  if (!IsPlayingLocked()) return 1;
  m_paused = 1;
  (void)m_lpDSB->Stop();
  m_pauseTime = EngineNow();
  return 0;
}

void CSoundBuffer::Stop() {
  std::lock_guard guard(m_lock);
  StopLocked();
}

void CSoundBuffer::StopLocked() {
  // A sound that is neither playing nor paused is left as it is, without decoding the first second
  // again.
  if (!m_lpDSB || !(IsPlayingLocked() || m_paused)) return;
  if (m_Mp3.IsOpen()) m_Mp3.Reset();
  if (m_ogg.IsOpen()) m_ogg.Reset();
  m_writeCursor = 0;
  m_silence = 0;
  KillTimerLocked();
  (void)m_lpDSB->Stop();
  (void)m_lpDSB->SetCurrentPosition(0);
  m_paused = 0;
  m_playStart = 0;
  m_pauseTime = 0;
  // The next Play starts with the first second already in the ring.
  if (m_ringSize) {
    LockedRegion region;
    if (LockRestoring(0, m_ringSize, region) == AudioResult::kOk) {
      FillLocked(region.first, region.firstBytes, 0);
      (void)m_lpDSB->Unlock(region);
    }
  }
}

// Unlists the buffer first, so that the manager's activation check no longer picks it up, then
// unloads it under the lock.
void CSoundBuffer::Release() {
  if (m_manager) m_manager->Remove(this);
  {
    std::lock_guard guard(m_lock);
    ReleaseLocked();
  }
  // Outside the lock: a refill that is running needs it to finish.
  if (m_manager && m_manager->Timer()) m_manager->Timer()->Cancel(0);
}

int CSoundBuffer::IsPlaying() {
  std::lock_guard guard(m_lock);
  return IsPlayingLocked();
}

int CSoundBuffer::IsPaused() {
  std::lock_guard guard(m_lock);
  return m_paused;
}

int CSoundBuffer::GetLoopFlag() {
  std::lock_guard guard(m_lock);
  return m_loop;
}

// Mute is sent as the lowest volume while m_volume keeps the real one, which is how SetMute(0)
// brings it back.
void CSoundBuffer::ApplyVolumeLocked() {
  if (m_lpDSB) (void)m_lpDSB->SetVolume(m_mute ? platform::kVolumeMin : m_volume);
}

int CSoundBuffer::SetVolume(int volume) {
  if (volume > platform::kVolumeMax || volume < platform::kVolumeMin) return 1;
  std::lock_guard guard(m_lock);
  m_volume = volume;
  if (!m_mute) ApplyVolumeLocked();
  return 0;
}

void CSoundBuffer::SetMute(int flag) {
  std::lock_guard guard(m_lock);
  m_mute = flag;
  ApplyVolumeLocked();
}

void CSoundBuffer::SetPan(int pan) {
  std::lock_guard guard(m_lock);
  // A buffer made with the reduced flags has no pan control and stays centred.
  if (m_lpDSB) (void)m_lpDSB->SetPan(pan);
}

void CSoundBuffer::SetLoopPosition(uint32_t milliseconds) {
  std::lock_guard guard(m_lock);
  m_loopPosition = milliseconds;
  // Only the Ogg decoder is told the loop position.
  m_ogg.SetLoopPosition(milliseconds);
}

int CSoundBuffer::Fill(uint8_t* destination, uint32_t length, int loop) {
  std::lock_guard guard(m_lock);
  return FillLocked(destination, length, loop);
}

// Returns the decoder's own result, where kSourceEnded matters to OnRefill. With no decoder open
// it returns 0 and leaves the destination untouched.
int CSoundBuffer::FillLocked(uint8_t* destination, uint32_t length, int loop) {
  if (m_Mp3.IsOpen()) return m_Mp3.CopyPcm(destination, length, loop);
  if (m_ogg.IsOpen()) return m_ogg.Decode(destination, length, loop);
  return 0;
}

int CSoundBuffer::ReadStream() {
  std::lock_guard guard(m_lock);
  return ReadStreamLocked();
}

// Overwrites the stretch of ring between the last refill's play position and the present one with
// new data from the decoder. Returns the decoder's result, 0 when there was nothing to replace, or
// a kReadStream code.
int CSoundBuffer::ReadStreamLocked() {
  if (!m_lpDSB) {
    Log(u8"CSoundBuffer::ReadStream m_lpDSB がNULL");
    return kReadStreamNoBuffer;
  }
  if (m_paused) return kReadStreamPaused;
  uint32_t play = 0, write = 0;
  if (m_lpDSB->GetCurrentPosition(play, write) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::ReadStream GetCurrentPositionが変");
    return kReadStreamNoPosition;
  }
  if (play == 0 && write == 0) return kReadStreamNotStarted;
  if (m_writeCursor >= m_ringSize) m_writeCursor = 0;
  // The part played since the last refill; none when the play cursor has not moved (a stalled device)
  // rather than the whole ring, which would overwrite what is about to play.
  if (m_writeCursor == play) return 0;
  uint32_t offset = m_writeCursor;
  // Behind the play cursor the span is a plain difference, otherwise it wraps. With a ring of
  // 176400, offset 150000 and play 20000 it is 46400: 26400 bytes up to the end of the ring and
  // 20000 from its start.
  uint32_t span = offset < play ? play - offset : play + m_ringSize - offset;
  m_writeCursor = play;
  LockedRegion region;
  AudioResult locked = LockRestoring(offset, span, region);
  if (locked != AudioResult::kOk) {
    DebugLog().Printf(sjis(u8"CSoundBuffer::ReadStreamのLock()に失敗 hr = %d offset %d size %d").c_str(), int(locked),
                      int(offset), int(span));
    return kReadStreamLockFailed;
  }
  int result = FillLocked(region.first, region.firstBytes, m_loop);
  // Present when the span wrapped. It must be filled after the first part, as the decoder delivers
  // its data in playing order.
  if (region.second) FillLocked(region.second, region.secondBytes, m_loop);
  if (m_lpDSB->Unlock(region) != AudioResult::kOk) {
    Log(u8"CSoundBuffer::ReadStreamのUnlock()に失敗");
    return kReadStreamUnlockFailed;
  }
  return result;
}

// Starts one timer, not a repeating one; OnRefill calls this again to keep the chain going. The
// callback carries the generation of its chain, so it can tell later whether that chain was ended.
// Without a manager or timer no refills happen.
void CSoundBuffer::ArmLocked() {
  platform::OneShotTimer* timer = m_manager ? m_manager->Timer() : nullptr;
  if (!timer) return;
  uint32_t generation = m_generation;
  m_timerId = timer->Start(kRefillMs, [this, generation] { OnRefill(generation); });
}

// Killing the timer does not stop a callback that has already fired and waits for m_lock.
// Advancing the generation does, since OnRefill compares it once it has the lock.
void CSoundBuffer::KillTimerLocked() {
  ++m_generation;
  if (m_timerId && m_manager && m_manager->Timer()) m_manager->Timer()->Kill(m_timerId);
  m_timerId = 0;
}

void CSoundBuffer::OnRefill(uint32_t generation) {
  std::lock_guard guard(m_lock);
  // A chain that was ended (stop, release, re-creation) while this refill waited for the lock.
  if (generation != m_generation || m_timerId == 0) return;
  // This timer has fired, so its id is spent; ArmLocked stores the next one.
  m_timerId = 0;
  if (ReadStreamLocked() == kSourceEnded) {
    // The end of the source is not yet the end of the sound, as the ring still holds data to play.
    // The first two refills that report the end raise m_silence to 1 and 2, and the third stops
    // the sound, about a second after the first.
    if (m_silence > 1) {
      uint32_t play = 0, write = 0;
      if (m_lpDSB) (void)m_lpDSB->GetCurrentPosition(play, write);
      DebugLog().Printf("CSoundBufferStream SILENCE!! but... a = %d b = %d", int(play), int(write));
      StopLocked();
      return;
    }
    ++m_silence;
  }
  ArmLocked();
}

int CSoundBuffer::CheckLost() {
  std::lock_guard guard(m_lock);
  return CheckLostLocked();
}

// Acts only on a buffer whose status says it is lost. The device buffer is dropped even when
// Restore succeeds, because restored memory no longer holds the sound.
int CSoundBuffer::CheckLostLocked() {
  if (!m_lpDSB) return 0;
  uint32_t status = 0;
  if (m_lpDSB->GetStatus(status) != AudioResult::kOk || !(status & platform::kAudioStatusBufferLost)) return 0;
  // At most 100 tries with 10 ms between them, so about one second.
  for (int attempt = 0; attempt < kMaxRestoreAttempts; ++attempt) {
    if (m_lpDSB->Restore() == AudioResult::kOk) break;
    EngineClock().Sleep(10);
  }
  // Silent until loaded again; the refill chain ends with it.
  KillTimerLocked();
  m_lpDSB.reset();
  m_paused = 0;
  return 1;
}

int CSoundBuffer::Kind() {
  std::lock_guard guard(m_lock);
  return m_kind;
}

int CSoundBuffer::GetVolume() {
  std::lock_guard guard(m_lock);
  return m_volume;
}

int CSoundBuffer::IsMuted() {
  std::lock_guard guard(m_lock);
  return m_mute;
}

uint32_t CSoundBuffer::GetPlayTime() {
  std::lock_guard guard(m_lock);
  // A paused device buffer does not count as playing, so this test has to come before the next
  // one, which would return 0.
  if (m_paused) return m_pauseTime - m_playStart;
  if (!IsPlayingLocked()) return 0;
  return EngineNow() - m_playStart;
}

uint32_t CSoundBuffer::BytesPerSecond() {
  std::lock_guard guard(m_lock);
  return m_bytesPerSecond;
}

uint32_t CSoundBuffer::Caps() {
  std::lock_guard guard(m_lock);
  return m_lpDSB ? m_lpDSB->Caps() : 0;
}
