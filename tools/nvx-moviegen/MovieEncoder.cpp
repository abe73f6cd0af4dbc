// The movie encoder: frames converted to 4:2:0 with the BT.601 integer formulas, MPEG-1 (or MPEG-2) video at a
// constant quantizer and MP2 audio (the fixed-point encoder), muxed as an MPEG-1 system stream into memory.
// Bit-exact flags, one thread and the integer DCT keep the output the same on every machine.
#include "MovieEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

namespace moviegen {

namespace {

// Turns a recipe into a finished movie in the caller's vector, and can wrap such a movie behind a
// key. EncodeMovie sets up the muxer and the encoders in a Session, then for each picture draws
// RGB, converts it to YUV, passes it through Drain and adds sound up to the end of that picture.
// Drain moves packets from an encoder to the muxer, whose output reaches the vector through
// WritePacket and SeekOut. The streams must exist before the header is written, and both encoders
// must be flushed before the trailer.
constexpr double kPi = 3.14159265358979323846;

// A vector used as a seekable file: its size is the file's length and `at` the next position to
// write. The vector belongs to the caller and must outlive the muxer's use of it.
struct MemoryOut {
  std::vector<uint8_t>* bytes;
  int64_t at = 0;
};

// FFmpeg 5 passes the bytes without const.
int WritePacket(void* opaque, uint8_t* data, int size) {
  auto* out = static_cast<MemoryOut*>(opaque);
  size_t end = size_t(out->at) + size_t(size);
  // Grows the vector only when the write passes its end, so a write after seeking back replaces
  // bytes in place. At position 100 with 50 bytes and a length of 120, the length becomes 150. A
  // gap left by seeking past the end is filled with zeros.
  if (out->bytes->size() < end) out->bytes->resize(end);
  std::memcpy(out->bytes->data() + out->at, data, size_t(size));
  out->at = int64_t(end);
  return size;
}

int64_t SeekOut(void* opaque, int64_t offset, int whence) {
  auto* out = static_cast<MemoryOut*>(opaque);
  // A query for the length, which must not move the position.
  if (whence == AVSEEK_SIZE) return int64_t(out->bytes->size());
  whence &= ~AVSEEK_FORCE;
  int64_t base = whence == SEEK_CUR ? out->at : whence == SEEK_END ? int64_t(out->bytes->size()) : 0;
  // A target before the start is refused and the position stays as it was.
  if (base + offset < 0) return -1;
  out->at = base + offset;
  return out->at;
}

// Everything one encoding holds, freed in one place.
struct Session {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* samples = nullptr;
  AVPacket* packet = nullptr;
  MemoryOut out;
  // Runs on every return from EncodeMovie, so members may still be null. The format context does
  // not own the custom I/O context, which is freed after it.
  ~Session() {
    av_frame_free(&frame);
    av_frame_free(&samples);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) avformat_free_context(format);
    if (io) {
      // avio_context_free leaves the buffer alone, so it goes first. It is taken from io because
      // FFmpeg may have replaced the one first given.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

// Returns false in every case, so callers can return its result directly. A negative code adds
// FFmpeg's own text for it; a null error pointer drops the message.
bool Fail(std::string* error, const std::string& what, int code = 0) {
  if (error) {
    *error = what;
    if (code < 0) {
      char text[AV_ERROR_MAX_STRING_SIZE] = {};
      av_strerror(code, text, sizeof text);
      *error += std::string(": ") + text;
    }
  }
  return false;
}

uint8_t Clamp8(int v) {
  return uint8_t(std::clamp(v, 0, 255));
}

// RGB rows into the frame's Y, U and V planes (chroma: the mean of each 2 x 2 block).
void RgbToYuv420(const uint8_t* rgb, int width, int height, AVFrame* frame) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgb + size_t(y) * width * 3;
    uint8_t* luma = frame->data[0] + size_t(y) * frame->linesize[0];
    for (int x = 0; x < width; ++x) {
      int r = row[x * 3], g = row[x * 3 + 1], b = row[x * 3 + 2];
      // Fixed point with 8 fraction bits, where 128 rounds to nearest. White gives (220 * 255 +
      // 128) >> 8 = 219, plus 16 = 235; black gives 16.
      luma[x] = Clamp8(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
  }
  // Rounded up, so that an odd last row or column still gets a chroma sample: a width of 25 needs
  // 13.
  for (int cy = 0; cy < (height + 1) / 2; ++cy) {
    uint8_t* u = frame->data[1] + size_t(cy) * frame->linesize[1];
    uint8_t* v = frame->data[2] + size_t(cy) * frame->linesize[2];
    for (int cx = 0; cx < (width + 1) / 2; ++cx) {
      int r = 0, g = 0, b = 0, n = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          int x = cx * 2 + dx, y = cy * 2 + dy;
          // At an odd edge the mean is taken over the pixels that exist. The block's top left
          // pixel is always inside, so n is at least 1.
          if (x >= width || y >= height) continue;
          const uint8_t* p = rgb + (size_t(y) * width + x) * 3;
          r += p[0];
          g += p[1];
          b += p[2];
          ++n;
        }
      r /= n;
      g /= n;
      b /= n;
      // The weights of each formula add up to 0, so greys land on 128. Pure blue gives (112 * 255
      // + 128) >> 8 = 112, plus 128 = 240 for U.
      u[cx] = Clamp8(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
      v[cx] = Clamp8(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }
  }
}

// Sends one frame (null: the end) and writes every packet the encoder gives back.
bool Drain(Session& s, AVCodecContext* codec, AVStream* stream, AVFrame* frame, std::string* error) {
  int rc = avcodec_send_frame(codec, frame);
  if (rc < 0) return Fail(error, "the encoder refused a frame", rc);
  for (;;) {
    rc = avcodec_receive_packet(codec, s.packet);
    // Both are normal ends: EAGAIN means the encoder wants another frame first, as happens when B
    // pictures are held back, and EOF follows the flush with a null frame.
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
    if (rc < 0) return Fail(error, "the encoder failed", rc);
    // The encoder counts in its own time base, but the muxer may have chosen another for the
    // stream when the header was written. One picture at 30 fps is 3000 ticks of 1/90000 second.
    av_packet_rescale_ts(s.packet, codec->time_base, stream->time_base);
    s.packet->stream_index = stream->index;
    // The muxer takes over the packet's data and leaves the packet blank, so it can be used again
    // without being unreferenced here.
    rc = av_interleaved_write_frame(s.format, s.packet);
    if (rc < 0) return Fail(error, "the muxer refused a packet", rc);
  }
}

// Returns an opened encoder that the caller must free, or null with *error set. `setup` runs after
// the common flags are set and before the encoder opens, so it may change those flags.
AVCodecContext* OpenEncoder(const char* name, const std::function<void(AVCodecContext*)>& setup, std::string* error) {
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    Fail(error, std::string("no encoder ") + name);
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  context->flags |= AV_CODEC_FLAG_BITEXACT | AV_CODEC_FLAG_GLOBAL_HEADER;
  setup(context);
  int rc = avcodec_open2(context, codec, nullptr);
  if (rc < 0) {
    Fail(error, std::string("the encoder ") + name + " does not open", rc);
    // Also sets context to null, which is what the return below then hands back.
    avcodec_free_context(&context);
  }
  return context;
}

}  // namespace

void DrawShapes(int index, int width, int height, uint8_t* rgb) {
  // The sun crosses three quarters of the width in 90 frames: at width 160 it goes from x = 20 to
  // x = 140, and later leaves on the right. Its height swings with the same period of 90 frames,
  // while the bar makes a full turn in 60.
  const int sunX = width / 8 + (index * width * 3 / 4) / std::max(1, 90);
  const int sunY = height / 3 + int(height / 8 * std::sin(index * kPi / 45));
  const int radius = std::max(4, height / 8);
  const double angle = index * kPi / 30;
  const double ca = std::cos(angle), sa = std::sin(angle);
  const int barX = width * 3 / 4, barY = height * 2 / 3, barLength = std::max(6, height / 5),
            barWidth = std::max(2, height / 40);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint8_t* p = rgb + (size_t(y) * width + x) * 3;
      // The sky: blue at the top to a warm colour below, drifting with the frame.
      int t = y * 255 / std::max(1, height - 1);
      // The drift adds 0 to 38 to red and repeats every 20 frames. At the bottom red can reach 40
      // + 191 + 38 = 269, so the clamp at the end is needed.
      int r = 40 + t * 3 / 4 + (index * 2) % 40, g = 60 + t / 3, b = 200 - t / 2;
      int dx = x - sunX, dy = y - sunY;
      if (dx * dx + dy * dy <= radius * radius) {
        r = 250;
        g = 210;
        b = 60;
      }
      // The turning bar: distance along and across its axis.
      double ax = (x - barX) * ca + (y - barY) * sa, ay = -(x - barX) * sa + (y - barY) * ca;
      if (std::fabs(ax) <= barLength && std::fabs(ay) <= barWidth) {
        r = 240;
        g = 240;
        b = 250;
      }
      // A ground strip with a checker that slides left.
      if (y >= height * 7 / 8) {
        // At width 160 the stripes are 10 pixels wide and move 4 pixels a frame, so the pattern
        // repeats after 5 frames. The ground is drawn last and covers the sun and the bar.
        bool dark = (((x + index * 4) / std::max(1, width / 16)) & 1) != 0;
        r = dark ? 40 : 90;
        g = dark ? 110 : 160;
        b = dark ? 40 : 70;
      }
      p[0] = Clamp8(r);
      p[1] = Clamp8(g);
      p[2] = Clamp8(b);
    }
  }
}

bool EncodeMovie(const MovieRecipe& recipe, std::vector<uint8_t>& bytes, std::string* error) {
  bytes.clear();
  // MPEG-1 stores width and height in 12 bits each, hence the limit of 4095. The vector is already
  // cleared here, and a later failure can leave part of a movie in it.
  if (recipe.width < 16 || recipe.height < 16 || recipe.width > 4095 || recipe.height > 4095 || recipe.frames < 1 ||
      recipe.fps < 1)
    return Fail(error, "the movie recipe is out of range");
  Session s;
  s.out.bytes = &bytes;
  if (int rc = avformat_alloc_output_context2(&s.format, nullptr, "mpeg", nullptr); rc < 0)
    return Fail(error, "no MPEG-1 system stream muxer", rc);
  s.format->flags |= AVFMT_FLAG_BITEXACT;
  constexpr int kIoBuffer = 1 << 16;
  // The buffer must come from av_malloc, because Session frees it with FFmpeg's allocator. The 1
  // opens the context for writing, so no read callback is given.
  s.io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(kIoBuffer)), kIoBuffer, 1, &s.out, nullptr, WritePacket,
                            SeekOut);
  s.format->pb = s.io;
  s.format->flags |= AVFMT_FLAG_CUSTOM_IO;

