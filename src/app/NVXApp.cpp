// The base application.
#include "app/NVXApp.h"

#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "core/Settings.h"

// Ties the window, presentation, sound and input to one message queue and runs the program until
// WM_QUIT. The constructor registers this object's parts with the engine's globals; Init then
// creates the window, sets up what depends on it, and returns only after MainLoop has ended. The
// base MainLoop just pumps messages, so RunFrame is left for a derived loop to call.
static CNVXApp* g_app = nullptr;
CNVXApp* App() {
  return g_app;
}
void SetApp(CNVXApp* app) {
  g_app = app;
}

CNVXApp::CNVXApp(platform::Backend& backend, platform::Clock& clock) : m_backend(backend), m_clock(clock) {
  m_name = "CNVXApp";
  SetEngineClock(&m_clock);
  CTask::SetContext(&m_tasks, &m_window.Hooks());
  // The presentation reads these two fields through pointers, so they must be set before a call to
  // SetFullScreen, as SetDisplayMode does.
  m_draw.BindDisplayOptions(&m_windowSizeMode, &m_filter);
  m_mouse.SetDraw(&m_draw);
  SetSoundManager(&m_sound);
}

CNVXApp::~CNVXApp() {
  // Runs before the members are destroyed, so the task context no longer points at them when they
  // go.
  CTask::SetContext(nullptr, nullptr);
  if (g_app == this) g_app = nullptr;
  SetEngineClock(nullptr);
}

intptr_t CNVXApp::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  if (message == platform::WM_DESTROY) PostQuitMessage();
  return 0;
}

bool CNVXApp::MainLoop() {
  while (PumpMessage()) m_clock.Sleep(1);
  return true;
}

void CNVXApp::GetWindowClientSize(int& width, int& height) const {
  ClientSizeOfMode(m_windowSizeMode, m_logicalWidth, m_logicalHeight, width, height);
}

// A new filter is stored but does not by itself switch the display; in the window that takes a new
// size mode, force 1 or leaving full screen.
void CNVXApp::SetDisplayMode(int fullScreen, int wide, int sizeMode, int filter, int force) {
  m_filter = filter;
  int changed = 0;
  if (sizeMode != m_windowSizeMode || force == 1) {
    m_windowSizeMode = sizeMode;
    changed = 1;
  }
  if (!fullScreen) {
    if (m_draw.IsFullScreen() || changed) m_draw.SetFullScreen(0);
    return;
  }
  m_windowSizeMode = 0;
  if (!wide) {
    m_draw.SetFullScreen(1);
    return;
  }
  if (m_draw.SetWideFullScreen(1) == 0) return;
  int wideWidth = m_draw.WideWidth(), wideHeight = m_draw.WideHeight();
  // Centres the picture in the narrower size: 1280 against 1024 leaves 128 on each side.
  m_draw.SetWideSize(1280, wideHeight);
  if (m_draw.SetWideFullScreen(1) == 0) return;
  // Puts the first wide size back, so that a later request tries it again before 1280.
  m_draw.SetWideSize(wideWidth, wideHeight);
  m_draw.SetFullScreen(1);
}

void CNVXApp::MinimizeWindow() {
  m_filter = 1;
  int previousMode = m_windowSizeMode;
  m_windowSizeMode = 0;
  if (m_draw.IsFullScreen() || previousMode != 0) m_draw.SetFullScreen(0);
  if (platform::Window* window = WindowHandle()) window->Minimize();
}

bool CNVXApp::PumpMessage() {
  m_backend.PumpEvents(m_queue);
  auto message = m_queue.Take();
  // An empty queue also returns true; only WM_QUIT ends the loop.
  if (!message) return true;
  if (message->message == platform::WM_QUIT) return false;
  m_window.WindowProc(message->message, message->wParam, message->lParam);
  return true;
}

void CNVXApp::RunFrame() {
  // On the virtual clock the stream refills due by now run here.
  m_sound.RunDueTimers();
  m_tasks.BeginFrame();
  m_tasks.RunPass(0);
  m_tasks.RunPass(1);
  m_tasks.EndFrame();
  ++m_frameCount;
}

bool CNVXApp::Init(const AppInitParams& params) {
  m_windowSizeMode = params.sizeMode;
  m_filter = 0;
  m_logicalWidth = params.width;
  m_logicalHeight = params.height;
  // With the default sizes the offsets are (1360 - 1024) / 2 = 168 and 0.
  if (params.wideAllowed)
    m_draw.SetWideSize(params.wideWidth, params.wideHeight, params.width, params.height,
                       (params.wideWidth - params.width) / 2, (params.wideHeight - params.height) / 2);
  DebugLog().Printf("CreateWindow");
  if (!m_window.Create(m_backend, m_title)) {
    platform::ShowMessageBox("err", "Create Window error.");
    return false;
  }
  DebugLog().Printf("CreateWindow done");
  SetApp(this);
  Hooks().AddHook(this);
  DebugLog().Printf("CDraw Initializing");
  if (!m_draw.Init(&m_window, params.width, params.height, params.fullScreen ? 1 : 0, params.placement, 0,
                   params.wideAllowed ? 1 : 0))
    return false;
  DebugLog().Printf("CDraw Initalized");
  Hooks().AddHook(&m_draw.BackBuffer());
  // A sound failure is only logged, and start-up goes on.
  if (m_sound.Init(m_audioDevice) != 0) DebugLog().Printf("CSoundManager: no sound");
  Hooks().AddHook(&m_sound);
  Hooks().AddHook(&m_mouse);
  int clientWidth = 0, clientHeight = 0;
  GetWindowClientSize(clientWidth, clientHeight);
  m_window.SetClientSize(clientWidth, clientHeight);
  m_window.Centre();
  m_window.Show();
  bool ran = MainLoop();
  m_window.Destroy();
  return ran;
}
