// Picture decoding: a 1024 x 768 RGBA PNG and a 24-bit BMP with alpha plane, read into a DIB and into
// a surface, against libpng's simplified reader of the same file and a memcpy of the pixels. Each load
// twice: cold, every picture in memory fresh from the system (its first touch of each page faults), as
// the first load of a picture; and warm, the allocator handing back the memory the last one freed, as
// a game that keeps loading pictures of the same size. The page faults of a load are counted.
#include <benchmark/benchmark.h>
#include <png.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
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

enum class Memory { kCold, kWarm };

// Sets the allocator for the benchmark's loop and counts the page faults in it. Cold: every large
// block is mapped fresh and given back when freed. Warm: large blocks come from the heap, which keeps
// what was freed. (Only where the allocator can be told; elsewhere both run as it likes.)
class MemoryScope {
 public:
  MemoryScope(benchmark::State& state, Memory memory) : m_state(state) {
#if defined(__GLIBC__)
    const int threshold = memory == Memory::kCold ? 64 * 1024 : 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, threshold);
    mallopt(M_TRIM_THRESHOLD, memory == Memory::kCold ? threshold : 1 << 30);
#else
    (void)memory;
#endif
    m_faults = Faults();
  }
  ~MemoryScope() {
    const int64_t iterations = std::max<int64_t>(int64_t(m_state.iterations()), 1);
    m_state.counters["page_faults"] = double(Faults() - m_faults) / double(iterations);
    m_state.SetItemsProcessed(m_state.iterations() * kWidth * kHeight);
  }

 private:
  static long Faults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
  }
  benchmark::State& m_state;
  long m_faults = 0;
};

void DecodeIntoDib(benchmark::State& state, const std::vector<uint8_t>& file, int bmp, Memory memory) {
  MemoryScope scope(state, memory);
  for (auto _ : state) {
    CDIB dib;
    int result = dib.LoadFromMemory(file.data(), 0, file.size(), bmp);
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(dib.Bits());
  }
}

void LoadSurface(benchmark::State& state, const char* name, Memory memory) {
  CFileSystem files;
  files.SetBaseDirectory(DataFolder());
  CFileSystem::SetCurrent(&files);
  {
    MemoryScope scope(state, memory);
    for (auto _ : state) {
      CDirectDrawSurface surface;
      int result = surface.Load(name, DDSCAPS_SYSTEMMEMORY, 8888, nullptr);
      benchmark::DoNotOptimize(result);
      benchmark::DoNotOptimize(surface.Lock());
      surface.Unlock();
    }
  }
  CFileSystem::SetCurrent(nullptr);
}

void BM_PngIntoDib(benchmark::State& state, Memory memory) {
  DecodeIntoDib(state, RgbaPng(), 0, memory);
}
void BM_PngIntoSurface8888(benchmark::State& state, Memory memory) {
  LoadSurface(state, "bench.png", memory);
}
// Reference: libpng's own simplified reader, BGRA output into one buffer.
void BM_PngLibpngImageFinishRead(benchmark::State& state) {
  const std::vector<uint8_t>& file = RgbaPng();
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 4);
  for (auto _ : state) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, file.data(), file.size());
    image.format = PNG_FORMAT_BGRA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_BmpAlphaIntoDib(benchmark::State& state, Memory memory) {
  DecodeIntoDib(state, AlphaBmp(), 1, memory);
}
// The file read from disk into a DIB: the decode plus reading the file.
void BM_BmpAlphaReadFromDisk(benchmark::State& state, Memory memory) {
  CFileSystem files;
  files.SetBaseDirectory(DataFolder());
  CFileSystem::SetCurrent(&files);
  {
    MemoryScope scope(state, memory);
    for (auto _ : state) {
      CDIB dib;
      int result = dib.Read("bench.bmp", nullptr);
      benchmark::DoNotOptimize(result);
    }
  }
  CFileSystem::SetCurrent(nullptr);
}
void BM_BmpAlphaIntoSurface8888(benchmark::State& state, Memory memory) {
  LoadSurface(state, "bench.bmp", memory);
}
// Reference: copying the picture's bytes (pixels and alpha plane) once.
void BM_BmpMemcpyReference(benchmark::State& state) {
  const std::vector<uint8_t>& file = AlphaBmp();
  std::vector<uint8_t> out(file.size());
  for (auto _ : state) {
    std::memcpy(out.data(), file.data(), file.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
// Reference: copying a 1024 x 768 RGBA picture once.
void BM_PngMemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> in(size_t(kWidth) * kHeight * 4, 1), out(in.size());
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

BENCHMARK_CAPTURE(BM_PngIntoDib, cold, Memory::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngIntoDib, warm, Memory::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngIntoSurface8888, cold, Memory::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PngIntoSurface8888, warm, Memory::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLibpngImageFinishRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngMemcpyReference)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaIntoDib, cold, Memory::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaIntoDib, warm, Memory::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaReadFromDisk, cold, Memory::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaReadFromDisk, warm, Memory::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaIntoSurface8888, cold, Memory::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BmpAlphaIntoSurface8888, warm, Memory::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BmpMemcpyReference)->Unit(benchmark::kMillisecond);
