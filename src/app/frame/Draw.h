// The presentation object: shows the composed frame once per frame and paces the frame rate.
#pragma once

#include <cstdint>
#include <vector>

#include "app/NamedObject.h"
#include "app/Task.h"
#include "app/frame/FrameLimiter.h"

class CNVXWindow;

class CDraw : public CTaskNode, public CNamedObject {
 public:
  CDraw();

  int Init(CNVXWindow* window, int width, int height, int fullScreen, int placement, int directDrawOff,
           int wideAllowed);
  void SetWideSize(int wideWidth, int wideHeight, int normalWidth, int normalHeight, int offsetX, int offsetY);
  void SetFrameRate(uint32_t fps);
  uint32_t FrameRate() const { return m_limiter.FrameRate(); }
  // Callback 0, the last task of pass 0: present, then wait for the frame limiter.
  uint32_t Flip();
  void Present();
  // Frames presented since start.
  uint64_t PresentCount() const { return m_presentCount; }

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  CNVXWindow* m_window = nullptr;
  int m_width = 1024, m_height = 768;
  int m_fullScreen = 0;
  int m_wideAllowed = 0;
  int m_wideWidth = 1024, m_wideHeight = 768, m_offsetX = 0, m_offsetY = 0;
  CFrameLimiter m_limiter;
  std::vector<uint8_t> m_frame;  // XRGB picture shown until the back-buffer surface is presented
  uint64_t m_presentCount = 0;
};
