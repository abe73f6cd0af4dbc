// The presentation object: shows the back buffer in the window once per frame (the changed part, or the
// whole picture scaled), paces the frame rate, and switches between the window, full screen and wide
// full screen.
#pragma once

#include <cstdint>
#include <vector>

#include "app/DirectDrawManager.h"
#include "app/FrameLimiter.h"
#include "core/NamedObject.h"
#include "core/Task.h"
#include "graphics/DIB.h"
#include "graphics/DirectDrawSurface.h"

class CNVXWindow;

// The client size of a window size mode: 640 x 480 (1), 800 x 600 (2), else the display size.
void ClientSizeOfMode(int sizeMode, int displayWidth, int displayHeight, int& width, int& height);

class CDraw : public CTaskNode, public CNamedObject {
 public:
  // The result of a refused display change (0 is success).
  static constexpr int kDisplayChangeFailed = -1;

  CDraw();
  ~CDraw() override;

  int Init(CNVXWindow* window, int width, int height, int fullScreen, int placement, int directDrawOff,
           int wideAllowed);
  // The window size mode and filter flag live in the application; the presentation reads and sets them
  // there. Unbound, it keeps its own.
  void BindDisplayOptions(int* windowSizeMode, int* filter);
  void SetWideSize(int wideWidth, int wideHeight, int normalWidth, int normalHeight, int offsetX, int offsetY);
  // A wide size with the picture centred in it (the fall-back from 1360 x 768 to 1280 x 768).
  void SetWideSize(int wideWidth, int wideHeight);

  void SetFrameRate(uint32_t fps);
  uint32_t FrameRate() const { return m_limiter.FrameRate(); }
  // Callback 0, the last task of pass 0: present, then wait for the frame limiter.
  uint32_t Flip();
  void Present();

  // Full screen at the window size mode's resolution (flag 1) or back to the window (0). 0 on success.
  int SetFullScreen(int flag);
  // Full screen at the wide size with black borders (1), or back to the window (0). 0 on success.
  int SetWideFullScreen(int flag);
  int IsFullScreen() const { return m_fullScreen; }
  int IsWideActive() const { return m_wideActive; }
  int IsWideAllowed() const { return m_wideAllowed; }
  int WideWidth() const { return m_wideWidth; }
  int WideHeight() const { return m_wideHeight; }
  int WideOffsetX() const { return m_offsetX; }
  int WideOffsetY() const { return m_offsetY; }
  // The client size of the window size mode: 640 x 480, 800 x 600, or the display size.
  void GetClientSize(int& width, int& height) const;

  CDirectDrawSurface& BackBuffer() { return m_back; }
  CDirectDrawSurface& Primary() { return m_primary; }
  CDirectDrawManager& Manager() { return m_manager; }
  // The logical picture (the back buffer's top-left display-size part) as XRGB rows of width * 4 bytes.
  bool CaptureLogical(std::vector<uint8_t>& xrgb, int& width, int& height);

  // Frames handed to the window, and how many of them copied anything from the back buffer.
  uint64_t PresentCount() const { return m_presentCount; }
  uint64_t CopyCount() const { return m_copyCount; }

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  int SizeMode() const { return m_sizeMode ? *m_sizeMode : m_ownSizeMode; }
  int Filter() const { return m_filter ? *m_filter : m_ownFilter; }
  platform::Window* Handle() const;
  // The size of the picture handed to the window in the current mode.
  void PictureSize(int& width, int& height) const;
  bool EnsurePrimary(int width, int height);
  // After a mode change the window's picture is made again and everything must be copied.
  void AfterDisplayChange();
  void ReportFlipError(int result);

  CNVXWindow* m_window = nullptr;
  int m_desktopWidth = 0, m_desktopHeight = 0;
  int m_width = 1024, m_height = 768;  // the display size: the logical picture
  int m_fullScreen = 0;
  int m_changing = 0;
  CFrameLimiter m_limiter;
  // Declared before the surfaces, so that they leave its registry before it goes.
  CDirectDrawManager m_manager;
  CDirectDrawSurface m_primary;  // the picture the window shows, XRGB, where the window lends no memory
  CDirectDrawSurface m_back;
  CDirectDrawSurface m_scaled;  // the filtered picture of the smaller window sizes
  CDIB m_gdiPicture;            // keeps the picture while the display changes
  int m_wideAllowed = 0;
  int m_wideActive = 0;
  int m_offsetX = 0, m_offsetY = 0;
  int m_wideWidth = 1024, m_wideHeight = 768;
  int* m_sizeMode = nullptr;
  int* m_filter = nullptr;
  int m_ownSizeMode = 0, m_ownFilter = 0;
  bool m_copyAll = true;
  bool m_drewIntoWindow = false;  // the last frame was drawn into the window's lent memory
  uint64_t m_presentCount = 0;
  uint64_t m_copyCount = 0;
};
