// The window, message boxes and the backend that makes them (SDL2 or headless).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Messages.h"

namespace platform {

// A frame to show: 32-bit pixels, blue in the low byte (XRGB), `pitch` in bytes.
struct FrameView {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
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
  // Full screen with the picture scaled and centred on black; false when the display refuses.
  virtual bool SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
};

enum class MessageBoxIcon { Error, Warning, Information };
enum class MessageBoxButtons { Ok, YesNo, YesNoCancel };
enum class MessageBoxResult { Ok, Yes, No, Cancel };

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* Name() const = 0;
  virtual bool IsHeadless() const = 0;
  virtual std::unique_ptr<Window> CreateWindow(std::string_view sjisTitle, int width, int height) = 0;
  // Turns pending native events into window messages. Called once per frame before the queue is read.
  virtual void PumpEvents(MessageQueue& queue) = 0;
  // Shows a modal message box; texts are Shift_JIS.
  virtual MessageBoxResult ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText, MessageBoxIcon icon,
                                          MessageBoxButtons buttons) = 0;
};

// The backend in use; until one is set, a headless one that prints message boxes to standard error.
Backend& CurrentBackend();
void SetCurrentBackend(Backend* backend);

inline MessageBoxResult ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText,
                                       MessageBoxIcon icon = MessageBoxIcon::Error,
                                       MessageBoxButtons buttons = MessageBoxButtons::Ok) {
  return CurrentBackend().ShowMessageBox(sjisCaption, sjisText, icon, buttons);
}

}  // namespace platform
