// Movies: one second of the sample's 1024 x 768 MPEG-1 movie (pictures and sound), and of the same with film
// grain, decoded and converted by platform::MovieStream through the disguise mapping, against real time
// (x_realtime) and against plain libavcodec decoding of the same file; the picture conversion to 8888 against
// libswscale and a memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "MovieEncoder.h"
#include "platform/Clock.h"
#include "platform/MovieSource.h"
#include "platform/MovieStream.h"
#include "platform/YuvConvert.h"
#include "platform/headless/HeadlessAudioDevice.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Film-like detail over the moving shapes: grain that drifts with the frame, so that most blocks carry
// coefficients as in filmed material (the shapes alone are flat, and MPEG-1 skips most of their blocks).
void DrawTextured(int index, uint8_t* rgb) {
  moviegen::DrawShapes(index, kWidth, kHeight, rgb);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint32_t h = uint32_t(x + index * 3) * 2654435761u ^ uint32_t(y + index) * 2246822519u;
      int grain = int((h >> 27) & 31) - 16;
      uint8_t* p = rgb + (size_t(y) * kWidth + x) * 3;
      for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(p[c] + grain, 0, 255));
    }
}

std::vector<uint8_t> Encode(bool textured) {
  moviegen::MovieRecipe recipe;
  recipe.width = kWidth;
  recipe.height = kHeight;
  recipe.frames = 30;
  if (textured) recipe.draw = DrawTextured;
  std::vector<uint8_t> out;
  if (!moviegen::EncodeMovie(recipe, out)) out.clear();
  return out;
}

// One second of 1024 x 768 movie with its tone: the sample game's, or the same with grain.
const std::vector<uint8_t>& Movie(bool textured) {
  static const std::vector<uint8_t> sample = Encode(false);
  static const std::vector<uint8_t> grain = Encode(true);
  return textured ? grain : sample;
}

const std::vector<uint8_t>& Key() {
  static const std::vector<uint8_t> key(1142, 0x42);  // the size of a small BMP
  return key;
}

const std::vector<uint8_t>& Disguised(bool textured) {
  static const std::vector<uint8_t> sample = moviegen::Disguise(Movie(false), Key());
  static const std::vector<uint8_t> grain = moviegen::Disguise(Movie(true), Key());
  return textured ? grain : sample;
}

// Args: textured, convert (0: the pictures are decoded but not converted).
void BM_MovieSecond(benchmark::State& state) {
  const bool textured = state.range(0) != 0, convert = state.range(1) != 0;
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  int pictures = 0;
  for (auto _ : state) {
    platform::VirtualClock clock;
    platform::HeadlessAudioDevice device(clock);
    std::unique_ptr<platform::MovieSource> source =
        platform::MovieSourceFromMemory(Disguised(textured).data(), Disguised(textured).size());
    if (platform::Undisguise(source, Key()) != platform::MovieSourceResult::kOk) state.SkipWithError("no mapping");
    platform::MovieStream stream;
    if (stream.Open(std::move(source), &device) != platform::MovieOpenResult::kOk) {
      state.SkipWithError("the movie does not open");
      break;
    }
    stream.Run(0);
    pictures = 0;
    for (int frame = 0; frame <= 31; ++frame) {
      clock.Set(uint32_t(frame * 100 / 3));
      if (stream.Update(clock.Now()) && (!convert || stream.ConvertPicture(pixels.data(), kWidth * 4, 8888)))
        ++pictures;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["pictures"] = pictures;
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieSecond)
    ->ArgNames({"textured", "convert"})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond);

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  int64_t at = 0;
  static int Read(void* opaque, uint8_t* out, int n) {
    auto* r = static_cast<MemoryReader*>(opaque);
    int64_t left = int64_t(r->bytes->size()) - r->at;
    if (left <= 0) return AVERROR_EOF;
    n = int(std::min<int64_t>(n, left));
    std::memcpy(out, r->bytes->data() + r->at, size_t(n));
    r->at += n;
    return n;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(opaque);
    if (whence & AVSEEK_SIZE) return int64_t(r->bytes->size());
    r->at = (whence & 3) == SEEK_CUR   ? r->at + offset
            : (whence & 3) == SEEK_END ? int64_t(r->bytes->size()) + offset
                                       : offset;
    return r->at;
  }
};

