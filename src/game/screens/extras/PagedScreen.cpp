// The paged extras screens' states, page, drawing, tabs and replays.
#include "game/screens/extras/PagedScreen.h"

#include "core/GameErrorLog.h"
#include "game/SystemSound.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"
#include "script/image/EventCgList.h"

// Drives an extras screen from a table of settings: Open loads the sheets and renders the page,
// and then Update and DrawPass run by m_state, from opening to open, viewer or closing. Window
// messages only set flags, which the next Update consumes. RenderPage bakes the thumbnails into
// m_pagePicture, and ComposeFrame lays tabs, hover pictures and names over it in each frame. A
// screen ends by closing, by switching to a sibling or by replaying a script, and its pictures are
// released on each of these ways out.
CPagedScreen::CPagedScreen(PagedScreenSetup setup)
    : CShellScreen(setup.name, setup.description.c_str()),
      m_setup(std::move(setup)),
      m_items(size_t(m_setup.itemLimit)),
      m_list(m_setup.list) {
  m_description = m_setup.description;
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return DrawPass(); });
}

ISystemSound* CPagedScreen::Sound() {
  return m_host ? &m_host->SystemSound() : nullptr;
}

bool CPagedScreen::Open(CTask& caller, std::function<void()> onEnd, bool fresh) {
  if (!BeginOpen(caller, std::move(onEnd), TaskPriority::kDefault)) return false;
  m_caller = &caller;
  ReadDefinitionFile(m_setup.definitionFile, m_items, m_setup.itemLimit);
  // A missing sheet draws nothing (the game error log names it).
  static_cast<void>(LoadShellPicture(m_setup.partsSheet, m_parts));
  static_cast<void>(LoadShellPicture(m_setup.thumbnailSheet, m_thumbnails));
  static_cast<void>(LoadShellPicture(m_setup.nameSheet, m_names));
  BuildBackdrop(m_backdrop);
  MakeScreenSurface(m_frame);
  // Otherwise the page shown last is kept.
  if (fresh) m_page = 0;
  m_hovered = 0;
  // Input left over from an earlier showing must not act on this one.
  m_pressed = m_clicked = m_rightClicked = m_mouseMoved = false;
  m_listReported = false;
  RenderPage();
  m_state = kOpening;
  return true;
}

void CPagedScreen::Close() {
  if (!IsRunning()) return;
  ReleasePictures();
  EndScreen(false);
}

void CPagedScreen::ReleasePictures() {
  for (CDirectDrawSurface* s : {&m_backdrop, &m_pagePicture, &m_parts, &m_thumbnails, &m_names, &m_frame}) s->Release();
}

// Without stores set, the lookups go to empty ones, so entries that depend on a variable or a
// picture stay locked.
bool CPagedScreen::EntryUnlocked(int slot) const {
  static const VariableStore kNoVariables;
  static const CEventCgList kNoPictures;
  return IsUnlocked(EntryOf(slot), m_variables ? *m_variables : kNoVariables, m_eventCgs ? *m_eventCgs : kNoPictures);
}

// Rows count from 1: row 3 at height 40 starts at 80 and needs a sheet at least 120 high. The sum
// is made in 64 bits because the number comes straight from the list file.
bool CPagedScreen::RowFits(const CDirectDrawSurface& sheet, int n, int x, int width, int height) {
  if (n <= 0 || width <= 0 || height <= 0) return false;
  const int64_t top = int64_t{height} * (n - 1);
  return int64_t{x} + width <= sheet.GetWidth() && top + height <= sheet.GetHeight();
}

void CPagedScreen::RenderPage() {
  // The list is read again for each page shown. A failed load leaves all entries empty, and
  // m_listReported limits the error to one report for each Open.
  if (!m_list.Load(CPagedList::FileName(m_setup.list, kListGroup)) && !m_listReported) {
    GameErrorLog().ReportDetail(sjis(u8"[×]リストファイルを読み込めませんでした"),
                                CPagedList::FileName(m_setup.list, kListGroup));
    m_listReported = true;
  }
  // Loaded afresh each time, since the entries of the previous page were drawn into it.
  if (!LoadShellPicture(m_setup.pagePicture, m_pagePicture)) return;
  for (int slot = 0; slot < EntryCount(); ++slot) {
    const PagedEntry& entry = EntryOf(slot);
    if (!entry.InUse()) continue;
    const ItemRecord::State& r = m_items[size_t(EntryItem(slot))].states[0];
    // A picture number outside the thumbnail sheet shows the entry as locked.
    if (EntryUnlocked(slot) && RowFits(m_thumbnails, entry.pictureNumber, 0, r.width, r.height))
      m_pagePicture.BitBlt(r.x, r.y, r.width, r.height, &m_thumbnails, 0, r.height * (entry.pictureNumber - 1), 0);
    else
      m_pagePicture.BitBlt(r.x, r.y, r.width, r.height, &m_parts, kLockedX, kLockedY, 0);
  }
}

