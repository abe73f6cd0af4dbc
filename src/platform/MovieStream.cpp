// The movie stream on FFmpeg: our own AVIOContext over a MovieSource, the demuxer and decoders restricted to
// MPEG, pictures shown by their time stamps against the caller's clock, and the sound kept in a ring of the
// audio device a little ahead of its play cursor.
#include "platform/MovieStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/YuvConvert.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
}

namespace platform {

namespace {

constexpr int kIoBufferBytes = 1 << 15;
constexpr int64_t kMicro = 1'000'000;
constexpr int64_t kMaxDurationUs = int64_t(24) * 3600 * kMicro;
// Sound decoded but not yet written is held to this much; more is dropped.
constexpr size_t kMaxPcmFrames = 30 * 44100;
// Video packets read while decoding sound ahead are held to this many bytes.
constexpr size_t kMaxQueuedVideoBytes = 32u << 20;
// A gap between two updates longer than this makes the ring's cursor ambiguous: the sound restarts.
constexpr uint32_t kMaxFeedGapMs = 800;
constexpr int64_t kMaxPictureStepUs = 5 * kMicro;
constexpr uint32_t kAudioCaps = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;

std::mutex g_logLock;
std::function<void(const std::string&)> g_logSink;

void LogCallback(void* avcl, int level, const char* format, va_list args) {
  if (level > AV_LOG_WARNING) return;
  std::lock_guard guard(g_logLock);
  if (!g_logSink) return;
  char line[1024];
  int prefix = 1;
  av_log_format_line2(avcl, level, format, args, line, sizeof line, &prefix);
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!text.empty()) g_logSink("ffmpeg: " + text);
}

void InstallLogCallback() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_callback(LogCallback); });
}

// Nothing is ever opened from inside a movie (playlists, references to other files).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

bool IsMpegVideo(AVCodecID id) {
  return id == AV_CODEC_ID_MPEG1VIDEO || id == AV_CODEC_ID_MPEG2VIDEO;
}

// The fixed-point decoders: their output is the same on every machine.
const char* AudioDecoderName(AVCodecID id) {
  switch (id) {
    case AV_CODEC_ID_MP1:
      return "mp1";
    case AV_CODEC_ID_MP2:
      return "mp2";
    case AV_CODEC_ID_MP3:
      return "mp3";
    default:
      return nullptr;
  }
}

// Silences `bytes` bytes of the ring from `offset` (wrapping at its end).
void Silence(AudioBuffer& ring, uint32_t offset, uint32_t bytes) {
  LockedRegion region;
  if (bytes == 0 || ring.Lock(offset, bytes, region) != AudioResult::kOk) return;
  std::memset(region.first, 0, region.firstBytes);
  if (region.second) std::memset(region.second, 0, region.secondBytes);
  static_cast<void>(ring.Unlock(region));
}

bool PlanarYuv8(int format, int& shiftX, int& shiftY) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(format));
  if (!d || d->nb_components != 3 || !(d->flags & AV_PIX_FMT_FLAG_PLANAR) ||
      (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE)) || d->comp[0].depth != 8 ||
      d->log2_chroma_w > 2 || d->log2_chroma_h > 2)
    return false;
  shiftX = d->log2_chroma_w;
  shiftY = d->log2_chroma_h;
  return true;
}

}  // namespace

const char* MovieOpenResultText(MovieOpenResult result) {
  switch (result) {
    case MovieOpenResult::kOk:
      return "opened";
    case MovieOpenResult::kNoSource:
      return "nothing to read";
    case MovieOpenResult::kNotMpeg:
      return "not an MPEG movie";
    case MovieOpenResult::kNoVideo:
      return "no MPEG-1 or MPEG-2 video in it";
    case MovieOpenResult::kTooLarge:
      return "the picture size is out of range";
    case MovieOpenResult::kDecoderFailed:
      return "the video decoder does not start";
  }
  return "?";
}

