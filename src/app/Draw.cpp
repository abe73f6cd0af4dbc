// Presentation and display modes.
#include "app/Draw.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "app/NVXWindow.h"
#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "graphics/BlendTables.h"
#include "graphics/Clip.h"
#include "graphics/PixelFormat.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"

namespace {

// XRGB words of every 16-bit pixel of a format, built on first use: one lookup a pixel.
template <class F>
const uint32_t* WideningTable() {
  // A static inside a template: each 16-bit format has its own table of 65536 words (256 KB),
  // filled by the first call and kept until the program ends.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(65536);
    for (uint32_t p = 0; p < 65536; ++p) {
      uint8_t bgr[3];
      F::ToBgr(p, bgr);
      // Blue goes into the lowest byte: bgr {1, 2, 3} becomes 0x00030201.
      t[p] = uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
    }
    return t;
  }();
  return table.data();
}

// One row of n pixels of a format as XRGB words; the fourth byte of 8888 is not shown.
template <class F>
void RowToXrgb(const uint8_t* __restrict s, uint8_t* __restrict d, int n) {
  // Shared by the vector loop and the loop after it. With n = 10, SSE2 converts pixels 0 to 7 and
  // the scalar loop 8 and 9; without SSE2 the scalar loop does them all.
  int i = 0;
  if constexpr (F::kCode == pixel::kFormat8888) {
#if defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(0x00FFFFFF);
    for (; i + 4 <= n; i += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4),
                       _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4)), mask));
#endif
    for (; i < n; ++i) {
      uint32_t v;
      // memcpy instead of a pointer cast, because nothing here guarantees that a row is aligned to
      // four bytes.
      std::memcpy(&v, s + i * 4, 4);
      v &= 0xFFFFFF;
      std::memcpy(d + i * 4, &v, 4);
    }
  } else if constexpr (F::kBytes == 3) {
    for (; i < n; ++i) {
      uint32_t v = uint32_t(s[i * 3]) | uint32_t(s[i * 3 + 1]) << 8 | uint32_t(s[i * 3 + 2]) << 16;
      std::memcpy(d + i * 4, &v, 4);
    }
  } else {
    const uint32_t* table = WideningTable<F>();
    for (; i < n; ++i) {
      uint32_t v = table[F::Load(s + i * 2)];
      std::memcpy(d + i * 4, &v, 4);
    }
  }
}

// Copies (sx, sy, w, h) of a surface to (dx, dy) of an XRGB picture of dw x dh, converting from the
// surface's format and clipping to both. False when the surface has no pixels or an unknown format.
bool CopyToXrgb(CDirectDrawSurface& src, int sx, int sy, int w, int h, uint8_t* dst, int dstPitch, int dw, int dh,
                int dx, int dy) {
  pixel::Clip2 c;
  // A rectangle clipped away entirely counts as success: there was nothing to copy, and Present
  // should not report an error for it.
  if (!pixel::ClipBlit(dx, dy, w, h, dw, dh, sx, sy, src.GetWidth(), src.GetHeight(), &c)) return true;
  uint8_t* pixels = src.Lock();
  if (!pixels) return false;
  const ptrdiff_t pitch = src.GetPitch();
  // The 0 is the result for a format WithFormat does not know, and it becomes false below. The
  // lambda uses its argument only for its type, which picks the row converter.
  int ok = pixel::WithFormat(src.GetPixelFormat(), 0, [&](auto format) {
    using F = decltype(format);
    for (int j = 0; j < c.h; ++j)
      RowToXrgb<F>(pixels + (c.sy + j) * pitch + c.sx * F::kBytes,
                   dst + static_cast<ptrdiff_t>(c.dy + j) * dstPitch + c.dx * 4, c.w);
    return 1;
  });
  // Reached for unknown formats too, so each successful Lock is paired.
  src.Unlock();
  return ok != 0;
}

const char* MessageName(uint32_t message) {
  return message == platform::WM_DISPLAYCHANGE ? "WM_DISPLAYCHANGE" : "WM_NULL";
}

}  // namespace

CDraw::CDraw() {
  m_description = "CDraw::Flip";
  m_name = "CDraw";
  SetCallback(0, [this] { return Flip(); });
}

