// SDL2 window with a streaming texture; key and mouse events become the engine's window messages.
#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include "platform/Sjis.h"

namespace platform {
namespace {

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
    default:
      return 0;
  }
}

class SdlWindow final : public Window {
 public:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, std::string_view title)
      : m_window(window), m_renderer(renderer), m_title(title) {}
  ~SdlWindow() override { Destroy(); }

  void SetTitle(std::string_view sjisTitle) override {
    m_title = sjisTitle;
    if (m_window) SDL_SetWindowTitle(m_window, SjisToUtf8(m_title).c_str());
  }
  std::string Title() const override { return m_title; }
  void SetClientSize(int width, int height) override {
    if (!m_window) return;
    m_clientWidth = width;
    m_clientHeight = height;
    if (!m_fullScreen) {
      SDL_SetWindowSize(m_window, width, height);
      SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
  }
  void GetClientSize(int& width, int& height) const override {
    width = m_clientWidth;
    height = m_clientHeight;
  }
  void Show() override {
    if (m_window) SDL_ShowWindow(m_window);
  }
  void Destroy() override {
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    m_texture = nullptr;
    m_renderer = nullptr;
    m_window = nullptr;
  }
  bool IsOpen() const override { return m_window != nullptr; }
  void Present(const FrameView& frame) override {
    if (!m_renderer) return;
    if (!m_texture || frame.width != m_textureWidth || frame.height != m_textureHeight) {
      if (m_texture) SDL_DestroyTexture(m_texture);
      m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                    frame.height);
      m_textureWidth = frame.width;
      m_textureHeight = frame.height;
    }
    if (!m_texture) return;
    SDL_UpdateTexture(m_texture, nullptr, frame.pixels, frame.pitch);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    // The picture keeps its aspect ratio, centred on black (full screen on any monitor).
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m_renderer, &outW, &outH);
    int w = outW, h = outW * frame.height / frame.width;
    if (h > outH) h = outH, w = outH * frame.width / frame.height;
    SDL_Rect dst{(outW - w) / 2, (outH - h) / 2, w, h};
    SDL_RenderCopy(m_renderer, m_texture, nullptr, &dst);
    SDL_RenderPresent(m_renderer);
  }
  bool SetFullScreen(bool fullScreen) override {
    if (!m_window) return false;
    if (SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    m_fullScreen = fullScreen;
    if (!fullScreen) SetClientSize(m_clientWidth, m_clientHeight);
    return true;
  }
  bool IsFullScreen() const override { return m_fullScreen; }

 private:
  SDL_Window* m_window;
  SDL_Renderer* m_renderer;
  SDL_Texture* m_texture = nullptr;
  int m_textureWidth = 0, m_textureHeight = 0;
  int m_clientWidth = 400, m_clientHeight = 400;
  bool m_fullScreen = false;
  std::string m_title;
};

class SdlBackend final : public Backend {
 public:
  ~SdlBackend() override { SDL_Quit(); }
  const char* Name() const override { return "sdl"; }
  bool IsHeadless() const override { return false; }

  std::unique_ptr<Window> CreateWindow(std::string_view sjisTitle, int width, int height) override {
    SDL_Window* window = SDL_CreateWindow(SjisToUtf8(sjisTitle).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          width, height, SDL_WINDOW_HIDDEN);
    if (!window) return nullptr;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
      SDL_DestroyWindow(window);
      return nullptr;
    }
    m_window = window;
    return std::make_unique<SdlWindow>(window, renderer, sjisTitle);
  }

  void PumpEvents(MessageQueue& queue) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) Translate(e, queue);
  }

  MessageBoxResult ShowMessageBox(std::string_view sjisCaption, std::string_view sjisText, MessageBoxIcon icon,
                                  MessageBoxButtons buttons) override {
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
      data.numbuttons = buttons == MessageBoxButtons::YesNo ? 2 : 3;
      data.buttons = yesNo;
    }
    int pressed = 0;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
      std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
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
        return MessageBoxResult::Ok;
    }
  }

 private:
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

  // Mouse positions in the client area's own pixels (the window may be scaled in full screen).
  intptr_t ClientPoint(int x, int y) const { return MakePointParam(x, y); }

  void Translate(const SDL_Event& e, MessageQueue& queue) {
    switch (e.type) {
      case SDL_QUIT:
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
        if (kind) queue.Post(kind, ButtonState(), ClientPoint(e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEWHEEL: {
        int delta = (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y) * 120;
        if (delta) queue.Post(WM_MOUSEWHEEL, MakeWheelParam(delta) | ButtonState(), 0);
        break;
      }
      default:
        break;
    }
  }

  SDL_Window* m_window = nullptr;
};

}  // namespace

std::unique_ptr<Backend> CreateSdlBackend(std::string* error) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  return std::make_unique<SdlBackend>();
}

}  // namespace platform
