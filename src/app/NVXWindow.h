// The main window: a platform window, the message hook list every message goes through, and the
// window procedure that hands each message to it.
#pragma once

#include <memory>
#include <string>

#include "core/NamedObject.h"
#include "platform/Backend.h"

class CNVXWindow : public CNamedObject {
 public:
  CNVXWindow() { m_name = "CNVXWindow"; }
  ~CNVXWindow() override;

  // Creates the window and registers this object first in the hook list. 0 on failure.
  int Create(platform::Backend& backend, const std::string& sjisTitle);
  void SetClientSize(int width, int height);
  void Centre() {}
  void Show();
  void Destroy();

  // The window procedure: offers the message to the hook list and returns its result.
  intptr_t WindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
  intptr_t OnWindowMessage(platform::Window*, uint32_t, uintptr_t, intptr_t) override { return 0; }

  platform::Window* Handle() const { return m_window.get(); }
  CHookList& Hooks() { return m_hooks; }

 private:
  std::unique_ptr<platform::Window> m_window;
  CHookList m_hooks;
};
