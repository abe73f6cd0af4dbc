// LZSS decoding of script text and of a 24-bit picture, packed as nvx-arc pack --compress packs them, against
// zlib's inflate of the same content and a memcpy of the output; and opening an archive of 5000 entries.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"
#include "resource/Lzss.h"

namespace {

// Generates one text and one picture buffer from a fixed seed, packs each with EncodeLzss and
// zlib, and times unpacking into a buffer of the exact plain size. Text() and Pic() build their
// content on first use and keep it, so generating and packing stay outside the timed loops. Both
// generators draw from this one seed, so the content built second depends on how many numbers the
// first consumed. The archive benchmark stands apart: it writes a temporary file, then times
// opening it.
uint32_t g_seed = 12345;
uint32_t Next() {
  g_seed = g_seed * 1103515245u + 12345u;
  // The low bits of a generator modulo 2^32 repeat after very short periods, so they are dropped
  // before callers take small remainders.
  return g_seed >> 8;
}

// About 1 MB of script: commands, speaker names and dialogue drawn from a small vocabulary, CR LF lines.
std::vector<uint8_t> ScriptText() {
  const char8_t* names[] = {u8"【美咲】", u8"【翔太】", u8"【先生】", u8"【？？？】"};
  // The draw below uses a literal 13, so a phrase added or removed here needs that number changed
  // too; the same goes for the 4 names.
  const char8_t* phrases[] = {u8"今日は",          u8"本当に",         u8"いい天気だね。",   u8"そうかな？",
                              u8"えっと……",        u8"学校の帰りに",   u8"一緒に行こうよ！", u8"ちょっと待って。",
                              u8"どうしたの？",    u8"なんでもない。", u8"ありがとう、",     u8"また明日。",
                              u8"桜が咲いている。"};
  std::string text;
  int line = 0;
  // The size is tested only between lines, so the text ends slightly past 1,048,576 bytes, on a
  // complete line.
  while (text.size() < 1 << 20) {
    ++line;
    switch (Next() % 6) {
      case 0:
        text += "[ImageLoad " + std::to_string(Next() % 8) + ",\"ev" + std::to_string(100 + Next() % 40) +
                ".bmp\"]\r\n[Update 500,\"fade\"]\r\n";
        break;
      case 1:
        text += "[SoundPlay 0,\"bgm" + std::to_string(Next() % 12) + ".ogg\",1]\r\n";
        break;
      // Four of the six draws land here, so about two thirds of the lines are dialogue, each with
      // 2 to 6 phrases.
      default: {
        text += sjis(names[Next() % 4]);
        int words = 2 + Next() % 5;
        for (int w = 0; w < words; ++w) text += sjis(phrases[Next() % 13]);
        text += "[KW]\r\n";
      }
    }
  }
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A 1024 x 768 24-bit picture like game art: a sky gradient, flat shapes with shaded edges, one grainy area.
std::vector<uint8_t> Picture() {
  constexpr int kW = 1024, kH = 768;
  std::vector<uint8_t> pixels(kW * kH * 3);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint8_t* p = &pixels[(y * kW + x) * 3];
      // Over y = 0 to 767, b falls from 255 to 64, g from 200 to 73 and r rises from 120 to 215,
      // so the byte casts never wrap.
      int b = 255 - y / 4, g = 200 - y / 6, r = 120 + y / 8;
      // Two figures: flat fills with a soft rim.
      for (int s = 0; s < 2; ++s) {
        int cx = 300 + s * 420, cy = 420, rx = 150, ry = 300;
        int dx = x - cx, dy = y - cy;
        // Squared distance from the ellipse's centre in percent, 100 being the edge. At dx = 140,
        // dy = 0 it is 1960000 / 22500 = 87, giving a shade of 21.
        int d = dx * dx * 100 / (rx * rx) + dy * dy * 100 / (ry * ry);
        if (d < 100) {
          int shade = d > 80 ? (d - 80) * 3 : 0;
          r = (s ? 240 : 250) - shade;
          g = (s ? 200 : 220) - shade;
          b = (s ? 180 : 210) - shade;
        }
      }
      // Grass with grain at the bottom.
      if (y > 650) {
        // Overwrites the figures' lowest rows as well, since they reach down to y = 719.
        g = 120 + static_cast<int>(Next() % 24);
        r = 40 + static_cast<int>(Next() % 8);
        b = 30;
      }
      // Blue comes first, the byte order of 24-bit BMP pixels.
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
    }
  }
  return pixels;
}

