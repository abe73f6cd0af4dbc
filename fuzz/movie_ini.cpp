// Fuzz target: the display-settings file movie.ini, read over options of every kind, written back and
// read again, in a private folder. The first byte picks the options it is read over; the rest is the file.
#include <cstdint>

#include "ScratchDir.h"
#include "game/MovieIni.h"

namespace {

bool InRange(const DisplayOptions& o) {
  return (o.windowed == 0 || o.windowed == 1) && (o.wide == 0 || o.wide == 1) && o.windowSizeMode >= 0 &&
         o.windowSizeMode <= 2 && (o.filter == 0 || o.filter == 1) && (o.animeSkip == 0 || o.animeSkip == 1);
}

bool Same(const DisplayOptions& a, const DisplayOptions& b) {
  return a.windowed == b.windowed && a.wide == b.wide && a.windowSizeMode == b.windowSizeMode && a.filter == b.filter &&
         a.animeSkip == b.animeSkip;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzzing::ScratchDir scratch;
  if (size == 0) return 0;
  const uint8_t pick = data[0];
  if (!scratch.Write("movie.ini", data + 1, size - 1)) return 0;
  DisplayOptions options;
  options.windowed = pick & 1;
  // The file has no word for a wide window: wide goes with full screen only.
  options.wide = options.windowed ? 0 : (pick >> 1) & 1;
  options.windowSizeMode = ((pick >> 2) & 3) % 3;
  options.filter = (pick >> 4) & 1;
  options.animeSkip = (pick >> 5) & 1;
  CMovieIni ini;
  const bool read = ini.Read(scratch / "movie.ini", options);
  if (read != (size - 1 >= CMovieIni::kFileSize)) __builtin_trap();
  // Values outside their lists leave the options as they were, so they stay in range.
  if (!InRange(options)) __builtin_trap();
  const int32_t movieMode = ini.MovieMode();
  if (!ini.Write(scratch / "movie.ini", options)) return 0;
  DisplayOptions again = options;
  again.windowed ^= 1;
  again.windowSizeMode = (again.windowSizeMode + 1) % 3;
  CMovieIni reread;
  if (!reread.Read(scratch / "movie.ini", again)) __builtin_trap();
  // What was written reads back as the same options, and the value the options do not hold is kept.
  if (!Same(again, options) || reread.MovieMode() != (read ? movieMode : 0)) __builtin_trap();
  scratch.ExpectOnly({"movie.ini"});
  return 0;
}
