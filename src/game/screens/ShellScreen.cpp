// The shared part of the shell screens.
#include "game/screens/ShellScreen.h"

#include <algorithm>

#include "game/save/GameSettings.h"
#include "game/screens/dialog/YesNoManager.h"
#include "graphics/transition/Transitions.h"
#include "script/GameMain.h"
#include "script/choice/ChoiceFamily.h"
#include "script/message/MessagePictures.h"
#include "script/movie/MovieFamily.h"

// Carries a full-screen screen from opening to end for the class derived from it. BeginOpen notes
// who opened it, copies the story's frame into m_gameScreen and starts the task; BuildBackdrop and
// FadeBackToGame later work from that copy. The fades go through RunFade, which suspends the task
// until the transition calls back; FadeIn and FadeBackToGame run the next step at once when no
// fade can start. EndScreen lifts the holds placed by BeginOpen and FadeIn, so a way out has to
// pass through it.
bool LoadShellPicture(const char* name, CDirectDrawSurface& surface) {
  // The same search and report as the message windows' pictures.
  return LoadMessagePicture(name, surface);
}

void DrawShellBackdrop(CDirectDrawSurface& picture, int opacityPercent) {
  if (!picture.HasPixelMemory()) return;
  const int w = picture.GetWidth(), h = picture.GetHeight();
  CDirectDrawSurface layer;
  // The percentage is held to 0..100 and scaled to an alpha in whole numbers, so 50 gives 127 and
  // 100 gives 255.
  if (LoadShellPicture("bg_a.BMP", layer))
    picture.BitBltAlpha(0, 0, w, h, &layer, 0, 0, std::clamp(opacityPercent, 0, 100) * 255 / 100);
  if (LoadShellPicture("bg_b.BMP", layer)) picture.BitBlt(0, 0, w, h, &layer, 0, 0, 2);
}

CShellScreen::CShellScreen(const char* name, const char* description) {
  m_name = name;
  m_description = description;
}

CShellScreen::~CShellScreen() {
  // Both tasks leave the manager before the members are destroyed, so that it keeps no pointer to
  // an object that is gone.
  if (Manager().Contains(&m_presenter)) Manager().Unlink(&m_presenter);
  if (Manager().Contains(this)) Manager().Unlink(this);
}

bool CShellScreen::StoryAcceptsScreen(CGameMain& game) {
  return game.IsRunning() && game.State().sceneType == 0 && !game.Get<CChoiceFamily>().State().countdown.active &&
         !game.Get<CMovieFamily>().HoldsTheScene();
}

int CShellScreen::ItemAt(MousePoint point, const ItemRecord* items, int first, int last,
                         const std::function<bool(int)>& shown) {
  int hit = 0;
  // The loop does not stop at a hit, so where items overlap the higher number wins. As 0 stands
  // for no hit, usable items count from 1.
  for (int n = first; n <= last; ++n)
    if ((!shown || shown(n)) && HitTest(point, items[n])) hit = n;
  return hit;
}

bool CShellScreen::BeginOpen(CTask& caller, std::function<void()> onEnd, uint32_t priority) {
  if (!m_host || IsRunning()) return false;
  CGameMain& game = m_host->Game();
  m_fromStory = &caller == &game;
  m_overlaysHeld = false;
  m_gameScreen.Release();
  if (m_fromStory) {
    MakeScreenSurface(m_gameScreen);
    if (CDirectDrawSurface* back = m_host->BackBuffer(); back && m_gameScreen.HasPixelMemory())
      m_gameScreen.BitBlt(0, 0, kWidth, kHeight, back, 0, 0, 0);
  }
  m_host->PauseEffects(true);
  Start(priority);
  if (m_fromStory) {
    // onEnd is not used on this path; the hand-over decides what follows the end of the screen.
    game.HandOver(*this);
    m_host->NoteStoryScreen(true);
  } else {
    SetOwner(&caller);
    SetEndCallback(std::move(onEnd));
  }
  return true;
}

void CShellScreen::MakeScreenSurface(CDirectDrawSurface& surface) const {
  CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr;
  const int format = back && back->GetPixelFormat() ? back->GetPixelFormat() : 8888;
  surface.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, format);
}