struct Content {
  std::vector<uint8_t> plain;
  std::vector<uint8_t> lzss;
  std::vector<uint8_t> zlib;
};

Content Make(std::vector<uint8_t> plain) {
  Content c;
  c.plain = std::move(plain);
  c.lzss = EncodeLzss(c.plain.data(), c.plain.size());
  // The worst-case size goes in; compress2 replaces it with the size written, to which the buffer
  // is then cut.
  uLongf length = compressBound(c.plain.size());
  c.zlib.resize(length);
  compress2(c.zlib.data(), &length, c.plain.data(), c.plain.size(), Z_DEFAULT_COMPRESSION);
  c.zlib.resize(length);
  return c;
}

const Content& Text() {
  static Content c = Make(ScriptText());
  return c;
}
const Content& Pic() {
  static Content c = Make(Picture());
  return c;
}

void RunLzss(benchmark::State& state, const Content& c) {
  std::vector<uint8_t> out(c.plain.size());
  for (auto _ : state) {
    size_t n = DecodeLzss(c.lzss.data(), c.lzss.size(), out.data(), out.size());
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
  }
  // Compared after the loop, so the check costs no measured time; it sees the last pass's output.
  if (out != c.plain) state.SkipWithError("LZSS output differs");
  // Counts decoded bytes, not packed ones, so rates compare directly with zlib and memcpy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
  state.counters["ratio"] = static_cast<double>(c.plain.size()) / c.lzss.size();
}

void RunZlib(benchmark::State& state, const Content& c) {
  std::vector<uint8_t> out(c.plain.size());
  for (auto _ : state) {
    // Reset on each pass because uncompress overwrites it with the number of bytes produced.
    uLongf length = out.size();
    int rc = uncompress(out.data(), &length, c.zlib.data(), c.zlib.size());
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
  if (out != c.plain) state.SkipWithError("zlib output differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
  state.counters["ratio"] = static_cast<double>(c.plain.size()) / c.zlib.size();
}

void BM_LzssText(benchmark::State& state) {
  RunLzss(state, Text());
}
void BM_LzssPicture(benchmark::State& state) {
  RunLzss(state, Pic());
}
void BM_ZlibText(benchmark::State& state) {
  RunZlib(state, Text());
}
void BM_ZlibPicture(benchmark::State& state) {
  RunZlib(state, Pic());
}

// Copying the decoded size of both contents: the ceiling any decoder is measured against.
void BM_MemcpyLzss(benchmark::State& state) {
  const Content& c = Pic();
  std::vector<uint8_t> out(c.plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), c.plain.data(), c.plain.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plain.size()));
}

void BM_ArchiveOpen5000(benchmark::State& state) {
  std::vector<ArchiveSource> entries;
  for (int i = 0; i < 5000; ++i) {
    char name[32];
    // Gives distinct names in ascending order, from ev0000_00.bmp to ev0499_09.bmp.
    std::snprintf(name, sizeof name, "ev%04d_%02d.bmp", i / 10, i % 10);
    entries.push_back({name, std::vector<uint8_t>(16, static_cast<uint8_t>(i))});
  }
  std::string bytes;
  BuildArchive(entries, 0, keys::kDefaultArchiveKey, bytes);
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("nvx-bench-open-" + std::to_string(::getpid()) + ".arc");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // first Open.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  for (auto _ : state) {
    CArchive archive;
    // Must be the key given to BuildArchive above.
    archive.SetKey(keys::kDefaultArchiveKey);
    benchmark::DoNotOptimize(archive.Open(path));
  }
  std::filesystem::remove(path);
}

}  // namespace

// These names replace the function names in reports, and benchmark filters match against them.
BENCHMARK(BM_LzssText)->Name("DecodeLzss/text");
BENCHMARK(BM_LzssPicture)->Name("DecodeLzss/picture");
BENCHMARK(BM_ZlibText)->Name("Reference/zlib/text");
BENCHMARK(BM_ZlibPicture)->Name("Reference/zlib/picture");
BENCHMARK(BM_MemcpyLzss)->Name("Reference/memcpy/lzss");
BENCHMARK(BM_ArchiveOpen5000)->Name("Archive/open/5000")->Unit(benchmark::kMillisecond);
