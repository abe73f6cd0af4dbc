// The window the program draws into, as every backend (SDL2 or headless) provides it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Messages.h"

namespace platform {

// A frame to show: 32-bit pixels, blue in the low byte (XRGB), `pitch` in bytes.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  // The part that changed since the previous present (right and bottom exclusive); by default the whole
  // frame. An empty rectangle means nothing changed: the window may show what it already has.
  int changedLeft = 0, changedTop = 0, changedRight = 1 << 30, changedBottom = 1 << 30;
};

// Memory a window keeps its picture in, lent to the presentation to draw the next frame straight into.
struct FrameMemory {
  uint8_t* pixels = nullptr;  // null: the window keeps none, and Present copies the frame it is given
  int pitch = 0;
  bool kept = false;  // the memory still holds the frame presented last
};

// The display's pixel layout, from which the presentation layer derives the format code of every surface.
struct DisplayPixelFormat {
  int bitsPerPixel = 32;
  uint32_t redMask = 0xFF0000, greenMask = 0x00FF00, blueMask = 0x0000FF;
};

class Window {
 public:
  virtual ~Window() = default;
  virtual void SetTitle(std::string_view sjisTitle) = 0;
  virtual std::string Title() const = 0;  // Shift_JIS
  virtual void SetClientSize(int width, int height) = 0;
  virtual void GetClientSize(int& width, int& height) const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  virtual bool IsOpen() const = 0;
  // Shows `frame` in the client area, stretched to it.
  virtual void Present(const FrameView& frame) = 0;
  // The window's own picture memory for a frame of width x height XRGB, where it keeps one: a frame
  // drawn there and handed to Present is shown without being copied. Valid until the next call.
  virtual FrameMemory LendFrame(int width, int height) {
    (void)width, (void)height;
    return {};
  }
  // Full screen with the picture scaled and centred on black; false when the display refuses.
  virtual bool SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;

  // Full screen at a display mode of width x height. The desktop keeps its own mode: the picture is
  // scaled to the screen and centred on black, and mouse positions are reported in width x height, so
  // the game sees exactly that mode. False when the display refuses it.
  virtual bool EnterFullScreen(int width, int height) {
    (void)width, (void)height;
    return SetFullScreen(true);
  }
  virtual DisplayPixelFormat GetDisplayPixelFormat() const { return {}; }
  // The desktop's size.
  virtual void GetDesktopSize(int& width, int& height) const { width = 1920, height = 1080; }
  virtual void Minimize() {}
  // While captured, mouse messages keep coming when the pointer leaves the client area.
  virtual void SetMouseCapture(bool capture) { (void)capture; }
  // Reads back the picture the window shows now, as XRGB rows of width * 4 bytes; false when unsupported.
  virtual bool ReadBack(std::vector<uint8_t>& xrgb, int& width, int& height) {
    (void)xrgb, (void)width, (void)height;
    return false;
  }
};

}  // namespace platform
