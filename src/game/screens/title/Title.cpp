// The title screen: its states, the menu, the cross-fades and the idle timer.
#include "game/screens/title/Title.h"

#include "app/Mouse.h"
#include "core/EngineClock.h"
#include "game/SystemSound.h"
#include "graphics/image/ImageLoaders.h"
#include "graphics/transition/Transitions.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The extras page is hit-tested in this order; the last item that holds the pointer wins.
constexpr int kExtrasHitOrder[] = {7, 9, 8, 11, 10, 12};

}  // namespace

CTitle::CTitle() {
  m_name = "CTitle";
  m_description = "CTitle::" + sjis(u8"【タイトル】");
  // Both callbacks capture this, so the title must stay at its address while it is linked; the
  // destructor unlinks it.
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return Draw(); });
}

CTitle::~CTitle() {
  if (Manager().Contains(this)) Manager().Unlink(this);
}

// Gives the three cross-fade surfaces the back buffer's pixel format. One that already matches is
// kept, so calling this before every fade is cheap; after a failure the next call tries again.
bool CTitle::PrepareSurfaces() {
  if (!m_target || !m_target->HasPixelMemory()) return false;
  const int format = m_target->GetPixelFormat();
  for (CDirectDrawSurface* s : {&m_newFrame, &m_oldFrame, &m_screen}) {
    if (s->HasPixelMemory() && s->GetPixelFormat() == format) continue;
    s->Release();
    if (s->Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, format) != 0) return false;
  }
  return true;
}

void CTitle::Open(bool showMenu) {
  Start(TaskPriority::kDefault);
  m_page = 0;
  m_hovered = 0;
  m_pressed = m_clicked = m_mouseMoved = false;
  ReadDefinitionFile(kDefinitionFile, m_items, kItemLimit);
  // The result can be dropped, because CrossFade prepares the surfaces again itself and skips the
  // fade when that fails.
  static_cast<void>(PrepareSurfaces());
  // A missing sheet or picture draws nothing; the menu still answers the keys.
  LoadSurface(kPartsFile, &m_parts);
  if (!showMenu) {
    m_state = kDemo;
    return;
  }
  LoadSurface(kPictureFile, &m_picture);
  // After the fade, Update goes on from this state and starts the music before the menu takes
  // input.
  m_state = kShowMenu;
  CrossFade(kPageFadeMs);
}

// Draws both the back buffer and the new frame of a cross-fade. Picture and parts are used only if
// their pixel format equals the target's.
void CTitle::ComposeFrame(CDirectDrawSurface& target, bool withHover) {
  const int format = target.GetPixelFormat();
  if (m_picture.HasPixelMemory() && m_picture.GetPixelFormat() == format)
    target.BitBlt(0, 0, kWidth, kHeight, &m_picture, 0, 0, 0);
  else
    target.FillRect(0, 0, kWidth, kHeight, 0, 0, 0);  // no picture: nothing of it, and no trails of the items
  if (!m_parts.HasPixelMemory() || m_parts.GetPixelFormat() != format) return;
  // Each page has six items in a row: 1 to 6 on the main page, 7 to 12 on the extras page. A hover
  // of 0 matches none of them.
  for (int item = FirstItem(); item < FirstItem() + 6; ++item) {
    int state = 0;
    if (withHover && item == m_hovered) state = m_pressed ? 2 : 1;
    DrawItem(target, m_parts, m_items[item], state);
  }
}

// When the fade cannot run, this returns without suspending, and the next Draw simply shows the
// new page.
void CTitle::CrossFade(uint32_t ms) {
  if (!m_transitions || !PrepareSurfaces()) return;
  m_oldFrame.BitBlt(0, 0, kWidth, kHeight, m_target, 0, 0, 0);
  ComposeFrame(m_newFrame, false);
  // The fade's screen begins as a copy of the old frame, so what is shown does not jump before the
  // first step.
  m_screen.BitBlt(0, 0, kWidth, kHeight, &m_oldFrame, 0, 0, 0);
  TransitionRequest request;
  request.kind = TransitionKind::kCross;
  request.duration = ms;
  request.target = {&m_screen, &m_oldFrame, &m_newFrame};
  request.caller = {this, [this] { Resume(); }};
  if (m_transitions->Start(request) != TransitionStart::kStarted) return;
  m_presenter.Show(m_transitions, &m_screen, m_target);
  // Suspended only once the transition has started, since its caller callback is what resumes the
  // title.
  Suspend();
}

