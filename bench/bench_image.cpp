// Picture decoding: a 1024 x 768 RGBA PNG and a 24-bit BMP with alpha plane, read into a DIB and into
// a surface, against libpng's simplified reader of the same file and a memcpy of the pixels; each load
// with cold memory (fresh pages) and warm memory (pages of the previous load), page faults counted.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/DIB.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/DecodedImage.h"
#include "resource/FileSystem.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Soft gradients with some grain: about what game pictures compress like.
uint8_t Channel(int x, int y, int c) {
  uint32_t grain = (static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) >> 29;
  return static_cast<uint8_t>((x * (c + 1) / 5 + y * (3 - c) / 4 + grain) & 0xFF);
}

void AppendBytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

bool EncodeRgba(png_bytep* rows, std::vector<uint8_t>* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, AppendBytes, nullptr);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

const std::vector<uint8_t>& RgbaPng() {
  static const std::vector<uint8_t> file = [] {
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
    std::vector<png_bytep> rows(kHeight);
    for (int y = 0; y < kHeight; ++y) {
      rows[y] = pixels.data() + size_t(y) * kWidth * 4;
      for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < 4; ++c) rows[y][x * 4 + c] = Channel(x, y, c);
    }
    std::vector<uint8_t> out;
    EncodeRgba(rows.data(), &out);
    return out;
  }();
  return file;
}

const std::vector<uint8_t>& AlphaBmp() {
  static const std::vector<uint8_t> file = [] {
    const size_t row = DibPitch(kWidth);
    std::vector<uint8_t> b(54 + row * kHeight + size_t(kWidth) * kHeight, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    b[6] = 1;  // an alpha plane follows the rows
    put32(10, 54);
    put32(14, 40);
    put32(18, kWidth);
    put32(22, kHeight);
    b[26] = 1;
    b[28] = 24;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        for (int c = 0; c < 3; ++c) b[54 + size_t(y) * row + x * 3 + c] = Channel(x, y, c);
        b[54 + row * kHeight + size_t(y) * kWidth + x] = Channel(x, y, 3);
      }
    return b;
  }();
  return file;
}

// The two pictures on disk in a data folder of their own, for the surface loads.
const std::filesystem::path& DataFolder() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path d = std::filesystem::temp_directory_path() / "nvx-bench-image";
    std::filesystem::create_directories(d);
    auto write = [&](const char* name, const std::vector<uint8_t>& bytes) {
      std::ofstream out(d / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    write("bench.png", RgbaPng());
    write("bench.bmp", AlphaBmp());
    return d;
  }();
  return dir;
}

// Every load allocates its picture afresh, and a picture's buffers (some MB) are far above the size from
// which the C library maps memory for each block. Whether the pages of a load are new to the process
// (page faults and zeroing by the kernel, what the first pictures of a game pay) or come back from the
// previous load depends on the allocator's state, so each load runs in both, set explicitly:
// cold: every large block freshly mapped and returned at free; warm: freed blocks kept in the heap, so
// the next load reuses pages already touched, and the time is the decoder's and the conversion's.
enum class Memory { kCold, kWarm };

class AllocatorMode {
 public:
  explicit AllocatorMode(Memory memory) {
#ifdef __GLIBC__
    constexpr int kLarge = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, memory == Memory::kCold ? kDefaultThreshold : kMaxThreshold);
    mallopt(M_TRIM_THRESHOLD, memory == Memory::kCold ? kDefaultThreshold : kLarge);
#else
    (void)memory;
#endif
  }
  // Back to the default thresholds, fixed: glibc has no way back to its sliding threshold once set, so
  // later benchmarks that allocate large blocks per iteration see cold memory (none but the script
  // loads of bench_script.cpp do, and those compare with each other).
  ~AllocatorMode() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    malloc_trim(0);