CDraw::~CDraw() {
  // The callback installed by Init holds `this`, so it is removed before the members are
  // destroyed.
  m_manager.Registry().SetPresentCallback(nullptr);
}

void CDraw::BindDisplayOptions(int* windowSizeMode, int* filter) {
  // Keeps the pointers, not the values: the caller's variables must outlive this object, and
  // SetWideFullScreen writes 0 through the first one.
  m_sizeMode = windowSizeMode;
  m_filter = filter;
}

platform::Window* CDraw::Handle() const {
  return m_window ? m_window->Handle() : nullptr;
}

int CDraw::Init(CNVXWindow* window, int width, int height, int fullScreen, int placement, int directDrawOff,
                int wideAllowed) {
  m_window = window;
  m_width = width;
  m_height = height;
  m_fullScreen = 0;
  // Taken before any mode change, as SetFullScreen and SetWideFullScreen later compare the
  // window's size with the original desktop.
  if (platform::Window* handle = Handle()) handle->GetDesktopSize(m_desktopWidth, m_desktopHeight);
  pixel::BuildBlendTables();

  // With directDrawOff, 1 is the manager's normal result and not worth a log line.
  if (m_manager.Init(Handle(), directDrawOff) != 0 && !directDrawOff)
    DebugLog().Printf("%s", sjis(u8"DirectDrawManagerの初期化に失敗").c_str());
  if (m_window) m_window->Hooks().AddHook(&m_manager);
  if (m_manager.CreatePrimary(m_primary, width, height) != 0)
    DebugLog().Printf("%s", sjis(u8"PrimarySurfaceの作成に失敗").c_str());

  // With wideAllowed 1 the back buffer takes the wide size, so SetWideSize has to be called before
  // Init in that case.
  int backWidth = wideAllowed == 1 ? m_wideWidth : width;
  int backHeight = wideAllowed == 1 ? m_wideHeight : height;
  // Must follow CreatePrimary, which settles the format code this surface is made in.
  int result = m_manager.CreateSurface(m_back, backWidth, backHeight, static_cast<uint32_t>(placement));
  if (result != 0) {
    DebugLog().Printf("%s", sjis(u8"SecondarySurfaceの作成に失敗").c_str());
    platform::ShowMessageBox("", sjis(u8"SecondarySurfaceの作成に失敗") + std::to_string(result));
    // DIB mode at the logical size; the game then stops with the message for format code 0.
    m_manager.SetFormatCode(0);
    m_back.Release();
    // Calls the surface directly instead of going through CreateSurface, so it has to be
    // registered by hand on the next line.
    m_back.Create(width, height, static_cast<uint32_t>(placement), 0);
    m_manager.AddSurface(&m_back);
  }
  m_back.SetBackBuffer(1);
  // Lets the registry show a picture without the frame limiter's wait that Flip adds.
  m_manager.Registry().SetPresentCallback([this] { Present(); });

  if (m_window) m_window->Hooks().AddHook(this);
  SetFrameRate(30);
  if (fullScreen) SetFullScreen(fullScreen);
  // Sized like the back buffer, whose picture it holds while OnWindowMessage has the surfaces
  // rebuilt.
  m_gdiPicture.Create(m_back.GetWidth(), m_back.GetHeight());
  m_wideAllowed = wideAllowed;
  m_copyAll = true;
  return 1;
}

void CDraw::SetWideSize(int wideWidth, int wideHeight, int normalWidth, int normalHeight, int offsetX, int offsetY) {
  m_wideWidth = wideWidth;
  m_wideHeight = wideHeight;
  m_width = normalWidth;
  m_height = normalHeight;
  m_offsetX = offsetX;
  m_offsetY = offsetY;
}

void CDraw::SetWideSize(int wideWidth, int wideHeight) {
  // Centres the normal picture in the wide one: 1366x768 around 1024x768 gives offsets (1366 -
  // 1024) / 2 = 171 and 0.
  SetWideSize(wideWidth, wideHeight, m_width, m_height, (wideWidth - m_width) / 2, (wideHeight - m_height) / 2);
}

void CDraw::SetFrameRate(uint32_t fps) {
  m_limiter.SetFrameRate(fps, EngineNow());
}

uint32_t CDraw::Flip() {
  // The picture goes out before the wait, so the limiter's delay falls after the frame is shown. A
  // failed Present still waits, which keeps the frame rate.
  Present();
  m_limiter.Wait(EngineClock());
  return 0;
}