void CTitle::FadeChannels(uint32_t ms) {
  if (!m_host) return;
  m_host->SystemSound().FadeOut(0, ms);
  m_host->SystemSound().FadeOut(1, ms);
}

void CTitle::StartDemo() {
  if (m_host && m_host->StartStory(kDemoScript, {}, kSceneDemo)) {
    End();
    // Reads m_host after End(), so ending the task must not destroy the title.
    m_host->SetVariable("g_first", 1);
    return;
  }
  // Without its demo the game opens at the menu (the missing script is in the game error log).
  m_state = kShowMenu;
}

void CTitle::StartStory(const char* script, std::string_view saveName) {
  FadeChannels(kStoryFadeMs);
  if (m_host && m_host->StartStory(script, saveName, kSceneStory)) {
    End();
    return;
  }
  // A story that cannot be loaded leaves the player at the menu (the game error log names the script).
  m_state = kShowMenu;
}

// Mouse buttons, keys and the menu step all ask here, so input is ignored in every state but kMenu
// and while the dialog is open.
bool CTitle::MenuTakesInput() const {
  return m_state == kMenu && !(m_host && m_host->DialogOpen());
}

// Wraps within the current page: on the main page, down from 6 gives 7, which is past the last
// item and becomes 1. With nothing hovered, down picks the first item and up the last.
void CTitle::MoveHover(int step) {
  const int first = FirstItem(), last = first + 5;
  if (m_hovered < first || m_hovered > last) {
    m_hovered = step > 0 ? first : last;
    return;
  }
  m_hovered += step;
  if (m_hovered > last) m_hovered = first;
  if (m_hovered < first) m_hovered = last;
}

// Acts on the chosen item by changing the state or opening a screen. Item 0, a click beside the
// items, reaches the default case and does nothing.
void CTitle::Choose(int item) {
  switch (item) {
    case kItemStart:
      m_state = kStartStory;
      break;
    case kItemReview:
      m_state = kStartReview;
      break;
    case kItemLoad:
      if (m_host && m_host->OpenLoadScreen(*this)) {
        m_host->SystemSound().Stop(0);
        m_host->SystemSound().Stop(1);
        if (!m_host->SystemSound().IsPlaying(kMusicChannel)) m_host->SystemSound().Play(kMusicChannel, kMusicFile);
        // On resuming, Update asks the host in this state which save was chosen.
        m_state = kLoaded;
        Suspend();
      }
      break;
    case kItemExtras:
    case kItemBack:
      // The new page starts with no item chosen; the next mouse move finds the one under the pointer.
      m_page = item == kItemExtras ? 1 : 0;
      m_hovered = 0;
      // The page has to be switched before this call, because the new frame is composed from the
      // current page's items.
      CrossFade(kPageFadeMs);
      break;
    case kItemConfig:
      if (m_host && m_host->OpenConfig(*this)) {
        // Coming back through kShowMenu reloads the picture, makes sure the music plays and
        // restarts the idle timer.
        m_state = kShowMenu;
        Suspend();
      }
      break;
    case kItemQuit:
      if (m_host) m_host->RequestQuit();
      break;
    default:
      if (item >= kItemCgGallery && item < kItemBack && m_host && m_host->OpenExtras(item, *this)) {
        if (item == kItemSoundRoom) FadeChannels(kStoryFadeMs);
        m_state = kShowMenu;
        Suspend();
      }
      break;
  }
}

