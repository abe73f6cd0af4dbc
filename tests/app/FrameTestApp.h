// An application on the headless backend whose main loop is the test's body, for presentation and input
// tests that need the whole frame (window, presentation, hook list, mouse).
#pragma once

#include <functional>

#include "app/NVXApp.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessBackend.h"

namespace frametest {

class FrameApp : public CNVXApp {
 public:
  FrameApp(platform::HeadlessBackend& backend, platform::VirtualClock& clock) : CNVXApp(backend, clock) {}
  bool MainLoop() override {
    if (body) body(*this);
    return true;
  }
  platform::HeadlessWindow& Headless() { return *static_cast<platform::HeadlessWindow*>(WindowHandle()); }
  // Sends a message through the window procedure, as the frame loop does.
  intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return m_window.WindowProc(message, wParam, lParam);
  }
  void Frame() { RunFrame(); }

  std::function<void(FrameApp&)> body;
};

// Runs `body` inside an application of this program's shape (1024 x 768, wide 1360 x 768 allowed) on a
// display that reports `display`.
inline void RunApp(const platform::HeadlessDisplay& display, const std::function<void(FrameApp&)>& body) {
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  backend.display = display;
  platform::VirtualClock clock(1000);
  FrameApp app(backend, clock);
  app.body = body;
  EXPECT_TRUE(app.Init(AppInitParams{}));
}

inline void RunApp(const std::function<void(FrameApp&)>& body) {
  RunApp(platform::HeadlessDisplay{}, body);
}

// The XRGB value of a pixel of the last presented frame.
inline uint32_t FramePixel(FrameApp& app, int x, int y) {
  const auto& frame = app.Headless().LastFrame();
  size_t at = (static_cast<size_t>(y) * app.Headless().FrameWidth() + x) * 4;
  return uint32_t(frame[at]) | uint32_t(frame[at + 1]) << 8 | uint32_t(frame[at + 2]) << 16;
}

}  // namespace frametest
