// The panic mode: the cover, the muting, the neutral title and the input it keeps from the game.
#include "game/screens/panic/PanicManager.h"

#include "graphics/image/ImageLoaders.h"
#include "graphics/particles/ParticleEffects.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/Window.h"

CPanicManager::CPanicManager() {
  m_name = "CPanicManager";
  m_description = "CPanicManager::" + sjis(u8"【パニックモード】");
  SetCallback(kDrawPass, [this] {
    Draw();
    return 0u;
  });
}

std::string CPanicManager::CoverTitle() {
  return sjis(u8"無題 - メモ帳");
}

void CPanicManager::Start(CDirectDrawSurface* frame, CDirectDrawSurface* cover) {
  CTask::Start(kPriority);
  m_frame = frame;
  m_cover = cover;
  m_active = false;
  m_underKept = false;
}

bool CPanicManager::MakeCover(CDirectDrawSurface& cover, const CDirectDrawSurface& frame) {
  const int width = frame.GetWidth(), height = frame.GetHeight();
  cover.Release();
  if (width <= 0 || height <= 0 || cover.Create(width, height, DDSCAPS_SYSTEMMEMORY, frame.GetPixelFormat()) != 0)
    return false;
  cover.Fill(kGrey, kGrey, kGrey);
  CDirectDrawSurface picture;
  LoadSurface(kCoverFile, &picture);
  if (picture.HasPixelMemory() && picture.GetPixelFormat() == cover.GetPixelFormat()) {
    cover.BitBlt(0, 0, width, height, &picture, 0, 0, 0);
    cover.ClearDirtyRect();
    return true;
  }
  // Without a picture of its own the game gets the grey; the loader has reported a damaged one.
  cover.ClearDirtyRect();
  return false;
}

void CPanicManager::SetActive(bool active) {
  if (active == m_active) return;
  m_active = active;
  if (active) {
    m_underKept = false;
    if (m_window) {
      m_title = m_window->Title();
      m_window->SetTitle(CoverTitle());
    }
    if (m_effects) {
      m_effectsWerePaused = m_effects->IsPaused();
      m_effects->SetPaused(true);
    }
  } else {
    if (m_underKept && m_frame && m_frame->HasPixelMemory())
      m_frame->BitBlt(0, 0, m_under.GetWidth(), m_under.GetHeight(), &m_under, 0, 0, 0);
    if (m_window) m_window->SetTitle(m_title);
    if (m_effects) m_effects->SetPaused(m_effectsWerePaused);
  }
  for (const MuteHook& hook : m_muteHooks)
    if (hook) hook(active);
}

void CPanicManager::KeepTitleNeutral() {
  if (!m_window) return;
  // A report of the game error log writes the title bar; it shows once the cover is gone.
  std::string title = m_window->Title();
  if (title == CoverTitle()) return;
  m_title = std::move(title);
  m_window->SetTitle(CoverTitle());
}

void CPanicManager::Draw() {
  if (!m_active || !m_frame || !m_frame->HasPixelMemory()) return;
  KeepTitleNeutral();
  const int width = m_frame->GetWidth(), height = m_frame->GetHeight();
  if (m_under.GetWidth() != width || m_under.GetHeight() != height ||
      m_under.GetPixelFormat() != m_frame->GetPixelFormat()) {
    m_under.Release();
    m_under.Create(width, height, DDSCAPS_SYSTEMMEMORY, m_frame->GetPixelFormat());
  }
  // What the game drew this frame (the presentation clears the dirty rectangle each frame) joins the
  // picture kept under the cover; the first frame keeps all of it.
  if (!m_underKept) {
    m_underKept = m_under.BitBlt(0, 0, width, height, m_frame, 0, 0, 0) == 0;
  } else if (m_frame->HasDirtyRect()) {
    const pixel::SurfaceRect r = m_frame->GetDirtyRect();
    m_under.BitBlt(r.left, r.top, r.right - r.left, r.bottom - r.top, m_frame, r.left, r.top, 0);
  }
  // A cover that does not fit the frame (its size or format changed) must still hide everything.
  const bool covered = m_cover && m_cover->GetWidth() >= width && m_cover->GetHeight() >= height &&
                       m_frame->BitBlt(0, 0, width, height, m_cover, 0, 0, 0) == 0;
  if (!covered) m_frame->FillRect(0, 0, width, height, kGrey, kGrey, kGrey);
}

intptr_t CPanicManager::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  using namespace platform;
  if (!m_active) return 0;
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEMOVE:
      return 1;
    default:
      return 0;
  }
}