void CTitle::Menu(uint32_t now) {
  // Hit-tests only after the mouse has moved; otherwise a resting pointer would undo a choice made
  // with the arrow keys on the next update.
  if (MenuTakesInput() && m_mouseMoved) {
    const MousePoint point = GetMousePosition();
    m_hovered = 0;
    if (m_page == 0) {
      for (int item = 1; item <= 6; ++item)
        if (HitTest(point, m_items[item])) m_hovered = item;
    } else {
      for (int item : kExtrasHitOrder)
        if (HitTest(point, m_items[item])) m_hovered = item;
    }
  }
  m_mouseMoved = false;
  if (m_clicked && MenuTakesInput()) {
    m_clicked = false;
    Choose(m_hovered);
    if (m_state != kMenu) return;
  }
  // A click that could not be used is dropped here, so it does not fire later when the dialog
  // closes.
  m_clicked = false;
  // The unsigned difference stays right when the clock wraps: last input at 4294967000 and now 500
  // gives 796 ms.
  if (now - m_lastInput >= kIdleMs && !(m_host && m_host->DialogOpen())) {
    FadeChannels(kIdleFadeMs);
    // Set before the call, because StartDemo changes the state only when it fails, to kShowMenu.
    m_state = kDemo;
    StartDemo();
  }
}

// Runs one step of the state machine. The opening states fall through, so a demo that cannot
// start, the picture, the music and the first menu step are all handled in a single update.
uint32_t CTitle::Update() {
  const uint32_t now = EngineNow();
  switch (m_state) {
    case kDemo:
      StartDemo();
      if (m_state != kShowMenu) break;
      [[fallthrough]];
    case kShowMenu:
      LoadSurface(kPictureFile, &m_picture);
      m_state = kStartMusic;
      [[fallthrough]];
    case kStartMusic:
      m_lastInput = now;
      // Clears a click or press left from before, so it cannot choose an item as the menu appears.
      m_clicked = m_pressed = false;
      // Music that is already playing is left alone, so returning from another screen does not
      // restart it.
      if (m_host && !m_host->SystemSound().IsPlaying(kMusicChannel))
        static_cast<void>(m_host->SystemSound().Play(kMusicChannel, kMusicFile));
      m_state = kMenu;
      [[fallthrough]];
    case kMenu:
      Menu(now);
      break;
    case kStartStory:
      StartStory("main.txt", {});
      break;
    case kStartReview:
      StartStory("review.txt", {});
      break;
    case kLoaded: {
      // Only a confirmed load resumes the title here; a cancelled one goes back to the menu.
      std::string save = m_host ? m_host->TakeLoadRequest() : std::string();
      if (save.empty()) {
        m_state = kShowMenu;
        break;
      }
      StartStory("main.txt", save);
      break;
    }
    default:
      break;
  }
  return 0;
}

uint32_t CTitle::Draw() {
  if (!m_target || !m_target->HasPixelMemory()) return 0;
  if (m_state == kDemo) return 0;
  // Hover and press are drawn only while the menu is active; in the other states the items appear
  // plain.
  ComposeFrame(*m_target, m_state == kMenu);
  return 0;
}

intptr_t CTitle::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  using namespace platform;
  switch (message) {
    case WM_MOUSEMOVE:
      m_mouseMoved = true;
      break;
    case WM_KEYDOWN:
      // Leaves the switch rather than the function, so a key that the menu ignores still restarts
      // the idle timer.
      if (!MenuTakesInput()) break;
      if (wParam == VK_UP) MoveHover(-1);
      if (wParam == VK_DOWN) MoveHover(1);
      if (wParam == VK_RETURN) m_pressed = true;
      break;
    case WM_KEYUP:
      if (wParam == VK_RETURN && MenuTakesInput()) {
        m_pressed = false;
        // Only noted here; Menu makes the choice on the next update, using the item hovered by
        // then.
        m_clicked = true;
      }
      break;
    case WM_LBUTTONDOWN:
      if (MenuTakesInput()) m_pressed = true;
      break;
    case WM_LBUTTONUP:
      if (MenuTakesInput()) {
        m_pressed = false;
        m_clicked = true;
      }
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      break;
    default:
      // Returns before the timer is touched, so messages other than those listed do not hold off
      // the demo.
      return 0;
  }
  m_lastInput = EngineNow();
  return 0;
}
