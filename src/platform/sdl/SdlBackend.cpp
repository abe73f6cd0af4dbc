// SDL2 window with a streaming texture; key and mouse events become the engine's window messages.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/Sjis.h"
#include "platform/sdl/Letterbox.h"

namespace platform {
namespace {

// Shows frames through SDL and turns SDL events into window messages. PumpEvents feeds the events
// to Translate, which posts the matching message if there is one; mouse points first pass through
// the window's MapPoint, which undoes the scaling that Render applies. The window uploads the
// changed part of a frame to a texture kept between presents, then redraws the whole picture.
// Window and backend hold plain pointers to each other, so the backend must outlive its windows,
// and Destroy calls Forget to cut the link.
uint32_t VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<uint32_t>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<uint32_t>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<uint32_t>(key - SDLK_F1);
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return VK_RETURN;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_END:
      return VK_END;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDLK_PAUSE:
      return VK_PAUSE;
    default:
      return 0;
  }
}

class SdlBackend;

// Owns the SDL window, renderer and texture. The size the game sees is separate from the real one:
// the client size in a window, the mode size in full screen, with Render scaling between them.
class SdlWindow final : public Window {
 public:
  SdlWindow(SdlBackend* backend, SDL_Window* window, SDL_Renderer* renderer, std::string_view title, int width,
            int height)
      : m_backend(backend),
        m_window(window),
        m_renderer(renderer),
        m_clientWidth(width),
        m_clientHeight(height),
        m_title(title) {}
  ~SdlWindow() override { Destroy(); }

  // The title is kept as given, in Shift-JIS, and converted just for SDL, which takes UTF-8.
  void SetTitle(std::string_view sjisTitle) override {
    m_title = sjisTitle;
    if (m_window) SDL_SetWindowTitle(m_window, SjisToUtf8(m_title).c_str());
  }
  std::string Title() const override { return m_title; }
  // In full screen the size is kept for the return to the window.
  void SetClientSize(int width, int height) override {
    if (!m_window || width <= 0 || height <= 0) return;
    m_clientWidth = width;
    m_clientHeight = height;
    if (!m_fullScreen) {
      SDL_SetWindowSize(m_window, width, height);
      SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  void GetClientSize(int& width, int& height) const override {
    width = m_fullScreen ? m_modeWidth : m_clientWidth;
    height = m_fullScreen ? m_modeHeight : m_clientHeight;
  }
  void Show() override {
    if (m_window) SDL_ShowWindow(m_window);
  }
  void Destroy() override;
  bool IsOpen() const override { return m_window != nullptr; }

  void Present(const FrameView& frame) override {
    // After Destroy the renderer is null, so a late present does nothing.
    if (!m_renderer || !frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    // A new texture has no defined contents, so its first upload must cover the whole frame and
    // not just the changed part.
    bool whole = false;
    if (!m_texture || frame.width != m_textureWidth || frame.height != m_textureHeight) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture =
          SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, frame.width, frame.height);
      m_textureWidth = frame.width;
      m_textureHeight = frame.height;
      whole = true;
    }
    // If creation failed, the null texture makes the next present try again.
    if (!m_texture) return;
    // The changed area is clipped to the frame, with right and bottom exclusive: left -8 and right
    // 40 upload columns 0 to 39. An empty area skips the upload.
    int left = whole ? 0 : std::max(frame.changedLeft, 0), top = whole ? 0 : std::max(frame.changedTop, 0);
    int right = whole ? frame.width : std::min(frame.changedRight, frame.width);
    int bottom = whole ? frame.height : std::min(frame.changedBottom, frame.height);
    if (right > left && bottom > top) {
      SDL_Rect rect{left, top, right - left, bottom - top};
      // The source pointer is moved to the area's first pixel, at 4 bytes a pixel; the pitch still
      // steps over whole frame rows.
      SDL_UpdateTexture(m_texture, &rect, frame.pixels + static_cast<ptrdiff_t>(top) * frame.pitch + left * 4,
                        frame.pitch);
    }
    // Drawn even when nothing was uploaded, because SDL does not promise to keep the back buffer's
    // contents after a present.
    Render();
    SDL_RenderPresent(m_renderer);
  }

  bool SetFullScreen(bool fullScreen) override {
    if (fullScreen) return EnterFullScreen(m_clientWidth, m_clientHeight);
    if (!m_window) return false;
    // If SDL refuses, m_fullScreen stays true and the mode size stays in force.
    if (m_fullScreen && SDL_SetWindowFullscreen(m_window, 0) != 0) return false;
    m_fullScreen = false;
    // Must follow the clearing of m_fullScreen, or SetClientSize would just store the size. This
    // also applies a size that was set during full screen.
    SetClientSize(m_clientWidth, m_clientHeight);
    return true;
  }
  bool IsFullScreen() const override { return m_fullScreen; }
  bool EnterFullScreen(int width, int height) override {
    if (!m_window || width <= 0 || height <= 0) return false;
    // The monitor keeps its desktop resolution, and the requested mode is just the size the game
    // sees. When already in full screen, changing modes therefore needs no SDL call.
    if (!m_fullScreen && SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return false;
    m_fullScreen = true;
    m_modeWidth = width;
    m_modeHeight = height;
    return true;
  }
  // The streaming texture is XRGB8888: surfaces are made in 8888.
  DisplayPixelFormat GetDisplayPixelFormat() const override { return {}; }
  void GetDesktopSize(int& width, int& height) const override {
    SDL_DisplayMode mode{};
    int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    // A negative index means SDL could not tell the window's display, so the first one is asked.
    // If that fails too, a fixed size is reported.
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) {
      width = 1920, height = 1080;
      return;
    }
    width = mode.w, height = mode.h;
  }
  void Minimize() override {
    if (m_window) SDL_MinimizeWindow(m_window);
  }
  void SetMouseCapture(bool capture) override { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }
  bool ReadBack(std::vector<uint8_t>& xrgb, int& width, int& height) override {
    if (!m_renderer || !m_texture) return false;
    if (SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0 || width <= 0 || height <= 0) return false;
    // The picture is drawn again because the back buffer cannot be relied on after a present. The
    // result has the size of the renderer's output, black borders included, not that of the frame.
    Render();
    xrgb.assign(static_cast<size_t>(width) * height * 4, 0);
    bool ok = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGB888, xrgb.data(), width * 4) == 0;
    SDL_RenderPresent(m_renderer);
    return ok;
  }