void MovieStream::SetLogSink(std::function<void(const std::string&)> sink) {
  InstallLogCallback();
  std::lock_guard guard(g_logLock);
  g_logSink = std::move(sink);
}

// Everything a stream holds; a closed stream is a fresh one of these (with the volume kept).
struct StreamFields {
  // ---- reading
  std::unique_ptr<MovieSource> source;
  uint64_t position = 0;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  MovieLimits limits;

  // ---- video
  AVCodecContext* video = nullptr;
  int videoIndex = -1;
  AVRational videoBase{1, 90000};
  int width = 0;
  int height = 0;
  int64_t startUs = 0;
  int64_t durationUs = 0;  // 0: unknown
  int64_t frameUs = 33333;
  AVPacket* packet = nullptr;
  AVFrame* current = nullptr;
  AVFrame* pending = nullptr;
  bool hasCurrent = false;
  bool hasPending = false;
  int64_t currentUs = 0;
  int64_t pendingUs = 0;
  int64_t nextGuessUs = 0;
  int64_t lastDecodedUs = 0;
  bool decodedAny = false;
  int64_t lastPictureEndUs = 0;
  std::deque<AVPacket*> videoQueue;
  size_t videoQueueBytes = 0;
  bool demuxEnded = false;
  bool videoFlushed = false;
  bool videoEnded = false;
  uint64_t pictures = 0;
  bool sizeChangeLogged = false;

  // ---- the clock
  bool running = false;
  uint32_t baseMs = 0;
  uint32_t runStart = 0;
  bool looping = false;
  bool finished = false;
  bool ended = false;

  // ---- sound
  AudioDevice* device = nullptr;
  AVCodecContext* audio = nullptr;
  int audioIndex = -1;
  AVRational audioBase{1, 90000};
  AVFrame* samples = nullptr;
  SwrContext* swr = nullptr;
  AVChannelLayout swrLayout{};
  int swrFormat = -1;
  int swrRate = 0;
  std::unique_ptr<AudioBuffer> ring;
  std::vector<int16_t> pcm;  // interleaved stereo frames not yet written to the ring
  size_t pcmHead = 0;        // samples
  int64_t alignUs = 0;       // the movie time of sound frame index 0
  int64_t nextIndex = 0;     // the index the next decoded sound frame gets
  int64_t keepFrom = 0;      // decoded frames of lower index are left out
  bool aligned = false;
  bool audioPlaying = false;
  uint64_t written = 0;
  uint64_t played = 0;
  uint32_t lastCursor = 0;
  uint32_t lastFeed = 0;
  int32_t volume = 0;
  bool muted = false;
  std::vector<int16_t> convertBuffer;
};

struct MovieStream::Impl : StreamFields {
  ~Impl() { Close(); }

  // ---- AVIO callbacks
  static int Read(void* opaque, uint8_t* out, int bytes) {
    auto* self = static_cast<Impl*>(opaque);
    int64_t got = self->source->ReadAt(self->position, out, size_t(std::max(bytes, 0)));
    if (got < 0) return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    self->position += uint64_t(got);
    return int(got);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<Impl*>(opaque);
    const int64_t size = int64_t(self->source->Size());
    if (whence & AVSEEK_SIZE) return size;
    whence &= ~AVSEEK_FORCE;
    int64_t base = whence == SEEK_CUR ? int64_t(self->position) : whence == SEEK_END ? size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (offset < -base || base + offset > size) return AVERROR(EINVAL);
    self->position = uint64_t(base + offset);
    return int64_t(self->position);
  }

  int64_t ToUs(int64_t ts, AVRational base) const {
    return av_rescale_q(ts, base, AVRational{1, int(kMicro)}) - startUs;
  }

