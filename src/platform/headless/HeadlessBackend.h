// The backend for tests and CI: no window system, frames kept in memory, message boxes on standard error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform {

// What the headless display claims to be: the pixel layout it reports (so every surface format can run),
// its desktop, and the full-screen modes it refuses (to exercise the fall-backs).
struct HeadlessDisplay {
  // 555, 565, 888, 8888, or 0 for a layout that matches no surface format (DIB mode).
  int formatCode = 8888;
  int desktopWidth = 1920, desktopHeight = 1080;
  std::vector<std::pair<int, int>> refusedModes;

  DisplayPixelFormat PixelFormat() const;
};

class HeadlessWindow final : public Window {
 public:
  HeadlessWindow(std::string_view title, int width, int height, const HeadlessDisplay* display = nullptr)
      : m_title(title), m_width(width), m_height(height), m_display(display) {}
  void SetTitle(std::string_view sjisTitle) override { m_title = sjisTitle; }
  std::string Title() const override { return m_title; }
  void SetClientSize(int width, int height) override {
    m_width = width;
    m_height = height;
  }
  void GetClientSize(int& width, int& height) const override {
    width = m_fullScreen ? m_modeWidth : m_width;
    height = m_fullScreen ? m_modeHeight : m_height;
  }
  void Show() override { m_shown = true; }
  void Destroy() override { m_open = false; }
  bool IsOpen() const override { return m_open; }
  void Present(const FrameView& frame) override;
  FrameMemory LendFrame(int width, int height) override;
  bool SetFullScreen(bool fullScreen) override {
    if (fullScreen) return EnterFullScreen(m_width, m_height);
    m_fullScreen = false;
    return true;
  }
  bool IsFullScreen() const override { return m_fullScreen; }
  bool EnterFullScreen(int width, int height) override;
  DisplayPixelFormat GetDisplayPixelFormat() const override;
  void GetDesktopSize(int& width, int& height) const override;
  void Minimize() override { m_minimized = true; }
  void SetMouseCapture(bool capture) override { m_captured = capture; }
  bool ReadBack(std::vector<uint8_t>& xrgb, int& width, int& height) override;
  bool Minimized() const { return m_minimized; }
  bool MouseCaptured() const { return m_captured; }

  // The last presented frame, tightly packed XRGB rows.
  const std::vector<uint8_t>& LastFrame() const { return m_frame; }
  int FrameWidth() const { return m_frameWidth; }
  int FrameHeight() const { return m_frameHeight; }
  int PresentCount() const { return m_presents; }
  bool Shown() const { return m_shown; }

  // Called after each present with the frame's number (1 for the first) — the harness dumps frames here.
  std::function<void(int number, const FrameView& frame)> onPresent;

 private:
  std::string m_title;
  int m_width, m_height;
  int m_modeWidth = 0, m_modeHeight = 0;
  const HeadlessDisplay* m_display;
  bool m_open = true, m_shown = false, m_fullScreen = false, m_minimized = false, m_captured = false;
  std::vector<uint8_t> m_frame;
  int m_frameWidth = 0, m_frameHeight = 0, m_presents = 0;
};

class HeadlessBackend final : public Backend {
 public:
  const char* Name() const override { return "headless"; }
  bool IsHeadless() const override { return true; }
  std::unique_ptr<Window> CreateWindow(std::string_view sjisTitle, int width, int height) override;
  void PumpEvents(MessageQueue& queue) override;
  MessageBoxResult ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText, MessageBoxIcon icon,
                                  MessageBoxButtons buttons) override;

  // Called at each pump: lets a scripted input source post the messages due this frame.
  std::function<void(MessageQueue&)> inputSource;
  // The answer given to Yes/No questions (there is nobody to ask).
  MessageBoxResult answer = MessageBoxResult::Yes;
  // Given to every window made from here on (see HeadlessWindow::onPresent).
  std::function<void(int number, const FrameView& frame)> onPresent;
  // The display every window of this backend reports; may be changed while windows exist.
  HeadlessDisplay display;
  // Every message box shown, "caption: text" in UTF-8, for tests.
  std::vector<std::string> shownBoxes;
  bool printBoxes = true;
};

}  // namespace platform