void ClientSizeOfMode(int sizeMode, int displayWidth, int displayHeight, int& width, int& height) {
  switch (sizeMode) {
    case 1:
      width = 640, height = 480;
      break;
    case 2:
      width = 800, height = 600;
      break;
    // Mode 0 and any unknown mode use the logical size.
    default:
      width = displayWidth, height = displayHeight;
  }
}

void CDraw::GetClientSize(int& width, int& height) const {
  ClientSizeOfMode(SizeMode(), m_width, m_height, width, height);
}

void CDraw::PictureSize(int& width, int& height) const {
  int mode = SizeMode();
  // The wide mode overrides the size mode. Otherwise, with a logical size of 1024x768, mode 1
  // gives a 640x480 picture when the filter is on and a 1024x768 one when it is off.
  if (m_wideActive) {
    width = m_wideWidth, height = m_wideHeight;
  } else if ((mode == 1 || mode == 2) && Filter() && m_back.GetPixelFormat() != pixel::kFormatDib) {
    GetClientSize(width, height);
  } else {
    // The window stretches the logical picture itself.
    width = m_width, height = m_height;
  }
}

bool CDraw::EnsurePrimary(int width, int height) {
  if (m_primary.HasPixelMemory() && m_primary.GetWidth() == width && m_primary.GetHeight() == height) return true;
  // Needed because CreatePrimary refuses a surface that still has pixels.
  m_primary.Release();
  m_primary.SetPrimary(0);
  if (m_manager.CreatePrimary(m_primary, width, height) != 0) return false;
  // The new memory holds no earlier frame, so copying just the dirty part would leave the rest
  // without a picture.
  m_copyAll = true;
  return true;
}

void CDraw::ReportFlipError(int result) {
  const char* name = DDResultName(result);
  DebugLog().Printf("flip %s", name ? name : "DDERR_GENERIC");
  DebugLog().Printf("Flip %x", static_cast<unsigned>(result));
}