void CPagedScreen::DrawTab(CDirectDrawSurface& target, int item, int state) {
  if (item <= 0 || item >= m_setup.itemLimit) return;
  const ItemRecord& record = m_items[size_t(item)];
  // A source x of -1 marks a state that has no picture.
  if (record.states[state].sourceX == -1) return;
  DrawItem(target, m_parts, record, state);
}

void CPagedScreen::ComposeFrame(CDirectDrawSurface& target, bool interactive) {
  target.BitBlt(0, 0, kWidth, kHeight, &m_backdrop, 0, 0, 0);
  target.BitBlt(0, 0, kWidth, kHeight, &m_pagePicture, 0, 0, 2);
  const int hovered = interactive ? m_hovered : 0;
  // The screen's value doubles as its tab's item number, so its own tab is the one drawn in state
  // 2; ChooseItem and SwitchTo rely on the same match.
  const int own = int(m_setup.screen);
  for (int item : {kItemCgTab, kItemSceneTab, kItemAnimeTab, kItemClose})
    DrawTab(target, item, item == own ? 2 : HoverState(item == hovered, m_pressed));
  if (m_setup.firstPageTab > 0)
    for (int page = 0; page < PageCount(); ++page) {
      const int item = m_setup.firstPageTab + page;
      DrawTab(target, item, page == m_page ? 2 : HoverState(item == hovered, m_pressed));
    }
  for (int item : {m_setup.nextPageItem, m_setup.previousPageItem})
    if (item > 0) DrawTab(target, item, HoverState(item == hovered, m_pressed));
  for (int slot = 0; slot < EntryCount(); ++slot) {
    if (!EntryUnlocked(slot)) continue;
    const int n = EntryOf(slot).pictureNumber;
    const ItemRecord::State& r = m_items[size_t(EntryItem(slot))].states[0];
    if (EntryItem(slot) == hovered) {
      // The sheet's columns are normal, hovered and pressed. Column 0 is already in the page
      // picture, so only the other two are drawn here; at width 200 a pressed entry comes from x
      // 400.
      const int column = m_pressed ? 2 : 1;
      if (RowFits(m_thumbnails, n, r.width * column, r.width, r.height))
        target.BitBlt(r.x, r.y, r.width, r.height, &m_thumbnails, r.width * column, r.height * (n - 1), 0);
    }
  }
  // A second pass, so that no hover picture covers a name.
  for (int slot = 0; slot < EntryCount(); ++slot) {
    if (!EntryUnlocked(slot)) continue;
    const int n = EntryOf(slot).pictureNumber;
    const ItemRecord::State& r = m_items[size_t(EntryItem(slot))].states[0];
    if (RowFits(m_names, n, 0, kNameWidth, kNameHeight))
      target.BitBlt(r.x + kNameDx, r.y + kNameDy, kNameWidth, kNameHeight, &m_names, 0, kNameHeight * (n - 1), 2);
  }
}

uint32_t CPagedScreen::Update() {
  if (HandleReturnToTitle()) return 0;
  switch (m_state) {
    case kOpening:
      Opening();
      break;
    case kOpen:
      HandleInput();
      break;
    case kViewer:
      UpdateViewer();
      break;
    default:
      break;
  }
  // A click lives for one update in whatever state it falls. The one that opens the viewer
  // therefore does not also turn to its second picture.
  m_clicked = m_rightClicked = false;
  return 0;
}

void CPagedScreen::Opening() {
  // Music that is already playing is left to run on, so a change between siblings does not restart
  // it.
  if (ISystemSound* sound = Sound(); sound && !sound->IsPlaying(kMusicChannel))
    static_cast<void>(sound->Play(kMusicChannel, kMusicFile));
  RenderPage();
  m_hovered = ItemAt(Pointer(), m_items.data(), 1, LastHoverItem());
  // The fade needs the finished screen as one picture, so it is composed into m_frame first.
  ComposeFrame(m_frame, true);
  m_state = kOpen;
  // The task waits for the fade (the first frames of the screen are the fade's).
  FadeIn(m_frame, [this] {
    // The scene type is reset only when the fade's callback runs; the CG gallery leaves it as it
    // is.
    if (m_setup.screen != ExtrasScreen::kCgGallery && m_host) m_host->Game().SetSceneType(0);
  });
}

void CPagedScreen::HandleInput() {
  if (DialogOpen()) return;
  m_hovered = ItemAt(Pointer(), m_items.data(), 1, LastHoverItem());
  if (m_rightClicked) {
    RightClick();
    return;
  }
  if (!m_clicked) return;
  ChooseItem(m_hovered);
}

