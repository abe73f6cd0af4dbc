// The mouse object and the pointer in logical coordinates.
#include "app/Mouse.h"

#include "app/Draw.h"
#include "app/NVXApp.h"
#include "platform/Messages.h"
#include "platform/Window.h"

using namespace platform;

// Keeps the last pointer position and button state from the window's messages and converts the
// position on request. The wide offsets come off as each move arrives, while GetMousePosition
// applies the window size mode at every call, so a changed mode counts without a new move.
intptr_t CMouse::OnWindowMessage(Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
      // Signed: a captured pointer left of or above the client area is negative, not a huge number.
      m_x = PointX(lParam);
      m_y = PointY(lParam);
      if (m_draw && m_draw->IsWideActive()) {
        m_x -= m_draw->WideOffsetX();
        m_y -= m_draw->WideOffsetY();
      }
      m_state = static_cast<uint32_t>(wParam);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (window) window->SetMouseCapture(true);
      (message == WM_LBUTTONDOWN ? m_leftDown : m_rightDown) = 1;
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (window) window->SetMouseCapture(false);
      (message == WM_LBUTTONUP ? m_leftDown : m_rightDown) = 0;
      break;
    default:
      break;
  }
  return 0;
}

// Both axes use the width's factor: with logical width 1024, mode 1 turns (320, 240) into (512,
// 384). The product is 64-bit so that it cannot overflow before the division.
MousePoint ScaleMousePosition(int32_t x, int32_t y, int sizeMode, int logicalWidth) {
  int64_t divisor = sizeMode == 1 ? 640 : sizeMode == 2 ? 800 : 0;
  if (divisor == 0) return {x, y};
  return {static_cast<int32_t>(int64_t{x} * logicalWidth / divisor),
          static_cast<int32_t>(int64_t{y} * logicalWidth / divisor)};
}

MousePoint GetMousePosition() {
  CNVXApp* app = App();
  if (!app) return {};
  const CMouse& mouse = app->Mouse();
  return ScaleMousePosition(mouse.X(), mouse.Y(), app->WindowSizeMode(), app->GetLogicalWidth());
}