void CDraw::Present() {
  platform::Window* window = Handle();
  // Leaves the dirty rectangle alone, so nothing drawn is forgotten while there is no window.
  if (!window) return;
  int pw = 0, ph = 0;
  PictureSize(pw, ph);
  if (!m_back.HasPixelMemory()) {
    ReportFlipError(DDERR_INVALIDOBJECT);
    return;
  }
  // Into the window's own memory where it lends it (one conversion and no copy), else into the primary
  // surface, which the window then copies. Whichever was not drawn into last time is out of date.
  const platform::FrameMemory lent = window->LendFrame(pw, ph);
  const bool intoWindow = lent.pixels != nullptr;
  // Partial copies need a target that still holds the previous frame. Window memory qualifies if
  // it was kept and the last frame went there; the primary qualifies if the last frame did not go
  // into the window. In the other cases everything is copied.
  if (intoWindow ? !lent.kept || !m_drewIntoWindow : m_drewIntoWindow) m_copyAll = true;
  if (!intoWindow && !EnsurePrimary(pw, ph)) {
    ReportFlipError(DDERR_INVALIDOBJECT);
    return;
  }
  uint8_t* picture = intoWindow ? lent.pixels : m_primary.Lock();
  if (!picture) {
    ReportFlipError(DDERR_SURFACEBUSY);
    return;
  }
  const int pitch = intoWindow ? lent.pitch : m_primary.GetPitch();
  const int backWidth = m_back.GetWidth(), backHeight = m_back.GetHeight();
  const int mode = SizeMode();
  bool ok = true;
  pixel::SurfaceRect changed;  // empty: nothing copied

  if (m_wideActive) {
    // Black right of (and below) the picture, copied into the left (and top) border, then the whole back
    // buffer shifted by the offsets; the picture's edge cuts it, so the right border shows the black too.
    m_back.FillRect(m_width, 0, backWidth - m_width, backHeight, 0, 0, 0);
    if (m_offsetY > 0) m_back.FillRect(0, m_height, backWidth, backHeight - m_height, 0, 0, 0);
    m_back.AddDirtyRect(0, 0, backWidth, backHeight);
    // With a logical width of 1024, a wide width of 1366 and an offset of 171, this copies the
    // black columns 1024 to 1194 to picture columns 0 to 170. The shifted copy below then puts the
    // game at 171 to 1194 and black at 1195 to 1365; its last 171 columns are clipped.
    ok = CopyToXrgb(m_back, m_width, 0, m_offsetX, backHeight, picture, pitch, pw, ph, 0, 0);
    if (m_offsetY > 0) ok = ok && CopyToXrgb(m_back, 0, m_height, backWidth, m_offsetY, picture, pitch, pw, ph, 0, 0);
    ok = ok && CopyToXrgb(m_back, 0, 0, backWidth, backHeight, picture, pitch, pw, ph, m_offsetX, m_offsetY);
    changed = {0, 0, pw, ph};
  } else if (!m_fullScreen && !m_back.HasDirtyRect() && !m_copyAll) {
    // A window with nothing drawn since the last frame: nothing to copy.
  } else if (mode == 1 || mode == 2) {
    // PictureSize gives another width only when the filter is to scale. With equal widths the
    // picture is copied unscaled, and any stretching is left to the window.
    if (pw != m_width) {
      // The filtered picture: bilinear into a surface of the client size, shown 1:1.
      if (!m_scaled.HasPixelMemory() || m_scaled.GetWidth() != pw || m_scaled.GetHeight() != ph ||
          m_scaled.GetPixelFormat() != m_back.GetPixelFormat()) {
        // Remade only when the size or format changed, so ordinary frames reuse the memory.
        m_scaled.Release();
        m_scaled.Create(pw, ph, DDSCAPS_SYSTEMMEMORY, m_back.GetPixelFormat());
      }
      m_scaled.ScaleCopyBilinear(0, 0, pw, ph, &m_back, 0, 0, m_width, m_height);
      ok = CopyToXrgb(m_scaled, 0, 0, pw, ph, picture, pitch, pw, ph, 0, 0);
    } else {
      ok = CopyToXrgb(m_back, 0, 0, m_width, m_height, picture, pitch, pw, ph, 0, 0);
    }
    changed = {0, 0, pw, ph};
  } else {
    pixel::SurfaceRect dirty = m_copyAll ? pixel::SurfaceRect{0, 0, pw, ph} : m_back.GetDirtyRect();
    // The back buffer can be wider than the picture, so the dirty area is cut to it: columns 1000
    // to 1200 of a 1024 wide picture become 1000 to 1024. If nothing remains, `changed` stays
    // empty.
    dirty.left = std::max(dirty.left, 0), dirty.top = std::max(dirty.top, 0);
    dirty.right = std::min(dirty.right, pw), dirty.bottom = std::min(dirty.bottom, ph);
    if (dirty.right > dirty.left && dirty.bottom > dirty.top) {
      ok = CopyToXrgb(m_back, dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top, picture, pitch,
                      pw, ph, dirty.left, dirty.top);
      changed = dirty;
    }
  }
  m_back.ClearDirtyRect();
  if (!intoWindow) m_primary.Unlock();
  // Read by the next call to decide whether its target still holds this frame.
  m_drewIntoWindow = intoWindow;
  if (!ok) {
    ReportFlipError(DDERR_INVALIDOBJECT);
    return;
  }
  // Counts the frames that copied pixels; m_presentCount also counts those handed over unchanged.
  if (!changed.IsEmpty()) ++m_copyCount;
  m_copyAll = false;

  platform::FrameView view{picture, pw, ph, pitch};
  // Tells the window which part differs from the last frame, in picture coordinates. It is empty
  // when nothing was copied, yet the view is still presented.
  view.changedLeft = changed.left, view.changedTop = changed.top;
  view.changedRight = changed.right, view.changedBottom = changed.bottom;
  window->Present(view);
  ++m_presentCount;
}

void CDraw::AfterDisplayChange() {
  m_copyAll = true;
}