// The reference: libavformat and libavcodec as an application would use them, every picture and all the
// sound of the same file decoded (one thread), nothing converted.
// Args: textured.
void BM_MovieSecondPlainLibavcodec(benchmark::State& state) {
  const bool textured = state.range(0) != 0;
  int pictures = 0;
  for (auto _ : state) {
    MemoryReader reader{&Movie(textured)};
    AVIOContext* io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(1 << 15)), 1 << 15, 0, &reader,
                                         MemoryReader::Read, nullptr, MemoryReader::Seek);
    AVFormatContext* format = avformat_alloc_context();
    format->pb = io;
    avformat_open_input(&format, nullptr, nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
      decoders[i] = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
      decoders[i]->thread_count = 1;
      avcodec_open2(decoders[i], codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    pictures = 0;
    auto drain = [&](AVCodecContext* c) {
      while (avcodec_receive_frame(c, frame) == 0) {
        if (c->codec_type == AVMEDIA_TYPE_VIDEO) ++pictures;
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      AVCodecContext* c = decoders[size_t(packet->stream_index)];
      avcodec_send_packet(c, packet);
      drain(c);
      av_packet_unref(packet);
    }
    for (AVCodecContext* c : decoders) {
      avcodec_send_packet(c, nullptr);
      drain(c);
      avcodec_free_context(&c);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    av_freep(&io->buffer);
    avio_context_free(&io);
  }
  state.counters["pictures"] = pictures;
  state.counters["x_realtime"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieSecondPlainLibavcodec)->ArgName("textured")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One 1024 x 768 4:2:0 picture of the movie's kind of content (smooth sky, hard edges).
struct Picture {
  std::vector<uint8_t> y, u, v;
  Picture() : y(size_t(kWidth) * kHeight), u(size_t(kWidth / 2) * (kHeight / 2)), v(u.size()) {
    for (int row = 0; row < kHeight; ++row)
      for (int x = 0; x < kWidth; ++x) y[size_t(row) * kWidth + x] = uint8_t(16 + (row * 200 / kHeight + x / 64) % 220);
    for (size_t i = 0; i < u.size(); ++i) {
      u[i] = uint8_t(100 + i % 57);
      v[i] = uint8_t(150 - i % 43);
    }
  }
  platform::YuvPlanes Planes() const {
    platform::YuvPlanes p;
    p.y = y.data();
    p.u = u.data();
    p.v = v.data();
    p.yPitch = kWidth;
    p.uPitch = p.vPitch = kWidth / 2;
    p.width = kWidth;
    p.height = kHeight;
    return p;
  }
};

void BM_MovieConvert(benchmark::State& state) {
  static const Picture picture;
  const int format = int(state.range(0));
  const bool simd = state.range(1) != 0;
  const int bytes = format == 8888 ? 4 : format == 888 ? 3 : 2;
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    if (!platform::ConvertYuvPicture(picture.Planes(), out.data(), kWidth * bytes, format, simd))
      state.SkipWithError("not converted");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_MovieConvert)
    ->ArgNames({"format", "simd"})
    ->Args({8888, 1})
    ->Args({8888, 0})
    ->Args({565, 1})
    ->Unit(benchmark::kMicrosecond);

// libswscale's 4:2:0 to BGR0 at the same size (its fastest path: no scaling, SWS_POINT).
void BM_MovieConvertReference_swscale(benchmark::State& state) {
  static const Picture picture;
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  SwsContext* sws = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGR0, SWS_POINT,
                                   nullptr, nullptr, nullptr);
  const uint8_t* src[3] = {picture.y.data(), picture.u.data(), picture.v.data()};
  const int srcPitch[3] = {kWidth, kWidth / 2, kWidth / 2};
  uint8_t* dst[1] = {out.data()};
  const int dstPitch[1] = {kWidth * 4};
  for (auto _ : state) {
    sws_scale(sws, src, srcPitch, 0, kHeight, dst, dstPitch);
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(sws);
}
BENCHMARK(BM_MovieConvertReference_swscale)->Unit(benchmark::kMicrosecond);

void BM_MovieConvertReference_memcpy(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kWidth) * kHeight * 4, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MovieConvertReference_memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
