// nvx-moviegen: writes a generated MPEG-1 movie (moving shapes and a tone), in its played form or, with
// --key, disguised with the key picture; --seeds writes the fuzz target's seed movies.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MovieEncoder.h"
#include "platform/AtomicFile.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

// Fills a MovieRecipe from the command line, encodes it in memory and writes the result, after
// passing it through Disguise if a key file was named. With --seeds it writes a fixed set of small
// movies instead and ignores the recipe built so far. Nothing is written until encoding has
// succeeded. The exit status is 0 for success, 1 when encoding, reading or writing fails and 2 for
// wrong usage.
const char kUsage[] =
    "usage: nvx-moviegen [options] -o OUT\n"
    "       nvx-moviegen --seeds DIR\n"
    "\n"
    "Writes a movie of moving shapes and a tone as an MPEG-1 system stream.\n"
    "  --width W --height H   picture size (default 160 x 120)\n"
    "  --frames N --fps F     length in frames and frames per second (default 30, 30)\n"
    "  --gop G                frames from one I picture to the next (default 15)\n"
    "  --quantizer Q          1 (best) to 31 (default 4)\n"
    "  --mpeg2                MPEG-2 video instead of MPEG-1\n"
    "  --no-audio             no sound\n"
    "  --tone HZ              the tone's frequency (default 440)\n"
    "  --key FILE             write the disguised form with FILE as the key picture\n"
    "  --seeds DIR            write small seed movies for the movie fuzz target into DIR\n";

bool ReadFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
  std::string bytes;
  if (!platform::ReadWholeFile(path, bytes)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// Prints the reason itself when writing fails, so callers only need to set the exit status.
bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  if (platform::WriteFileAtomic(path, std::string(bytes.begin(), bytes.end()), &error)) return true;
  std::fprintf(stderr, "nvx-moviegen: %s\n", error.c_str());
  return false;
}

int WriteSeeds(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  struct Seed {
    const char* name;
    moviegen::MovieRecipe recipe;
  };
  std::vector<Seed> seeds(4);
  seeds[0] = {"tiny.mpg", {}};
  seeds[0].recipe.width = 32;
  seeds[0].recipe.height = 32;
  seeds[0].recipe.frames = 4;
  seeds[0].recipe.gop = 2;
  seeds[0].recipe.sampleRate = 22050;
  seeds[0].recipe.channels = 1;
  seeds[0].recipe.audioBitRate = 32000;
  // Copies the first recipe as it stands here, so its small size and mono sound must be set above.
  // The last seed copies this one in turn and is therefore silent and without B pictures too.
  seeds[1] = {"silent.mpg", seeds[0].recipe};
  seeds[1].recipe.audio = false;
  seeds[1].recipe.bFrames = 0;
  seeds[2] = {"mpeg2.mpg", seeds[0].recipe};
  seeds[2].recipe.mpeg2 = true;
  seeds[3] = {"odd.mpg", seeds[1].recipe};
  // Neither side is a multiple of the 16-pixel macroblock, so the last column and row of blocks
  // are only partly covered by the picture. Both stay above the encoder's minimum of 16.
  seeds[3].recipe.width = 24;
  seeds[3].recipe.height = 18;
  for (const Seed& seed : seeds) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!moviegen::EncodeMovie(seed.recipe, bytes, &error)) {
      std::fprintf(stderr, "nvx-moviegen: %s: %s\n", seed.name, error.c_str());
      return 1;
    }
    if (!Write(dir / seed.name, bytes)) return 1;
  }
  // One disguised with the fuzz target's key "KEY!" (fuzz/movie.cpp), so the mapping is fuzzed too.
  std::vector<uint8_t> bytes;
  if (!moviegen::EncodeMovie(seeds[1].recipe, bytes)) return 1;
  const std::vector<uint8_t> key = {'K', 'E', 'Y', '!'};
  // The file is 4 bytes longer than the movie: it begins with the key and ends with the movie's
  // first 4 bytes.
  if (!Write(dir / "disguised.bin", moviegen::Disguise(bytes, key))) return 1;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  av_log_set_level(AV_LOG_ERROR);
  moviegen::MovieRecipe recipe;
  std::string out, key;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Moves i on to the value, so the loop does not read it as an option. When the value is
    // missing it ends the program with status 2, as a lambda cannot return from main.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "nvx-moviegen: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--width") {
      // atoi gives 0 for text that is not a number. For sizes, frames and fps EncodeMovie then
      // refuses the recipe, while a quantizer of 0 is raised to 1.
      recipe.width = std::atoi(value());
    } else if (arg == "--height") {
      recipe.height = std::atoi(value());
    } else if (arg == "--frames") {
      recipe.frames = std::atoi(value());
    } else if (arg == "--fps") {
      recipe.fps = std::atoi(value());
    } else if (arg == "--gop") {
      recipe.gop = std::atoi(value());
    } else if (arg == "--quantizer") {
      recipe.quantizer = std::atoi(value());
    } else if (arg == "--tone") {
      recipe.toneHz = std::atof(value());
    } else if (arg == "--mpeg2") {
      recipe.mpeg2 = true;
    } else if (arg == "--no-audio") {
      recipe.audio = false;
    } else if (arg == "--key") {
      key = value();
    } else if (arg == "-o") {
      out = value();
    } else if (arg == "--seeds") {
      // Takes effect at once: arguments after the folder are not looked at.
      return WriteSeeds(value());
    } else {
      // --help and an unknown argument print the same text, but the first is a success on standard
      // output and the second an error.
      std::fputs(kUsage, arg == "--help" ? stdout : stderr);
      return arg == "--help" ? 0 : 2;
    }
  }
  // Checked before encoding, so a forgotten -o costs no time.
  if (out.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<uint8_t> bytes;
  std::string error;
  if (!moviegen::EncodeMovie(recipe, bytes, &error)) {
    std::fprintf(stderr, "nvx-moviegen: %s\n", error.c_str());
    return 1;
  }
  // Without --key the movie is written in its played form.
  if (!key.empty()) {
    std::vector<uint8_t> keyBytes;
    if (!ReadFile(key, keyBytes)) {
      std::fprintf(stderr, "nvx-moviegen: cannot read the key picture %s\n", key.c_str());
      return 1;
    }
    bytes = moviegen::Disguise(bytes, keyBytes);
  }
  return Write(out, bytes) ? 0 : 1;
}
