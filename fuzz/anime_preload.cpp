// Fuzz target: the animation pre-load list, as 先読みアニメリスト.csv or as a scrambled .lib file (the
// first byte picks: odd for .lib). The rest of the input is the list as plain text; for .lib it is
// scrambled first, so that the reader's descrambling gives it back. The pictures it names are looked up
// in a private data folder that holds one small picture, a.bmp.
#include <cstdint>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "core/GameErrorLog.h"
#include "core/Settings.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/image/AnimePreloadList.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

namespace {

// A 2 x 2 BMP of 32 bits a pixel.
std::string SmallBmp() {
  std::string out(54 + 16, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  out[26] = 1;
  out[28] = 32;
  for (size_t i = 54; i < out.size(); ++i) out[i] = static_cast<char>(0x80 + i);
  return out;
}

struct Fixture {
  Fixture() {
    log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&log);
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    const std::string bmp = SmallBmp();
    if (!scratch.Write("a.bmp", bmp.data(), bmp.size())) std::abort();
    files.SetBaseDirectory(scratch.Path());
    files.SetWriteDirectory(scratch.Path());
    CFileSystem::SetCurrent(&files);
    AppSettings().Set("max_image_size", "64");
  }
  fuzzing::ScratchDir scratch;
  CGameErrorLog log;
  platform::HeadlessBackend backend;
  CFileSystem files;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Fixture fixture;
  fixture.backend.shownBoxes.clear();
  if (size == 0) return 0;
  const bool lib = data[0] & 1;
  std::vector<uint8_t> bytes(data + 1, data + size);
  if (lib) ScrambleBuffer(bytes.data(), bytes.size(), LibKeySetting());
  CAnimePreloadList list;
  list.LoadFromBytes(lib ? "anime.lib" : "anime.csv", bytes);
  if (list.Count() > CAnimePreloadList::kMaxRows) __builtin_trap();
  for (int i = -1; i <= list.Count(); ++i) {
    const std::string name = list.FileName(i);
    if (name.size() > CAnimePreloadList::kMaxNameBytes) __builtin_trap();
    CDirectDrawSurface* surface = list.GetSurface(i);
    if ((surface != nullptr) != (i >= 0 && i < list.Count())) __builtin_trap();
    // Only the one picture there is can have been loaded.
    if (surface && surface->HasPixelMemory() && surface->GetWidth() != 2) __builtin_trap();
  }
  (void)list.FindKey("a");
  (void)list.FindKey("");
  fixture.scratch.ExpectOnly({"a.bmp"});
  return 0;
}
