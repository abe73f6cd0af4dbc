// The mouse object: keeps the pointer position from the window messages, and GetMousePosition, the
// pointer in logical 1024 x 768 coordinates that every screen hit-tests with.
#pragma once

#include <cstdint>

#include "core/NamedObject.h"

class CDraw;

struct MousePoint {
  int32_t x = 0;
  int32_t y = 0;
};

class CMouse : public CNamedObject {
 public:
  CMouse() { m_name = "CMouse"; }

  // Wide full screen shifts the picture; the presentation object tells by how much.
  void SetDraw(const CDraw* draw) { m_draw = draw; }

  // Mouse moves store the position; a button press captures the mouse, its release frees it. Returns 0.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Client coordinates, less the wide offsets while wide full screen is active.
  int32_t X() const { return m_x; }
  int32_t Y() const { return m_y; }
  uint32_t State() const { return m_state; }
  bool LeftDown() const { return m_leftDown != 0; }
  bool RightDown() const { return m_rightDown != 0; }

 private:
  const CDraw* m_draw = nullptr;
  int32_t m_x = 0, m_y = 0;
  uint32_t m_state = 0;
  int32_t m_leftDown = 0, m_rightDown = 0;
};

// A stored position in logical coordinates: window size mode 1 (640 x 480) scales by logical width / 640,
// mode 2 (800 x 600) by logical width / 800, truncated towards zero; mode 0 leaves it as it is.
MousePoint ScaleMousePosition(int32_t x, int32_t y, int sizeMode, int logicalWidth);
// The application's pointer in logical coordinates.
MousePoint GetMousePosition();