  void Close() {
    StopRing();
    ring.reset();
    for (AVPacket* p : videoQueue) av_packet_free(&p);
    videoQueue.clear();
    videoQueueBytes = 0;
    av_packet_free(&packet);
    av_frame_free(&current);
    av_frame_free(&pending);
    av_frame_free(&samples);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    if (format) avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
    const int32_t keptVolume = volume;
    const bool keptMute = muted;
    static_cast<StreamFields&>(*this) = StreamFields{};
    volume = keptVolume;
    muted = keptMute;
  }

  MovieOpenResult Open(std::unique_ptr<MovieSource> from, AudioDevice* audioDevice, const MovieLimits& bounds) {
    Close();
    if (!from) return MovieOpenResult::kNoSource;
    InstallLogCallback();
    source = std::move(from);
    limits = bounds;
    device = audioDevice;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    io = avio_alloc_context(buffer, kIoBufferBytes, 0, this, Read, nullptr, Seek);
    format = avformat_alloc_context();
    if (!io || !format) {
      if (!io) av_free(buffer);
      Close();
      return MovieOpenResult::kNotMpeg;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->format_whitelist = av_strdup("mpeg,mpegvideo");
    format->codec_whitelist = av_strdup("mpeg1video,mpeg2video,mp1,mp2,mp3");
    format->protocol_whitelist = av_strdup("");
    format->io_open = RefuseOpen;
    format->max_streams = std::max(1, limits.maxStreams);
    format->probesize = std::max<int64_t>(limits.probeBytes, 2048);
    format->format_probesize = int(std::min<int64_t>(format->probesize, 1 << 30));
    format->max_analyze_duration = std::max<int64_t>(limits.analyzeMicroseconds, 1);
    if (avformat_open_input(&format, nullptr, nullptr, nullptr) < 0) {
      format = nullptr;  // freed by the failed open
      Close();
      return MovieOpenResult::kNotMpeg;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
      Close();
      return MovieOpenResult::kNotMpeg;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      AVStream* st = format->streams[i];
      const AVCodecParameters* par = st->codecpar;
      if (videoIndex < 0 && par->codec_type == AVMEDIA_TYPE_VIDEO && IsMpegVideo(par->codec_id))
        videoIndex = int(i);
      else if (audioIndex < 0 && par->codec_type == AVMEDIA_TYPE_AUDIO && AudioDecoderName(par->codec_id))
        audioIndex = int(i);
      else
        st->discard = AVDISCARD_ALL;
    }
    if (videoIndex < 0) {
      Close();
      return MovieOpenResult::kNoVideo;
    }
    AVStream* vs = format->streams[videoIndex];
    width = vs->codecpar->width;
    height = vs->codecpar->height;
    if (width <= 0 || height <= 0 || width > limits.maxWidth || height > limits.maxHeight) {
      Close();
      return MovieOpenResult::kTooLarge;
    }
    videoBase = vs->time_base;
    const AVCodec* decoder =
        avcodec_find_decoder_by_name(vs->codecpar->codec_id == AV_CODEC_ID_MPEG1VIDEO ? "mpeg1video" : "mpeg2video");
    video = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    if (!video || avcodec_parameters_to_context(video, vs->codecpar) < 0) {
      Close();
      return MovieOpenResult::kDecoderFailed;
    }
    video->thread_count = 1;
    video->flags |= AV_CODEC_FLAG_BITEXACT;
    // The simple IDCT, SIMD where there is one: the same pictures as its plain C form (a test checks).
    video->idct_algo = FF_IDCT_SIMPLEAUTO;
    video->max_pixels = int64_t(limits.maxWidth) * limits.maxHeight;
    video->pkt_timebase = vs->time_base;
    video->codec_whitelist = av_strdup("mpeg1video,mpeg2video");
    if (avcodec_open2(video, decoder, nullptr) < 0) {
      Close();
      return MovieOpenResult::kDecoderFailed;
    }
    startUs = format->start_time != AV_NOPTS_VALUE ? format->start_time : 0;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0 && format->duration < kMaxDurationUs)
      durationUs = format->duration;
    AVRational rate = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
      frameUs = std::clamp<int64_t>(av_rescale(kMicro, rate.den, rate.num), 1000, kMicro);
    packet = av_packet_alloc();
    current = av_frame_alloc();
    pending = av_frame_alloc();
    if (audioIndex >= 0) OpenAudio();
    return MovieOpenResult::kOk;
  }

