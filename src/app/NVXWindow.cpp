// The main window.
#include "app/NVXWindow.h"

// Owns the platform window and sends its messages through one hook list; destruction goes through
// Destroy, so hooks still hear WM_DESTROY when the window is open.
CNVXWindow::~CNVXWindow() {
  Destroy();
}

int CNVXWindow::Create(platform::Backend& backend, const std::string& sjisTitle) {
  m_window = backend.CreateWindow(sjisTitle, 400, 400);
  if (!m_window) return 0;
  m_hooks.AddHook(this);
  return 1;
}

void CNVXWindow::SetClientSize(int width, int height) {
  if (m_window) m_window->SetClientSize(width, height);
}

void CNVXWindow::Show() {
  if (m_window) m_window->Show();
}

void CNVXWindow::Destroy() {
  if (m_window && m_window->IsOpen()) {
    // Hooks are told before the platform window goes, while the handle passed to them is still
    // open.
    WindowProc(platform::WM_DESTROY, 0, 0);
    m_window->Destroy();
  }
}

intptr_t CNVXWindow::WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return m_hooks.Dispatch(m_window.get(), message, wParam, lParam);
}