// The fixed items are tried before page tabs, page arrows and entries, so a lower test is reached
// only by numbers the upper ones did not claim. Item 0 means nothing is under the pointer, which
// also keeps unset arrows, numbered 0, from matching.
void CPagedScreen::ChooseItem(int item) {
  if (item <= 0) return;
  if (item == kItemClose) {
    BeginClose();
    return;
  }
  if (item == kItemCgTab || item == kItemSceneTab || item == kItemAnimeTab) {
    if (item != int(m_setup.screen)) SwitchTo(ExtrasScreen(item));
    return;
  }
  if (m_setup.firstPageTab > 0 && item >= m_setup.firstPageTab && item < m_setup.firstPageTab + PageCount()) {
    ShowPage(item - m_setup.firstPageTab);
    return;
  }
  // The arrows work between pages 0 and 1 only; a screen with more pages needs the tabs.
  if (item == m_setup.nextPageItem && m_page == 0) {
    ShowPage(1);
    return;
  }
  if (item == m_setup.previousPageItem && m_page == 1) {
    ShowPage(0);
    return;
  }
  const int slot = item - m_setup.firstEntryItem;
  // The lock is checked here, so ChooseEntry and its overrides can take the slot as unlocked.
  if (slot >= 0 && slot < EntryCount() && EntryUnlocked(slot)) ChooseEntry(slot);
}

void CPagedScreen::ShowPage(int page) {
  if (page == m_page || page < 0 || page >= PageCount()) return;
  m_page = page;
  RenderPage();
}

void CPagedScreen::SwitchTo(ExtrasScreen sibling) {
  // Into the animation mode, or from it into the scene replay, the music fades first.
  const bool fade = sibling == ExtrasScreen::kAnimeMode ||
                    (m_setup.screen == ExtrasScreen::kAnimeMode && sibling == ExtrasScreen::kSceneReplay);
  if (ISystemSound* sound = Sound(); sound && fade) {
    sound->FadeOut(0, kChannelFadeMs);
    sound->FadeOut(1, kChannelFadeMs);
  }
  // Taken before the screen ends, so the sibling returns to the same caller.
  CTask* caller = m_caller;
  ReleasePictures();
  EndScreen(false);
  // Without a caller or an opener, or when the opener refuses, the title menu comes up instead, as
  // this screen is already gone.
  if (!caller || !m_openSibling || !m_openSibling(sibling, *caller))
    if (m_host) m_host->OpenTitleMenu();
}

void CPagedScreen::ChooseEntry(int slot) {
  if (ISystemSound* sound = Sound()) {
    sound->Stop(0);
    sound->FadeOut(1, kChannelFadeMs);
  }
  static_cast<void>(Replay(slot));
}

// False has two meanings: with no host or no target the screen is untouched and still open, but
// after a failed launch it has ended and the title menu has been opened.
bool CPagedScreen::Replay(int slot) {
  if (!m_host) return false;
  const PagedEntry& entry = EntryOf(slot);
  if (entry.target.empty()) return false;
  m_chosen = slot;
  CGameMain& game = m_host->Game();
  // A copy, because entry refers into this screen's list and the name is still needed after the
  // screen has ended.
  const std::string script = entry.target;
  ReleasePictures();
  EndScreen(false);
  if (!game.LaunchStory(script)) {
    // Nothing to replay (the game error log names the script): back to the title.
    game.EndGame();
    game.End();
    m_host->OpenTitleMenu();
    return false;
  }
  game.SetSceneType(m_setup.sceneType);
  return true;
}

void CPagedScreen::BeginClose() {
  // Set first, so neither Update nor DrawPass works with the released pictures.
  m_state = kClosing;
  ReleasePictures();
  OnClosed();
  // Only this way out passes true; Close, SwitchTo and Replay pass false.
  EndScreen(true);
}

// Nothing is drawn in the other states: while opening, the fade shows m_frame.
uint32_t CPagedScreen::DrawPass() {
  CDirectDrawSurface* back = Target();
  if (!back || !back->HasPixelMemory()) return 0;
  if (m_state == kOpen) ComposeFrame(*back, true);
  if (m_state == kViewer) DrawViewer(*back);
  return 0;
}

// Only notes what happened and returns 0 throughout. Buttons are ignored while a dialog is open,
// so answering it does not also choose an item beneath.
intptr_t CPagedScreen::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  using namespace platform;
  switch (message) {
    case WM_MOUSEMOVE:
      m_mouseMoved = true;
      break;
    case WM_LBUTTONDOWN:
      if (!DialogOpen()) m_pressed = true;
      break;
    case WM_LBUTTONUP:
      if (!DialogOpen()) {
        m_pressed = false;
        m_clicked = true;
      }
      break;
    case WM_RBUTTONUP:
      if (!DialogOpen()) m_rightClicked = true;
      break;
    default:
      break;
  }
  return 0;
}