  // A movie whose sound does not start plays silent.
  void OpenAudio() {
    AVStream* as = format->streams[audioIndex];
    const AVCodec* decoder = avcodec_find_decoder_by_name(AudioDecoderName(as->codecpar->codec_id));
    audio = decoder ? avcodec_alloc_context3(decoder) : nullptr;
    bool ok = audio && avcodec_parameters_to_context(audio, as->codecpar) >= 0;
    if (ok) {
      audio->thread_count = 1;
      audio->flags |= AV_CODEC_FLAG_BITEXACT;
      audio->pkt_timebase = as->time_base;
      audio->codec_whitelist = av_strdup("mp1,mp2,mp3");
      ok = avcodec_open2(audio, decoder, nullptr) >= 0;
    }
    if (ok && device) {
      AudioFormat ringFormat{2, kDeviceRate, 16};
      ok = device->CreateBuffer(ringFormat, kAudioRingFrames * 4, kAudioCaps, ring) == AudioResult::kOk;
    }
    if (!ok || !device) {
      avcodec_free_context(&audio);
      ring.reset();
      format->streams[audioIndex]->discard = AVDISCARD_ALL;
      audioIndex = -1;
      return;
    }
    audioBase = as->time_base;
    samples = av_frame_alloc();
    ApplyVolume();
  }

  // ---- the clock

  uint32_t Time(uint32_t now) const { return running ? baseMs + (now - runStart) : baseMs; }

  // The end is the end of the last picture: the container's duration (often the sound's) is only a hint.
  bool AtEnd(int64_t tUs) const { return videoEnded && !hasPending && tUs >= lastPictureEndUs; }

  void Run(uint32_t now) {
    if (!format || running || finished) return;
    running = true;
    runStart = now;
    lastFeed = now;
    StartRing();
    FeedSound(now, int64_t(Time(now)) * 1000);
  }

  void Pause(uint32_t now) {
    if (!format || !running) return;
    baseMs = Time(now);
    running = false;
    KeepUnplayedSound();
    StopRing();
  }

  // ---- reading and decoding

  void ClearVideoQueue() {
    for (AVPacket* p : videoQueue) av_packet_free(&p);
    videoQueue.clear();
    videoQueueBytes = 0;
  }

  void ReadPacket() {
    int rc = av_read_frame(format, packet);
    if (rc < 0) {
      demuxEnded = true;
      if (audio) DecodeAudio(nullptr);
      return;
    }
    if (packet->stream_index == videoIndex) {
      AVPacket* queued = av_packet_alloc();
      if (queued) {
        av_packet_move_ref(queued, packet);
        videoQueueBytes += size_t(std::max(queued->size, 0));
        videoQueue.push_back(queued);
      }
    } else if (packet->stream_index == audioIndex && audio) {
      DecodeAudio(packet);
    }
    av_packet_unref(packet);
  }

  int64_t PictureUs(const AVFrame* frame) {
    int64_t ts = frame->best_effort_timestamp;
    int64_t us = ts != AV_NOPTS_VALUE ? ToUs(ts, videoBase) : nextGuessUs;
    // Damaged time stamps must not hold a movie for hours: a picture comes at most a few seconds after the
    // one before and never before it (pictures leave the decoder in display order).
    if (!decodedAny)
      us = std::clamp<int64_t>(us, 0, kMaxPictureStepUs);
    else if (us < lastDecodedUs || us > lastDecodedUs + kMaxPictureStepUs)
      us = lastDecodedUs + frameUs;
    decodedAny = true;
    lastDecodedUs = us;
    nextGuessUs = us + frameUs;
    return us;
  }