void CShellScreen::BuildBackdrop(CDirectDrawSurface& backdrop) {
  MakeScreenSurface(backdrop);
  // Working from the kept copy rather than the back buffer lets a screen rebuild its backdrop
  // while it covers the frame itself.
  if (m_fromStory && m_gameScreen.HasPixelMemory()) {
    backdrop.BitBlt(0, 0, kWidth, kHeight, &m_gameScreen, 0, 0, 0);
  } else {
    CDirectDrawSurface title;
    if (LoadShellPicture(kTitleBackdrop, title)) backdrop.BitBlt(0, 0, kWidth, kHeight, &title, 0, 0, 0);
  }
  DrawShellBackdrop(backdrop, OpacityPercent());
}

int CShellScreen::OpacityPercent() {
  return m_host ? std::clamp(m_host->Settings().Record().windowOpacityPercent, 0, 100) : 100;
}

bool CShellScreen::DialogOpen() {
  return m_host && m_host->Dialog().IsActive();
}

bool CShellScreen::RunFade(CDirectDrawSurface& from, CDirectDrawSurface& to, std::function<void()> onDone) {
  CTransitions* runner = m_host ? m_host->Transitions() : nullptr;
  CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr;
  if (!runner || !back || !back->HasPixelMemory() || !to.HasPixelMemory()) return false;
  MakeScreenSurface(m_fadeScreen);
  m_fadeScreen.BitBlt(0, 0, kWidth, kHeight, &from, 0, 0, 0);
  TransitionRequest request;
  request.kind = TransitionKind::kCross;
  request.duration = kFadeMs;
  // The request holds pointers to the surfaces, so from and to must stay alive until the
  // transition has ended.
  request.target = {&m_fadeScreen, &from, &to};
  request.caller = {this, [this, done = std::move(onDone)] {
                      Resume();
                      if (done) done();
                    }};
  if (runner->Start(request) != TransitionStart::kStarted) return false;
  m_presenter.Show(runner, &m_fadeScreen, back);
  // Reached only after a successful start, because the callback above is what resumes the task.
  Suspend();
  return true;
}

bool CShellScreen::CrossFadeTo(CDirectDrawSurface& frame, std::function<void()> onDone) {
  CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr;
  if (!back || !back->HasPixelMemory()) return false;
  MakeScreenSurface(m_fadeFrom);
  // The presenter shows the fade on the back buffer, so its content is copied first.
  m_fadeFrom.BitBlt(0, 0, kWidth, kHeight, back, 0, 0, 0);
  return RunFade(m_fadeFrom, frame, std::move(onDone));
}

void CShellScreen::FadeIn(CDirectDrawSurface& frame, std::function<void()> onShown) {
  if (m_host && m_fromStory && !m_overlaysHeld) {
    m_host->HoldStoryOverlays(true);
    m_overlaysHeld = true;
  }
  // onShown is passed as a copy because it is still needed here when no fade starts.
  if (!CrossFadeTo(frame, onShown) && onShown) onShown();
}

void CShellScreen::FadeBackToGame(std::function<void()> onDone) {
  CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr;
  if (!m_fromStory || !back || !m_gameScreen.HasPixelMemory()) {
    if (onDone) onDone();
    return;
  }
  MakeScreenSurface(m_fadeFrom);
  m_fadeFrom.BitBlt(0, 0, kWidth, kHeight, back, 0, 0, 0);
  if (!RunFade(m_fadeFrom, m_gameScreen, onDone) && onDone) onDone();
}

bool CShellScreen::HandleReturnToTitle() {
  if (!m_host || !m_fromStory) return false;
  CGameMain& game = m_host->Game();
  if (!game.State().titleConfirm || DialogOpen()) return false;
  // The request is cleared before the answer is read, so a "no" uses it up too.
  game.EditState().titleConfirm = 0;
  if (!m_host->TitleQuestionAnsweredYes()) return false;
  // The story ends here: the screen's end must not start it again.
  SetEndCallback({});
  SetOwner(nullptr);
  ReleaseScreen();
  // The holds on the overlays and effects are lifted before the game goes back to the title.
  EndScreen(false);
  game.ReturnToTitle();
  return true;
}

void CShellScreen::EndScreen(bool reopenTitle) {
  if (m_host) {
    // These calls come before End, because End runs the caller's callback and the story may go on
    // from there.
    if (m_fromStory) m_host->NoteStoryScreen(false);
    if (m_overlaysHeld) m_host->HoldStoryOverlays(false);
    m_host->PauseEffects(false);
  }
  m_overlaysHeld = false;
  m_fadeFrom.Release();
  m_fadeScreen.Release();
  End();
  if (reopenTitle && m_host) m_host->OpenTitleMenu();
}
