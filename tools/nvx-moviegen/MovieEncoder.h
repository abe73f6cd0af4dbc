// MPEG-1 movies made from generated frames and a tone with libavcodec's encoders, for the sample game,
// the tests, the benchmarks and the fuzz seeds. The same recipe gives the same bytes on every run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace moviegen {

struct MovieRecipe {
  int width = 160;
  int height = 120;
  int fps = 30;
  int frames = 30;
  int gop = 15;        // frames from one I picture to the next
  int bFrames = 2;     // B pictures between reference pictures
  int quantizer = 4;   // constant quantizer, 1 (best) to 31
  bool mpeg2 = false;  // MPEG-2 video instead of MPEG-1
  bool audio = true;   // an MP2 tone beside the picture
  int sampleRate = 44100;
  int channels = 2;
  int audioBitRate = 128000;
  double toneHz = 440.0;
  // Draws frame `index` as rows of 8-bit R, G, B (width * 3 bytes each); empty: moving shapes.
  std::function<void(int index, uint8_t* rgb)> draw;
};

// The moving shapes drawn when a recipe gives no drawing of its own: a sky whose colour drifts, a sun that
// crosses it and a bar that turns, so every frame differs from the last.
void DrawShapes(int index, int width, int height, uint8_t* rgb);

// An MPEG-1 program stream (the ".mpg" form) of the recipe; false with *error on failure.
[[nodiscard]] bool EncodeMovie(const MovieRecipe& recipe, std::vector<uint8_t>& out, std::string* error = nullptr);

// The disguised ".bmp" form of a movie with `key` (the bytes of the key picture): the movie is padded with
// key.size() zero bytes (the played form), whose first key.size() bytes go to the end and the key to the front.
std::vector<uint8_t> Disguise(const std::vector<uint8_t>& movie, const std::vector<uint8_t>& key);

}  // namespace moviegen