  // The next picture into `pending`; false when no more come (or the budget is spent).
  bool DecodePicture(int& budget) {
    while (budget > 0) {
      int rc = avcodec_receive_frame(video, pending);
      if (rc == 0) {
        int64_t us = PictureUs(pending);
        int sx, sy;
        bool usable = PlanarYuv8(pending->format, sx, sy) && pending->width == width && pending->height == height;
        if (!usable && !sizeChangeLogged) {
          sizeChangeLogged = true;
          av_log(nullptr, AV_LOG_WARNING, "movie: a picture of another size or layout is skipped\n");
        }
        if (!usable) {
          av_frame_unref(pending);
          continue;
        }
        pendingUs = us;
        hasPending = true;
        return true;
      }
      if (rc != AVERROR(EAGAIN)) {
        videoEnded = true;
        return false;
      }
      if (!videoQueue.empty()) {
        AVPacket* p = videoQueue.front();
        videoQueue.pop_front();
        videoQueueBytes -= std::min(videoQueueBytes, size_t(std::max(p->size, 0)));
        avcodec_send_packet(video, p);  // a damaged packet is left out
        av_packet_free(&p);
        continue;
      }
      if (demuxEnded) {
        if (videoFlushed) {
          videoEnded = true;
          return false;
        }
        videoFlushed = true;
        avcodec_send_packet(video, nullptr);
        continue;
      }
      ReadPacket();
      --budget;
    }
    return false;
  }

  // Shows the last picture due at tUs (the first one at once when none is shown); true when it changed.
  bool AdvanceVideo(int64_t tUs, int budget) {
    bool changed = false;
    for (;;) {
      if (!hasPending && (videoEnded || !DecodePicture(budget))) break;
      if (hasCurrent && pendingUs > tUs) break;
      std::swap(current, pending);
      av_frame_unref(pending);
      currentUs = pendingUs;
      hasPending = false;
      hasCurrent = true;
      lastPictureEndUs = std::max(lastPictureEndUs, currentUs + frameUs);
      ++pictures;
      changed = true;
    }
    return changed;
  }

  // Back to the first byte: every decoder starts afresh and the next picture shows at once.
  bool Rewind() {
    if (av_seek_frame(format, -1, 0, AVSEEK_FLAG_BYTE) < 0) return false;
    ResetDecoding();
    return true;
  }

  void ResetDecoding() {
    ClearVideoQueue();
    avcodec_flush_buffers(video);
    if (audio) avcodec_flush_buffers(audio);
    av_frame_unref(pending);
    hasPending = false;
    hasCurrent = false;
    demuxEnded = videoFlushed = videoEnded = false;
    nextGuessUs = 0;
    lastDecodedUs = 0;
    decodedAny = false;
    lastPictureEndUs = 0;
  }

  // Seeking decodes from the first byte up to the target: the time stamps of MPEG streams are often missing
  // (and a seek by time lands between key pictures), so this is the one way to get exactly the pictures
  // that playing shows.
  bool SeekTo(uint32_t ms, uint32_t now) {
    if (!format) return false;
    finished = ended = false;
    if (!Rewind()) {
      Finish();
      return false;
    }
    const int64_t targetUs = int64_t(ms) * 1000;
    AdvanceVideo(targetUs, INT32_MAX);
    baseMs = ms;
    runStart = now;
    RestartSound(targetUs);
    return true;
  }

  void Finish() {
    finished = true;
    ended = true;
    StopRing();
  }

  bool Update(uint32_t now) {
    if (!format || finished) return false;
    int64_t tUs = int64_t(Time(now)) * 1000;
    bool changed = false;
    if (looping && AtEnd(tUs) && (hasCurrent || videoEnded)) {
      if (!Rewind()) {
        Finish();
        return false;
      }
      baseMs = 0;
      runStart = now;
      tUs = 0;
      RestartSound(0);
    }
    changed = AdvanceVideo(tUs, limits.packetsPerUpdate);
    FeedSound(now, tUs);
    if (!looping && AtEnd(tUs)) ended = true;
    return changed;
  }

