// The eye animation of an image object: frames of one picture drawn over the character, with a random blink.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/DirectDrawSurface.h"

class CRandom;

class CEyeAnimation {
 public:
  static constexpr size_t kFileSize = 1392;
  static constexpr int kFrames = 40;

  struct Frame {
    int32_t sx, sy, width, height, duration;
  };

  // Loads the 1392-byte file from the data archive and its picture, and starts at frame 0 with the given
  // offset. 0 (and nothing runs) when the file is missing or damaged, which is reported with its name.
  int Start(std::string_view fileName, int offsetX, int offsetY);
  // The same from the file's bytes.
  int StartFromBytes(std::string_view fileName, const uint8_t* bytes, size_t size, int offsetX, int offsetY);
  void Stop();

  bool IsActive() const { return m_active != 0; }
  const char* FileName() const { return m_fileName; }
  int OffsetX() const { return m_offsetX; }
  int OffsetY() const { return m_offsetY; }
  int FrameIndex() const { return m_frame; }
  int Tick() const { return m_tick; }
  int Repeats() const { return m_repeat; }
  Frame FrameAt(int index) const;
  int32_t RepeatLimit() const;
  // 1: frames are drawn with ScreenBlt; otherwise alpha-blended.
  bool UsesScreenBlend() const { return m_data[1389] == 1; }
  CDirectDrawSurface& Picture() { return m_picture; }

  // Draws the current frame with its top-left at (x, y) + offset, then advances (and may blink).
  void Draw(CDirectDrawSurface& target, int x, int y, CRandom& random);
  // The advance part of Draw alone.
  void Advance(CRandom& random);

 private:
  int32_t m_active = 0;
  int32_t m_tick = 0;
  int32_t m_frame = 0;
  int32_t m_repeat = 0;
  std::array<uint8_t, kFileSize> m_data{};
  CDirectDrawSurface m_picture;
  char m_fileName[260] = {};
  int32_t m_offsetX = 0;
  int32_t m_offsetY = 0;
};