  s.video = OpenEncoder(
      recipe.mpeg2 ? "mpeg2video" : "mpeg1video",
      [&](AVCodecContext* c) {
        c->width = recipe.width;
        c->height = recipe.height;
        // One tick is one picture, which lets the frame index serve as the timestamp.
        c->time_base = {1, recipe.fps};
        c->framerate = {recipe.fps, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = recipe.gop;
        c->max_b_frames = recipe.bFrames;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        // FFmpeg wants the quantizer in lambda units, 118 to a step: 4 becomes 472. Values outside
        // 1 to 31 are clamped, not refused.
        c->global_quality = FF_QP2LAMBDA * std::clamp(recipe.quantizer, 1, 31);
        c->dct_algo = FF_DCT_INT;
        c->idct_algo = FF_IDCT_SIMPLE;
        // A program stream has no separate place for codec headers, so they must stay in the video
        // data itself.
        c->flags &= ~AV_CODEC_FLAG_GLOBAL_HEADER;
      },
      error);
  if (!s.video) return false;
  AVStream* videoStream = avformat_new_stream(s.format, nullptr);
  avcodec_parameters_from_context(videoStream->codecpar, s.video);
  videoStream->time_base = s.video->time_base;
  // The decoder's buffer the muxer interleaves for (the size a constant quantizer never reaches).
  size_t cpbSize = 0;
  if (AVCPBProperties* cpb = av_cpb_properties_alloc(&cpbSize)) {
    // Counted in bits: 224 KiB is 1,835,008 bits.
    cpb->buffer_size = 224 * 1024 * 8;
    // On success the stream owns the properties, so they are freed here only on failure.
    if (av_stream_add_side_data(videoStream, AV_PKT_DATA_CPB_PROPERTIES, reinterpret_cast<uint8_t*>(cpb), cpbSize) < 0)
      av_free(cpb);
  }

  AVStream* audioStream = nullptr;
  if (recipe.audio) {
    s.audio = OpenEncoder(
        "mp2fixed",
        [&](AVCodecContext* c) {
          c->sample_fmt = AV_SAMPLE_FMT_S16;
          c->sample_rate = recipe.sampleRate;
          av_channel_layout_default(&c->ch_layout, recipe.channels);
          c->bit_rate = recipe.audioBitRate;
          // One tick is one sample, matching the running sample count used as the timestamp below.
          c->time_base = {1, recipe.sampleRate};
          c->flags &= ~AV_CODEC_FLAG_GLOBAL_HEADER;
        },
        error);
    if (!s.audio) return false;
    audioStream = avformat_new_stream(s.format, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, s.audio);
    audioStream->time_base = s.audio->time_base;
  }
  // The quantizer decides the size; the mux rate only tells the muxer how fast to interleave.
  AVDictionary* options = nullptr;
  // One bit per pixel, but at least 4,000,000 bits a second: 160 x 120 at 30 fps gives only
  // 576,000, so the minimum applies. The upper limit is the largest value of the stream's 22-bit
  // rate field, which counts in steps of 400 bits a second.
  const int64_t muxRate = std::max<int64_t>(4'000'000, int64_t(recipe.width) * recipe.height * recipe.fps);
  av_dict_set_int(&options, "muxrate", std::min<int64_t>(muxRate, ((1 << 22) - 1) * 400ll), 0);
  int started = avformat_write_header(s.format, &options);
  av_dict_free(&options);
  if (started < 0) return Fail(error, "the muxer does not start", started);

  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = recipe.width;
  s.frame->height = recipe.height;
  if (av_frame_get_buffer(s.frame, 0) < 0) return Fail(error, "no memory for a frame");
  if (s.audio) {
    s.samples = av_frame_alloc();
    s.samples->format = AV_SAMPLE_FMT_S16;
    s.samples->sample_rate = recipe.sampleRate;
    av_channel_layout_copy(&s.samples->ch_layout, &s.audio->ch_layout);
    // The encoder sets its frame size when it opens, so this cannot be filled in earlier. The
    // format, layout and count must be known before the buffer is allocated.
    s.samples->nb_samples = s.audio->frame_size;
    if (av_frame_get_buffer(s.samples, 0) < 0) return Fail(error, "no memory for samples");
  }

  // One buffer serves all pictures, so a recipe's draw function finds the previous picture in it
  // and must overwrite whatever should change.
  std::vector<uint8_t> rgb(size_t(recipe.width) * recipe.height * 3);
  int64_t samplesDone = 0;
  for (int i = 0; i < recipe.frames; ++i) {
    if (recipe.draw)
      recipe.draw(i, rgb.data());
    else
      DrawShapes(i, recipe.width, recipe.height, rgb.data());
    // The encoder may still hold a reference to the last picture, for instance while it waits to
    // code B pictures. This gives the frame a new buffer in that case, so the held picture is not
    // overwritten.
    if (av_frame_make_writable(s.frame) < 0) return Fail(error, "no memory for a frame");
    RgbToYuv420(rgb.data(), recipe.width, recipe.height, s.frame);
    s.frame->pts = i;
    s.frame->quality = s.video->global_quality;
    if (!Drain(s, s.video, videoStream, s.frame, error)) return false;
    // The sound up to the end of this picture: a tone that swells and fades with each second.
    const int64_t until = int64_t(i + 1) * recipe.sampleRate / recipe.fps;
    // The target comes from the picture index, so rounding does not add up. At 44100 Hz and 30 fps
    // it is 1470 after the first picture: two blocks of 1152 samples bring samplesDone to 2304,
    // and the second picture (2940) needs one more. The last block is sent whole, so sound may run
    // slightly past the picture.
    while (s.audio && samplesDone < until) {
      if (av_frame_make_writable(s.samples) < 0) return Fail(error, "no memory for samples");
      auto* pcm = reinterpret_cast<int16_t*>(s.samples->data[0]);
      for (int k = 0; k < s.audio->frame_size; ++k) {
        int64_t n = samplesDone + k;
        double t = double(n) / recipe.sampleRate;
        // Runs from 0.1 at each full second to 0.9 halfway, so the peak is 10800 and fits in 16
        // bits.
        double envelope = 0.5 - 0.4 * std::cos(2 * kPi * t);
        int16_t v = int16_t(std::lround(12000 * envelope * std::sin(2 * kPi * recipe.toneHz * t)));
        for (int c = 0; c < recipe.channels; ++c) pcm[k * recipe.channels + c] = v;
      }
      s.samples->pts = samplesDone;
      samplesDone += s.audio->frame_size;
      if (!Drain(s, s.audio, audioStream, s.samples, error)) return false;
    }
  }
  // A null frame makes each encoder give up what it still holds; without it the last pictures
  // would be lost.
  if (!Drain(s, s.video, videoStream, nullptr, error)) return false;
  if (s.audio && !Drain(s, s.audio, audioStream, nullptr, error)) return false;
  if (int rc = av_write_trailer(s.format); rc < 0) return Fail(error, "the muxer does not end", rc);
  // Session frees the I/O buffer without writing it, so any remaining bytes must reach the vector
  // now.
  avio_flush(s.io);
  return true;
}

std::vector<uint8_t> Disguise(const std::vector<uint8_t>& movie, const std::vector<uint8_t>& key) {
  const size_t n = key.size();
  std::vector<uint8_t> played(movie);
  // At least twice the key's length, so the front and end parts never overlap when the movie is
  // shorter than the key. With a 4-byte key and 10 bytes of movie the result has 14: the key,
  // movie bytes 4 to 9, then movie bytes 0 to 3. The zeros are what the key and the moved part
  // displace, so no movie byte is lost. An empty key returns the movie unchanged.
  played.resize(std::max(movie.size() + n, 2 * n), 0);
  std::vector<uint8_t> out(played.size());
  const auto keyLength = std::ptrdiff_t(n);
  std::copy(key.begin(), key.end(), out.begin());
  std::copy(played.begin() + keyLength, played.end() - keyLength, out.begin() + keyLength);
  std::copy(played.begin(), played.begin() + keyLength, out.end() - keyLength);
  return out;
}

}  // namespace moviegen