  // ---- sound

  void ApplyVolume() {
    if (ring) static_cast<void>(ring->SetVolume(muted ? kVolumeMin : std::clamp(volume, kVolumeMin, kVolumeMax)));
  }

  size_t PcmFrames() const { return (pcm.size() - pcmHead) / 2; }

  int64_t FrontIndex() const { return nextIndex - int64_t(PcmFrames()); }

  // Leaves out the sound before `index`: what is held now, and what is decoded later.
  void SkipTo(int64_t index) {
    keepFrom = std::max(keepFrom, index);
    int64_t held = index - FrontIndex();
    if (held > 0) DropPcm(size_t(std::min<int64_t>(held, int64_t(PcmFrames()))));
  }

  void DropPcm(size_t frames) {
    frames = std::min(frames, PcmFrames());
    pcmHead += frames * 2;
    if (pcmHead == pcm.size()) {
      pcm.clear();
      pcmHead = 0;
    } else if (pcmHead > (1u << 16) && pcmHead * 2 > pcm.size()) {
      pcm.erase(pcm.begin(), pcm.begin() + std::ptrdiff_t(pcmHead));
      pcmHead = 0;
    }
  }

  int64_t IndexAt(int64_t tUs) const { return av_rescale(tUs - alignUs, kDeviceRate, kMicro); }