  // A point in window coordinates as a point of the client area the game sees (the full-screen mode's
  // size while in full screen, else the client size, even when the window manager made it larger).
  void MapPoint(int x, int y, int& cx, int& cy) const {
    int vw = 0, vh = 0, ww = 0, wh = 0;
    GetClientSize(vw, vh);
    if (m_window) SDL_GetWindowSize(m_window, &ww, &wh);
    // Uses the window's size, since mouse events come in window coordinates. With a 640x480 client
    // in a 1920x1080 window, the picture is 1440x1080 starting at x = 240, so the point (960, 540)
    // becomes (320, 240).
    WindowToPicture(FitCentred(vw, vh, ww, wh), vw, vh, x, y, cx, cy);
  }

 private:
  // Draws the texture, kept at the aspect ratio of the client area the game sees, centred on black.
  void Render() {
    int outW = 0, outH = 0, vw = 0, vh = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    GetClientSize(vw, vh);
    // The fit follows the client area and not the texture, so a frame of another shape is
    // stretched to the client's aspect ratio.
    LetterboxRect fit = FitCentred(vw, vh, outW, outH);
    SDL_Rect dst{fit.x, fit.y, fit.width, fit.height};
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    // Clearing to black first paints the borders that the picture leaves uncovered.
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
  }

  SdlBackend* m_backend;
  // Null once destroyed, which is what IsOpen tests.
  SDL_Window* m_window;
  SDL_Renderer* m_renderer;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  int m_clientWidth, m_clientHeight;
  int m_modeWidth = 0, m_modeHeight = 0;
  bool m_fullScreen = false;
  std::string m_title;
};

