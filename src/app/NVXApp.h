// The engine's base application: owns the window, the presentation object and the task list,
// creates them in Init and runs the main loop.
#pragma once

#include <cstdint>

#include "app/Draw.h"
#include "app/InputActionTable.h"
#include "app/Mouse.h"
#include "app/NVXWindow.h"
#include "core/NamedObject.h"
#include "core/Task.h"
#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "sound/SoundManager.h"

// What Init makes: the logical picture, where the back buffer lives, the first display mode and the wide
// full-screen size.
struct AppInitParams {
  int width = 1024;
  int height = 768;
  int placement = 0x800;  // the back buffer's placement flags (CDraw::Init)
  bool fullScreen = false;
  int sizeMode = 0;  // window size mode: 0 the logical size, 1 640 x 480, 2 800 x 600
  bool wideAllowed = true;
  int wideWidth = 1360;
  int wideHeight = 768;
};

class CNVXApp : public CNamedObject {
 public:
  CNVXApp(platform::Backend& backend, platform::Clock& clock);
  ~CNVXApp() override;

  // The base posts the quit message on WM_DESTROY and handles nothing else.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // The base pumps messages until WM_QUIT. False when the program stopped before its game ran (a start-up
  // step failed), true when it ran to its end.
  [[nodiscard]] virtual bool MainLoop();
  // Creates the window and the presentation, shows the window and runs MainLoop. False when the window or
  // the presentation could not be made or the main loop stopped at start-up.
  [[nodiscard]] bool Init(const AppInitParams& params);

  // Takes at most one message from the queue and dispatches it: false on WM_QUIT.
  bool PumpMessage();
  void PostQuitMessage() { m_queue.Post(platform::WM_QUIT); }

  int GetLogicalWidth() const { return m_logicalWidth; }
  int GetLogicalHeight() const { return m_logicalHeight; }
  // By window size mode: 0 the logical size, 1 640 x 480, 2 800 x 600.
  void GetWindowClientSize(int& width, int& height) const;
  int WindowSizeMode() const { return m_windowSizeMode; }
  int FilterFlag() const { return m_filter; }
  // The one entry point for changing the screen mode: window (in one of the three sizes), full screen,
  // or wide full screen with its fall-backs (1280 x 768, then plain full screen). force 1 switches even
  // when the size mode is unchanged.
  void SetDisplayMode(int fullScreen, int wide, int sizeMode, int filter, int force);
  // Back to the window at the logical size with the filter on, then minimised.
  void MinimizeWindow();

  CTaskManager& Tasks() { return m_tasks; }
  CHookList& Hooks() { return m_window.Hooks(); }
  CNVXWindow& MainWindow() { return m_window; }
  platform::Window* WindowHandle() { return m_window.Handle(); }
  CDraw& Draw() { return m_draw; }
  CMouse& Mouse() { return m_mouse; }
  CInputActionTable& InputActions() { return m_inputActions; }
  platform::MessageQueue& Queue() { return m_queue; }
  platform::Backend& Backend() { return m_backend; }
  platform::Clock& Clock() { return m_clock; }
  CSoundManager& Sound() { return m_sound; }
  // The sound output Init gives the sound manager (none: the game runs silent); it must outlive the application.
  void SetAudioDevice(platform::AudioDevice* device) { m_audioDevice = device; }
  uint32_t Now() const { return m_clock.Now(); }

  // Frames run by the frame loop so far (one per pass pair).
  uint64_t FrameCount() const { return m_frameCount; }

 protected:
  // Window creation title; the game sets its product title before Init.
  std::string m_title = "NVX";
  // One frame of the task list: BeginFrame, pass 0, pass 1, EndFrame.
  void RunFrame();

  CDraw m_draw;
  // Before the window, so that they outlive every message it sends.
  CMouse m_mouse;
  CInputActionTable m_inputActions;
  int m_logicalWidth = 1024;
  int m_logicalHeight = 768;
  CTaskManager m_tasks;
  CSoundManager m_sound;
  platform::AudioDevice* m_audioDevice = nullptr;
  CNVXWindow m_window;
  int m_windowSizeMode = 0;
  int m_filter = 0;

  platform::Backend& m_backend;
  platform::Clock& m_clock;
  platform::MessageQueue m_queue;
  uint64_t m_frameCount = 0;
};

// The global application pointer: set once the window exists, null before.
CNVXApp* App();
void SetApp(CNVXApp* app);
