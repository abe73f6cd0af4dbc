// CSoundBuffer: one playable sound made from a file image in memory, either static (decoded whole into one
// device buffer) or streaming (a one-second ring refilled from its decoder every 500 ms).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/AudioDevice.h"
#include "sound/Mp3.h"
#include "sound/OggVorbis.h"

class CSoundManager;

// Creation results (0 is success).
constexpr int kSoundOk = 0;
constexpr int kCreateNotStreamable = 1;
constexpr int kCreateNoMemoryFile = 2;
constexpr int kCreateNoFmtChunk = 4;
constexpr int kCreateNoDataChunk = 5;
constexpr int kCreateUnsupportedWave = 6;
constexpr int kCreateBufferRefused = 7;
constexpr int kCreateLockFailed = 8;
constexpr int kCreateConversionFailed = 9;
constexpr int kCreateUnlockFailed = 10;
// Play results.
constexpr int kPlayStarted = 0;
constexpr int kPlayNothingLoaded = 1;
constexpr int kPlayAlreadyPlaying = 2;
// ReadStream results besides the decoder's.
constexpr int kReadStreamLockFailed = 8;
constexpr int kReadStreamUnlockFailed = 10;
constexpr int kReadStreamPaused = 13;
constexpr int kReadStreamNoPosition = 14;
constexpr int kReadStreamNoBuffer = 15;
constexpr int kReadStreamNotStarted = 16;
constexpr int kSourceEnded = 99;

// Buffer kinds.
constexpr int kSoundKindNone = 0;
constexpr int kSoundKindStatic = 1;
constexpr int kSoundKindStream = 2;

class CSoundBuffer {
 public:
  static constexpr uint32_t kStaticCaps = platform::DSBCAPS_GLOBALFOCUS | platform::DSBCAPS_CTRLVOLUME |
                                          platform::DSBCAPS_CTRLPAN | platform::DSBCAPS_CTRLFREQUENCY;
  static constexpr uint32_t kStaticReducedCaps = platform::DSBCAPS_GLOBALFOCUS | platform::DSBCAPS_CTRLVOLUME;
  static constexpr uint32_t kStreamCaps = platform::DSBCAPS_GETCURRENTPOSITION2 | platform::DSBCAPS_GLOBALFOCUS |
                                          platform::DSBCAPS_CTRLPOSITIONNOTIFY | platform::DSBCAPS_CTRLVOLUME |
                                          platform::DSBCAPS_CTRLPAN | platform::DSBCAPS_CTRLFREQUENCY;
  static constexpr uint32_t kStreamReducedCaps =
      kStreamCaps & ~(platform::DSBCAPS_CTRLPAN | platform::DSBCAPS_CTRLFREQUENCY);
  static constexpr uint32_t kRefillMs = 500;
  // Restore attempts (10 ms apart) of the lost-buffer check before it gives up.
  static constexpr int kMaxRestoreAttempts = 100;

  CSoundBuffer() = default;
  // Releases, waiting for a refill that is running.
  ~CSoundBuffer();
  CSoundBuffer(const CSoundBuffer&) = delete;
  CSoundBuffer& operator=(const CSoundBuffer&) = delete;

  [[nodiscard]] int CreateStaticSoundBuffer(platform::AudioDevice* device, const uint8_t* image, uint32_t size);
  [[nodiscard]] int CreateStreamSoundBuffer(platform::AudioDevice* device, const uint8_t* image, uint32_t size);
  int Play(int loop);
  int Pause();
  void Stop();
  // Leaves the streaming list, stops, frees the device buffer and closes the decoders; when it returns no
  // refill of this buffer runs or will run.
  void Release();
  int IsPlaying();
  int IsPaused();
  int GetLoopFlag();
  // 1 (refused) above 0 or below -10000.
  int SetVolume(int volume);
  void SetMute(int flag);
  void SetPan(int pan);
  void SetLoopPosition(uint32_t milliseconds);
  // The decoder dispatch: the MP3/WAVE stream decoder, else the Ogg one; 99 at the end of the source.
  int Fill(uint8_t* destination, uint32_t length, int loop);
  int ReadStream();
  // The lost-buffer check: when the device buffer is lost, restores it (bounded) and releases it, so the
  // sound is silent until loaded again. 1 when it was lost, 0 when not.
  int CheckLost();

  int Kind();
  int GetVolume();
  int IsMuted();
  // Milliseconds played since Play, pauses not counted.
  uint32_t GetPlayTime();
  uint32_t BytesPerSecond();
  // The device buffer's flags (0 when nothing is loaded).
  uint32_t Caps();

 private:
  friend class CSoundManager;
  void ReleaseLocked();
  void StopLocked();
  int PlayLocked(int loop);
  int IsPlayingLocked();
  int ReadStreamLocked();
  int CheckLostLocked();
  int FillLocked(uint8_t* destination, uint32_t length, int loop);
  void ApplyVolumeLocked();
  void ArmLocked();
  void KillTimerLocked();
  void OnRefill(uint32_t generation);
  platform::AudioResult LockRestoring(uint32_t offset, uint32_t bytes, platform::LockedRegion& region);
  int MakeDeviceBuffer(platform::AudioDevice* device, const platform::WAVEFORMATEX& format, uint32_t bytes,
                       uint32_t caps, uint32_t reducedCaps);

  CSoundManager* m_manager = nullptr;
  uint32_t m_timerId = 0;
  // Advanced whenever the refill chain is ended, so a refill of an old chain does nothing.
  uint32_t m_generation = 0;
  uint32_t m_writeCursor = 0;
  uint32_t m_bytesPerSecond = 0;
  uint32_t m_playStart = 0;
  int m_paused = 0;
  uint32_t m_ringSize = 0;
  std::recursive_mutex m_lock;
  std::unique_ptr<platform::AudioBuffer> m_lpDSB;
  int m_mute = 0;
  int m_volume = 0;
  int m_silence = 0;
  int m_kind = kSoundKindNone;
  CMp3 m_Mp3;
  COggVorbis m_ogg;
  int m_loop = 0;
  uint32_t m_loopPosition = 0;
  uint32_t m_pauseTime = 0;
};
