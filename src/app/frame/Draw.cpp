// Presentation.
#include "app/frame/Draw.h"

#include "app/EngineClock.h"
#include "app/frame/NVXWindow.h"
#include "platform/Messages.h"

// Hands a pixel buffer in memory to the window and then waits on the frame limiter; both steps
// hang on callback 0, so one run of pass 0 does them in that order. Init must come first, since
// Present does nothing without a window.
CDraw::CDraw() {
  m_description = "CDraw::Flip";
  m_name = "CDraw";
  SetCallback(0, [this] { return Flip(); });
}

int CDraw::Init(CNVXWindow* window, int width, int height, int fullScreen, int, int, int wideAllowed) {
  m_window = window;
  m_width = width;
  m_height = height;
  m_fullScreen = fullScreen;
  m_wideAllowed = wideAllowed;
  // Four bytes per pixel, zero-filled; widening to size_t first keeps the product from overflowing
  // int.
  m_frame.assign(static_cast<size_t>(width) * height * 4, 0);
  SetFrameRate(30);
  return 1;
}

void CDraw::SetWideSize(int wideWidth, int wideHeight, int, int, int offsetX, int offsetY) {
  m_wideWidth = wideWidth;
  m_wideHeight = wideHeight;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
}

void CDraw::SetFrameRate(uint32_t fps) {
  m_limiter.SetFrameRate(fps, EngineNow());
}

uint32_t CDraw::Flip() {
  Present();
  m_limiter.Wait(EngineClock());
  return 0;
}

void CDraw::Present() {
  if (!m_window || !m_window->Handle()) return;
  platform::FrameView view{m_frame.data(), m_width, m_height, m_width * 4};
  m_window->Handle()->Present(view);
  ++m_presentCount;
}

intptr_t CDraw::OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) {
  return 0;
}