int CDraw::SetFullScreen(int flag) {
  platform::Window* window = Handle();
  if (!window) return kDisplayChangeFailed;
  m_wideActive = 0;
  m_fullScreen = flag;
  // While set, OnWindowMessage ignores WM_DISPLAYCHANGE, so a mode change started here does not
  // set off a reload of all surfaces.
  m_changing = 1;
  int result = 0;
  bool fillsDesktop = false;
  int cw = 0, ch = 0;
  GetClientSize(cw, ch);
  if (flag) {
    if (!window->EnterFullScreen(cw, ch)) {
      result = kDisplayChangeFailed;
      // After a failure the flag follows what the window reports, not what was asked for.
      m_fullScreen = window->IsFullScreen() ? 1 : 0;
    }
    DebugLog().Printf("setdisplaymode fullscreen");
  } else {
    if (!window->SetFullScreen(false)) result = kDisplayChangeFailed;
    // Size before position, since centring depends on the new size.
    m_window->SetClientSize(cw, ch);
    m_window->Centre();
    // A window with its frame cannot fit a desktop of exactly that size.
    fillsDesktop = m_desktopWidth == cw && m_desktopHeight == ch;
  }
  m_changing = 0;
  AfterDisplayChange();
  // Recurses once at most: the call with 1 takes the other branch, where fillsDesktop stays false.
  return fillsDesktop ? SetFullScreen(1) : result;
}

int CDraw::SetWideFullScreen(int flag) {
  platform::Window* window = Handle();
  if (!window) return kDisplayChangeFailed;
  // The wide mode works with size mode 0, written to the bound option when there is one, else to
  // the object's own copy.
  if (m_sizeMode)
    *m_sizeMode = 0;
  else
    m_ownSizeMode = 0;
  m_fullScreen = flag;
  m_changing = 1;
  int result = 0;
  bool fillsDesktop = false;
  if (flag) {
    DebugLog().Printf("setdisplaymode fullscreen");
    if (!window->EnterFullScreen(m_wideWidth, m_wideHeight)) {
      result = kDisplayChangeFailed;
      m_fullScreen = window->IsFullScreen() ? 1 : 0;
    } else {
      m_manager.CheckLost();
      // Set only once the window has entered full screen, and only if Init allowed the wide mode.
      // From then on PictureSize and Present use the wide layout.
      m_wideActive = m_wideAllowed ? 1 : 0;
    }
  } else {
    if (!window->SetFullScreen(false)) result = kDisplayChangeFailed;
    m_manager.CheckLost();
    m_window->SetClientSize(m_width, m_height);
    m_window->Centre();
    m_wideActive = 0;
    fillsDesktop = m_desktopWidth == m_width;
  }
  m_changing = 0;
  AfterDisplayChange();
  return fillsDesktop ? SetFullScreen(1) : result;
}

bool CDraw::CaptureLogical(std::vector<uint8_t>& xrgb, int& width, int& height) {
  // Captures the logical picture at the top left of the back buffer, without wide borders or
  // scaling. Both sizes are written even when the result is false.
  width = std::min(m_width, m_back.GetWidth());
  height = std::min(m_height, m_back.GetHeight());
  if (width <= 0 || height <= 0) return false;
  // The cast comes first so that the whole product is computed in size_t.
  xrgb.assign(static_cast<size_t>(width) * height * 4, 0);
  return CopyToXrgb(m_back, 0, 0, width, height, xrgb.data(), width * 4, width, height, 0, 0);
}

intptr_t CDraw::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  using namespace platform;
  switch (message) {
    case WM_ACTIVATEAPP:
      // wParam 0 means the application is losing the focus; full screen is then left so that the
      // desktop can be used.
      if (wParam == 0) {
        m_gdiPicture.CopyFromSurface(m_back);
        if (m_fullScreen) SetFullScreen(0);
      }
      break;
    case WM_DISPLAYCHANGE:
      DebugLog().Printf("%s", (sjis(u8"CDraw::WndProcに") + MessageName(message) + sjis(u8"が来たよ")).c_str());
      if (!m_changing) {
        // Plain memory survives the change, so the picture is kept from the back buffer itself.
        m_gdiPicture.CopyFromSurface(m_back);
        m_manager.Reload();
        // Reload makes the back buffer again blank, as it has no file name, so its picture has to
        // be saved before that call and put back after it.
        m_back.CopyFromDIB(m_gdiPicture);
        AfterDisplayChange();
      }
      break;
    case WM_DESTROY:
      // Full screen is left while the surfaces are still registered; only then is the registry
      // emptied.
      if (m_fullScreen) SetFullScreen(0);
      m_manager.ClearSurfaces();
      break;
    default:
      break;
  }
  return 0;
}