#endif
  }

 private:
  static constexpr int kDefaultThreshold = 128 << 10;
  static constexpr int kMaxThreshold = 32 << 20;  // the largest glibc takes on 64-bit systems
};

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Runs `load` once per iteration in the given memory state; reports page faults per load beside the time.
template <class Load>
void RunLoads(benchmark::State& state, Memory memory, Load load) {
  AllocatorMode mode(memory);
  load();  // the warm state starts with the blocks of one load in the heap
  long faults = MinorFaults();
  for (auto _ : state) load();
  state.counters["faults/load"] = double(MinorFaults() - faults) / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

Memory MemoryOf(const benchmark::State& state) {
  return state.range(0) ? Memory::kWarm : Memory::kCold;
}

void DecodeIntoDib(benchmark::State& state, const std::vector<uint8_t>& file, int bmp) {
  RunLoads(state, MemoryOf(state), [&] {
    CDIB dib;
    int result = dib.LoadFromMemory(file.data(), 0, file.size(), bmp);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(dib.Bits());
  });
}

void LoadSurface(benchmark::State& state, const char* name) {
  CFileSystem files;
  files.SetBaseDirectory(DataFolder());
  CFileSystem::SetCurrent(&files);
  RunLoads(state, MemoryOf(state), [&] {
    CDirectDrawSurface surface;
    int result = surface.Load(name, DDSCAPS_SYSTEMMEMORY, 8888, nullptr);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(surface.Lock());
    surface.Unlock();
  });
  CFileSystem::SetCurrent(nullptr);
}

void BM_PngIntoDib(benchmark::State& state) {
  DecodeIntoDib(state, RgbaPng(), 0);
}
void BM_PngIntoSurface8888(benchmark::State& state) {
  LoadSurface(state, "bench.png");
}
// Reference: libpng's own simplified reader, BGRA output into a buffer allocated per load like the
// loaders' own (cold: fresh pages each time; warm: the pages of the previous load).
void BM_PngLibpngImageFinishRead(benchmark::State& state) {
  const std::vector<uint8_t>& file = RgbaPng();
  RunLoads(state, MemoryOf(state), [&] {
    std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  });
}

void BM_BmpAlphaIntoDib(benchmark::State& state) {
  DecodeIntoDib(state, AlphaBmp(), 1);
}
// The file read from disk into a DIB: the decode plus reading the file.
void BM_BmpAlphaReadFromDisk(benchmark::State& state) {
  CFileSystem files;
  files.SetBaseDirectory(DataFolder());
  CFileSystem::SetCurrent(&files);
  RunLoads(state, MemoryOf(state), [&] {
    CDIB dib;
    int result = dib.Read("bench.bmp", nullptr);
    benchmark::DoNotOptimize(result);
  });
  CFileSystem::SetCurrent(nullptr);
}
void BM_BmpAlphaIntoSurface8888(benchmark::State& state) {
  LoadSurface(state, "bench.bmp");
}
// Reference: copying bytes once into a buffer allocated for the copy (cold: fresh pages each time, so the
// copy pays the page faults a load into new memory pays; warm: the pages of the previous copy).
void CopyReference(benchmark::State& state, const uint8_t* bytes, size_t size) {
  RunLoads(state, MemoryOf(state), [&] {
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    std::memcpy(out.get(), bytes, size);
    benchmark::DoNotOptimize(out.get());
    benchmark::ClobberMemory();
  });
}
// The picture's bytes (pixels and alpha plane).
void BM_BmpMemcpyReference(benchmark::State& state) {
  CopyReference(state, AlphaBmp().data(), AlphaBmp().size());
}
// A 1024 x 768 RGBA picture.
void BM_PngMemcpyReference(benchmark::State& state) {
  static const std::vector<uint8_t> in(size_t(kWidth) * kHeight * 4, 1);
  CopyReference(state, in.data(), in.size());
}

}  // namespace

// The loads: /warm:0 cold memory, /warm:1 warm memory.
BENCHMARK(BM_PngIntoDib)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngIntoSurface8888)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngImageFinishRead)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngMemcpyReference)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpAlphaIntoDib)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpAlphaReadFromDisk)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpAlphaIntoSurface8888)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpMemcpyReference)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