  bool ConfigureResampler(const AVFrame* frame) {
    if (swr && frame->format == swrFormat && frame->sample_rate == swrRate &&
        av_channel_layout_compare(&frame->ch_layout, &swrLayout) == 0)
      return true;
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    if (frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0 || frame->ch_layout.nb_channels > 8) return false;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, int(kDeviceRate),
                            const_cast<AVChannelLayout*>(&frame->ch_layout), AVSampleFormat(frame->format),
                            frame->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
      swr_free(&swr);
      return false;
    }
    av_channel_layout_copy(&swrLayout, &frame->ch_layout);
    swrFormat = frame->format;
    swrRate = frame->sample_rate;
    return true;
  }

  void AppendPcm(const int16_t* data, int64_t frames) {
    // Frames below keepFrom only come while nothing is held, so what is held stays one run ending at nextIndex.
    int64_t skip = std::clamp<int64_t>(keepFrom - nextIndex, 0, frames);
    if (PcmFrames() + size_t(frames - skip) > kMaxPcmFrames) {
      // Far too much held (a file whose sound runs far ahead of its pictures): it is given up.
      pcm.clear();
      pcmHead = 0;
      skip = frames;
      keepFrom = std::max(keepFrom, nextIndex + frames);
    }
    if (skip < frames) pcm.insert(pcm.end(), data + skip * 2, data + frames * 2);
    nextIndex += frames;
  }

  void AppendFrame(const AVFrame* frame) {
    if (frame->nb_samples <= 0 || !ConfigureResampler(frame)) return;
    int capacity = swr_get_out_samples(swr, frame->nb_samples);
    if (capacity <= 0) return;
    convertBuffer.resize(size_t(capacity) * 2);
    auto* out = reinterpret_cast<uint8_t*>(convertBuffer.data());
    int got = swr_convert(swr, &out, capacity, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got <= 0) return;
    if (!aligned) {
      // The first sound after a start or a seek is placed by its time stamp against the picture's time.
      aligned = true;
      int64_t ts = frame->best_effort_timestamp;
      int64_t us = ts != AV_NOPTS_VALUE ? ToUs(ts, audioBase) : alignUs;
      int64_t offset = IndexAt(us);
      if (offset < 0) {
        nextIndex = offset;
      } else if (offset > 0) {
        std::vector<int16_t> silence(size_t(std::min<int64_t>(offset, 5 * kDeviceRate)) * 2, 0);
        AppendPcm(silence.data(), int64_t(silence.size() / 2));
      }
    }
    AppendPcm(convertBuffer.data(), got);
  }

  void DecodeAudio(const AVPacket* p) {
    if (avcodec_send_packet(audio, p) < 0 && p) return;
    while (avcodec_receive_frame(audio, samples) == 0) {
      AppendFrame(samples);
      av_frame_unref(samples);
    }
  }

  int64_t PcmEndUs() const { return alignUs + av_rescale(std::max(nextIndex, keepFrom), kMicro, kDeviceRate); }

  // Everything decoded so far is dropped; the sound goes on from tUs.
  void RestartSound(int64_t tUs) {
    if (!audio) return;
    StopRing();
    pcm.clear();
    pcmHead = 0;
    nextIndex = keepFrom = 0;
    alignUs = tUs;
    aligned = false;
    swr_free(&swr);
    av_channel_layout_uninit(&swrLayout);
    if (running) StartRing();
  }

  void StartRing() {
    if (!ring || audioPlaying) return;
    Silence(*ring, 0, ring->Size());
    ring->SetCurrentPosition(0);
    written = played = 0;
    lastCursor = 0;
    audioPlaying = ring->Play(true) == AudioResult::kOk;
  }

  void StopRing() {
    if (!ring || !audioPlaying) return;
    ring->Stop();
    audioPlaying = false;
  }

  // Reads the ring's cursor and counts what the mixer has played since the last look; the part just played
  // is silenced, so a ring that runs dry plays nothing rather than old sound.
  uint32_t TrackCursor() {
    uint32_t play = 0, write = 0;
    static_cast<void>(ring->GetCurrentPosition(play, write));
    const uint32_t frames = kAudioRingFrames;
    uint32_t at = (play / 4) % frames;
    uint32_t delta = (at + frames - lastCursor) % frames;
    Silence(*ring, lastCursor * 4, delta * 4);
    played += delta;
    lastCursor = at;
    return ((write / 4) % frames + frames - at) % frames;
  }

  void KeepUnplayedSound() {
    if (!ring || !audioPlaying) return;
    TrackCursor();
    if (written <= played) return;
    uint32_t frames = uint32_t(std::min<uint64_t>(written - played, kAudioRingFrames));
    LockedRegion region;
    if (ring->Lock(uint32_t(played % kAudioRingFrames) * 4, frames * 4, region) != AudioResult::kOk) return;
    std::vector<int16_t> back(size_t(frames) * 2);
    std::memcpy(back.data(), region.first, region.firstBytes);
    if (region.second)
      std::memcpy(reinterpret_cast<uint8_t*>(back.data()) + region.firstBytes, region.second, region.secondBytes);
    static_cast<void>(ring->Unlock(region));
    pcm.erase(pcm.begin(), pcm.begin() + std::ptrdiff_t(pcmHead));
    pcmHead = 0;
    pcm.insert(pcm.begin(), back.begin(), back.end());
    written = played;
  }

  void FeedSound(uint32_t now, int64_t tUs) {
    if (!audio) return;
    // Decode ahead of the picture.
    int budget = limits.packetsPerUpdate;
    while (!demuxEnded && budget-- > 0 && PcmEndUs() < tUs + int64_t(kAudioLeadMs) * 1000 &&
           videoQueueBytes < kMaxQueuedVideoBytes && PcmFrames() < kMaxPcmFrames)
      ReadPacket();
    if (!audioPlaying) return;
    if (now - lastFeed > kMaxFeedGapMs) {
      // Too long since the last look to know where the ring stands: start it again at the picture's time.
      StopRing();
      SkipTo(IndexAt(tUs));
      StartRing();
    }
    lastFeed = now;
    uint32_t ahead = TrackCursor();
    if (written < played + ahead) {
      // The ring ran dry: the sound that was due is late and is left out, so it stays with the picture.
      uint64_t late = played + ahead - written;
      SkipTo(FrontIndex() + int64_t(late));
      written += late;
    }
    uint64_t room = played + kAudioRingFrames - written;
    uint32_t frames = uint32_t(std::min<uint64_t>(room, PcmFrames()));
    if (frames == 0) return;
    LockedRegion region;
    if (ring->Lock(uint32_t(written % kAudioRingFrames) * 4, frames * 4, region) != AudioResult::kOk) return;
    const auto* from = reinterpret_cast<const uint8_t*>(pcm.data() + pcmHead);
    std::memcpy(region.first, from, region.firstBytes);
    if (region.second) std::memcpy(region.second, from + region.firstBytes, region.secondBytes);
    static_cast<void>(ring->Unlock(region));
    DropPcm(frames);
    written += frames;
  }
};