// Remembers the window made last: it becomes the parent of message boxes and the one whose scaling
// is applied to mouse points.
class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override {
    // Controllers have to be closed while SDL is still running.
    for (auto& pad : m_pads) SDL_GameControllerClose(pad);
    SDL_Quit();
  }
  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }

  std::unique_ptr<Window> CreateWindow(std::string_view sjisTitle, int width, int height) override {
    // Created hidden; it appears when Show is called.
    SDL_Window* window = SDL_CreateWindow(SjisToUtf8(sjisTitle).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    // Falls back to software drawing when no accelerated renderer can be had.
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
      SDL_DestroyWindow(window);
      return nullptr;
    }
    m_window = window;
    auto made = std::make_unique<SdlWindow>(this, window, renderer, sjisTitle, width, height);
    m_sdlWindow = made.get();
    return made;
  }

  void Forget(SdlWindow* window) {
    // An older window that closes must not clear the pointers to a newer one.
    if (m_sdlWindow != window) return;
    m_sdlWindow = nullptr;
    m_window = nullptr;
  }

  void PumpEvents(MessageQueue& queue) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, queue);
  }

  MessageBoxResult ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText, MessageBoxIcon icon,
                                  MessageBoxButtons buttons) override {
    // The box data holds bare pointers into these strings, so they must live until SDL has shown
    // it.
    std::string caption = SjisToUtf8(sjisCaption), text = SjisToUtf8(sjisText);
    SDL_MessageBoxButtonData ok{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, "OK"};
    SDL_MessageBoxButtonData yesNo[3] = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
                                         {0, 2, "No"},
                                         {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 3, "Cancel"}};
    SDL_MessageBoxData data{};
    data.flags = icon == MessageBoxIcon::Error     ? SDL_MESSAGEBOX_ERROR
                 : icon == MessageBoxIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                   : SDL_MESSAGEBOX_INFORMATION;
    data.window = m_window;
    data.title = caption.c_str();
    data.message = text.c_str();
    if (buttons == MessageBoxButtons::Ok) {
      data.numbuttons = 1;
      data.buttons = &ok;
    } else {
      // A count of 2 leaves out the last entry, Cancel, so the array's order matters.
      data.numbuttons = buttons == MessageBoxButtons::YesNo ? 2 : 3;
      data.buttons = yesNo;
    }
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      // When SDL cannot show the box, the message goes to standard error, and a question counts as
      // cancelled so that nothing is agreed to unseen.
      std::fprintf(stderr, "%s: %s\n", EscapeForTerminal(caption).c_str(), EscapeForTerminal(text).c_str());
      return buttons == MessageBoxButtons::Ok ? MessageBoxResult::Ok : MessageBoxResult::Cancel;
    }
    switch (pressed) {
      case 1:
        return MessageBoxResult::Yes;
      case 2:
        return MessageBoxResult::No;
      case 3:
        return MessageBoxResult::Cancel;
      default:
        // The OK button has id 0 and ends up here.
        return MessageBoxResult::Ok;
    }
  }

 private:
  // Builds the MK_ flags that Windows mouse messages carry in wParam. SDL's mouse events do not
  // hold the Shift and Ctrl state, so SDL is asked for it.
  static uintptr_t ButtonState() {
    uint32_t buttons = SDL_GetMouseState(nullptr, nullptr);
    uintptr_t state = 0;
    if (buttons & SDL_BUTTON_LMASK) state |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) state |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) state |= MK_MBUTTON;
    SDL_Keymod mod = SDL_GetModState();
    if (mod & KMOD_SHIFT) state |= MK_SHIFT;
    if (mod & KMOD_CTRL) state |= MK_CONTROL;
    return state;
  }

  // Mouse positions in the client area the game sees (the picture may be scaled and letterboxed).
  intptr_t ClientPoint(int x, int y) const {
    int cx = x, cy = y;
    if (m_sdlWindow) m_sdlWindow->MapPoint(x, y, cx, cy);
    // Kept for TranslatePad, since controller buttons come without a position. The fields are
    // mutable because this method is const.
    m_lastX = cx, m_lastY = cy;
    return MakePointParam(cx, cy);
  }

  // Game controllers stand in for the mouse buttons and a few keys: A = left button, B = right button,
  // Start = Esc, a shoulder button = Ctrl. Clicks happen where the pointer last was.
  void TranslatePad(const SDL_ControllerButtonEvent& b, MessageQueue& queue) const {
    bool down = b.type == SDL_CONTROLLERBUTTONDOWN;
    intptr_t at = MakePointParam(m_lastX, m_lastY);
    switch (b.button) {
      case SDL_CONTROLLER_BUTTON_A:
        // The flag is set on the press and left out on the release, as Windows does for the button
        // that changed.
        queue.Post(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? uintptr_t{MK_LBUTTON} : 0, at);
        break;
      case SDL_CONTROLLER_BUTTON_B:
        queue.Post(down ? WM_RBUTTONDOWN : WM_RBUTTONUP, down ? uintptr_t{MK_RBUTTON} : 0, at);
        break;
      case SDL_CONTROLLER_BUTTON_START:
        queue.Post(down ? WM_KEYDOWN : WM_KEYUP, VK_ESCAPE);
        break;
      case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        queue.Post(down ? WM_KEYDOWN : WM_KEYUP, VK_CONTROL);
        break;
      default:
        break;
    }
  }

  void Translate(const SDL_Event& e, MessageQueue& queue) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing is posted as a request, and the window stays open until Destroy is called.
        queue.Post(WM_SYSCOMMAND, SC_CLOSE);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) queue.Post(WM_SYSCOMMAND, SC_CLOSE);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) queue.Post(WM_ACTIVATEAPP, 1);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) queue.Post(WM_ACTIVATEAPP, 0);
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) queue.Post(WM_PAINT);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        uint32_t vk = VirtualKeyOf(e.key.keysym.sym);
        // Keys without a virtual code give 0 and are dropped. Repeats of a held key set bit 30, by
        // which Windows marks a key that was already down.
        if (vk) queue.Post(e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk, e.key.repeat ? 0x40000000 : 0);
        break;
      }
      case SDL_MOUSEMOTION:
        queue.Post(WM_MOUSEMOVE, ButtonState(), ClientPoint(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        uint32_t kind = 0;
        if (e.button.button == SDL_BUTTON_LEFT) kind = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.button.button == SDL_BUTTON_RIGHT) kind = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (e.button.button == SDL_BUTTON_MIDDLE) kind = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        // Buttons other than left, right and middle leave kind at 0 and post nothing.
        if (kind) queue.Post(kind, ButtonState(), ClientPoint(e.button.x, e.button.y));
        break;
      }
      case SDL_CONTROLLERDEVICEADDED:
        // SDL also sends this event for controllers plugged in at the start, and a controller must
        // be open before its buttons are reported. The handle is kept for the destructor to close.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) m_pads.push_back(pad);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        TranslatePad(e.cbutton, queue);
        break;
      case SDL_MOUSEWHEEL: {
        // A flipped wheel reports reversed signs, which are turned back here. One notch is 120, so
        // y = -2 gives -240; a purely sideways turn gives 0 and is not posted.
        int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        if (delta) queue.Post(WM_MOUSEWHEEL, MakeWheelParam(delta) | ButtonState(), 0);
        break;
      }
      default:
        break;
    }
  }

  SDL_Window* m_window = nullptr;
  SdlWindow* m_sdlWindow = nullptr;
  std::vector<SDL_GameController*> m_pads;
  mutable int m_lastX = 0, m_lastY = 0;
};

// Defined down here because Forget needs the complete SdlBackend. The texture goes before its
// renderer, and the renderer before its window. Setting the pointers to null makes a second call
// harmless, as when the destructor runs after an explicit Destroy.
void SdlWindow::Destroy() {
  if (m_texture) SDL_DestroyTexture(m_texture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_window) SDL_DestroyWindow(m_window);
  if (m_backend) m_backend->Forget(this);
  m_texture = nullptr;
  m_renderer = nullptr;
  m_window = nullptr;
}

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  // Game controllers are optional: without them the game is played with the mouse and keys.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
  // SDL reads this hint when a texture is created, so it is set before any window exists; it
  // smooths the scaled picture.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  return std::make_unique<SdlBackend>();
}

}  // namespace platform
