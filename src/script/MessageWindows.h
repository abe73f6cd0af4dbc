// The message windows as the interpreter sees them: text goes in, pages are rendered and revealed.
#pragma once

#include <string_view>

class IMessageWindows {
 public:
  static constexpr int kWindowCount = 3;

  virtual ~IMessageWindows() = default;
  virtual bool HasText(int window) const = 0;
  virtual void AppendText(int window, std::string_view text) = 0;
  virtual void SetSpeaker(int window, std::string_view name) = 0;
  virtual void Clear(int window) = 0;
  // Re-applies the window's text settings to the renderer.
  virtual void ApplySettings(int window) = 0;
  virtual void RenderPage(int window, bool read) = 0;
  // 1 when this revealed anything.
  virtual int RevealAll(int window) = 0;
  virtual bool IsRevealed(int window) const = 0;
  // The player hides or shows the windows: each window that is not hidden starts its fade.
  virtual void StartPlayerFade() {}
};
