// The backend that makes windows, turns native events into window messages and shows message boxes.
#pragma once

#include <memory>
#include <string_view>

#include "platform/Messages.h"
#include "platform/Window.h"

namespace platform {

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