MovieStream::MovieStream() : m(std::make_unique<Impl>()) {}
MovieStream::~MovieStream() = default;

MovieOpenResult MovieStream::Open(std::unique_ptr<MovieSource> source, AudioDevice* audio, const MovieLimits& limits) {
  return m->Open(std::move(source), audio, limits);
}
void MovieStream::Close() {
  m->Close();
}
bool MovieStream::IsOpen() const {
  return m->format != nullptr;
}
int MovieStream::Width() const {
  return m->width;
}
int MovieStream::Height() const {
  return m->height;
}
uint32_t MovieStream::DurationMs() const {
  int64_t us = m->videoEnded ? m->lastPictureEndUs : std::max(m->durationUs, m->lastPictureEndUs);
  return uint32_t(std::clamp<int64_t>((us + 999) / 1000, 0, UINT32_MAX));
}
bool MovieStream::HasAudio() const {
  return m->audio != nullptr;
}
void MovieStream::Run(uint32_t now) {
  m->Run(now);
}
void MovieStream::Pause(uint32_t now) {
  m->Pause(now);
}
bool MovieStream::IsRunning() const {
  return m->running;
}
uint32_t MovieStream::Time(uint32_t now) const {
  return m->Time(now);
}
bool MovieStream::Seek(uint32_t ms, uint32_t now) {
  return m->SeekTo(ms, now);
}
void MovieStream::SetLooping(bool looping) {
  m->looping = looping;
  if (looping && !m->finished) m->ended = false;
}
bool MovieStream::IsLooping() const {
  return m->looping;
}
void MovieStream::Finish() {
  m->Finish();
}
bool MovieStream::Update(uint32_t now) {
  return m->Update(now);
}
bool MovieStream::IsEnded() const {
  return m->finished || m->ended;
}
bool MovieStream::HasPicture() const {
  return m->hasCurrent;
}
uint64_t MovieStream::PictureCount() const {
  return m->pictures;
}

bool MovieStream::ConvertPicture(uint8_t* pixels, int pitch, int formatCode, bool simd) const {
  if (!m->hasCurrent) return false;
  const AVFrame* f = m->current;
  YuvPlanes planes;
  if (!PlanarYuv8(f->format, planes.chromaShiftX, planes.chromaShiftY)) return false;
  if (f->linesize[0] <= 0 || f->linesize[1] <= 0 || f->linesize[2] <= 0) return false;
  planes.y = f->data[0];
  planes.u = f->data[1];
  planes.v = f->data[2];
  planes.yPitch = f->linesize[0];
  planes.uPitch = f->linesize[1];
  planes.vPitch = f->linesize[2];
  planes.width = std::min(f->width, m->width);
  planes.height = std::min(f->height, m->height);
  return ConvertYuvPicture(planes, pixels, pitch, formatCode, simd);
}

void MovieStream::SetVolume(int32_t hundredthsDb) {
  m->volume = hundredthsDb;
  m->ApplyVolume();
}
void MovieStream::SetMuted(bool muted) {
  m->muted = muted;
  m->ApplyVolume();
}
AudioBuffer* MovieStream::Audio() {
  return m->ring.get();
}

}  // namespace platform
