// Ogg Vorbis from interleaved 16-bit samples, for nvx-oggenc and the tests' sound fixtures. A fixed
// stream serial number keeps the output the same from run to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kOggSerial = 20261221;

// The whole file of `frames` frames of `channels` samples at `rate`, quality -0.1 .. 1.0; encoderTag (or
// none) goes into the comment header. False when libvorbisenc refuses the format.
[[nodiscard]] bool EncodeOggVorbis(const int16_t* pcm, size_t frames, int channels, long rate, float quality,
                                   const char* encoderTag, std::string& out);
