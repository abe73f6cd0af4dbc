// The drama mode's and the sound room's screen: open, draw, hover, clicks and leaving.
#include "game/screens/extras/PlainListScreen.h"

#include <span>
#include <utility>

#include "game/SystemSound.h"
#include "movie/MovieDxShow.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "resource/FileNames.h"
#include "script/GameMain.h"

// Runs a list screen as a small state machine driven by the update pass. Open loads the pictures
// and the list; the first update composes a frame and fades it in, and from then on the window
// messages only set flags, which the next update turns into actions. The draw pass repaints
// everything from the hovered and chosen items. Whichever way the screen ends, FreePictures puts
// it back to kClosed, where updates, drawing and messages do nothing.
CPlainListScreen::CPlainListScreen(const char* name, const char* description, PlainListScreenConfig config)
    : CShellScreen(name, description), m_config(std::move(config)) {
  // m_items has 31 records, so the highest item that drawing and hit tests may index is 30.
  if (m_config.itemLimit > kMaxItems) m_config.itemLimit = kMaxItems;
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return Draw(); });
}

bool CPlainListScreen::Open(CTask& caller) {
  // Checked before any member is changed, so a refused call leaves a running screen as it was.
  if (!BeginOpen(caller, {}, TaskPriority::kDefault)) return false;
  m_caller = &caller;
  m_hovered = 0;
  m_selected = -1;
  m_pressed = m_clicked = m_rightClicked = false;
  ReadDefinitionFile(m_config.definitionFile, std::span(m_items), m_config.itemLimit);
  // Missing pictures are named in the game error log and draw nothing.
  static_cast<void>(LoadShellPicture(m_config.pagePicture, m_page));
  static_cast<void>(LoadShellPicture(m_config.partsSheet, m_parts));
  static_cast<void>(LoadShellPicture(m_config.thumbnailSheet, m_thumbnails));
  // A missing list leaves the screen without entries (the loader names the file).
  static_cast<void>(m_list.Load(m_config.listFile, m_config.maxEntries));
  BuildBackdrop(m_backdrop);
  m_host->SystemSound().FadeOut(0, kChannelFadeMs);
  m_state = kOpening;
  return true;
}

void CPlainListScreen::Close() {
  // Skipped only when the screen is both closed and not running; a screen in just one of these
  // conditions is still ended.
  if (m_state == kClosed && !IsRunning()) return;
  Leave(After::kNothing);
}

// The sibling opens last, after this screen has ended, and is given this screen's caller instead
// of this screen, so leaving it leads back to the same title. The caller is copied first because
// the member is cleared before EndScreen.
void CPlainListScreen::Leave(After after) {
  if (m_host) {
    ISystemSound& sound = m_host->SystemSound();
    // Channels 4 to 35 inclusive, then the music channel; 0, 2 and 3 are left as they are.
    for (int channel = 4; channel <= 35; ++channel) sound.Stop(channel);
    sound.Stop(kMusicChannel);
  }
  FreePictures();
  CTask* caller = m_caller;
  m_caller = nullptr;
  EndScreen(after == After::kTitle);
  if (after == After::kSibling && m_sibling && caller) static_cast<void>(m_sibling->Open(*caller));
}

void CPlainListScreen::FreePictures() {
  m_state = kClosed;
  for (CDirectDrawSurface* s : {&m_backdrop, &m_page, &m_parts, &m_thumbnails, &m_frame}) s->Release();
}

bool CPlainListScreen::MoviePlaying() {
  CMovieDxShow* movie = m_host ? m_host->MoviePlayer() : nullptr;
  // A player that still runs but has finished its movie does not count, so it no longer blocks
  // input.
  return movie && movie->IsRunning() && !movie->IsFinished();
}

// The order of the tests decides: the own tab stays at 2 even under the pointer, and an entry
// without a list line is never drawn. With firstEntry 4 and 20 lines read, item 23 is entry 19 and
// drawn, item 24 is entry 20 and gives -1. The chosen entry shows 2 while the music channel plays
// and otherwise stays at least lit.
int CPlainListScreen::DrawnState(int item) {
  if (item <= 0 || item >= m_config.itemLimit) return -1;
  if (item == m_config.ownTab) return 2;
  if (!IsEntry(item)) return HoverState(item == m_hovered, m_pressed);
  const int entry = item - m_config.firstEntry;
  if (!m_list.InUse(entry)) return -1;
  if (entry == m_selected) {
    if (m_host && m_host->SystemSound().IsPlaying(kMusicChannel)) return 2;
    return item == m_hovered && m_pressed ? 2 : 1;
  }
  return HoverState(item == m_hovered, m_pressed);
}

void CPlainListScreen::Compose(CDirectDrawSurface& target) {
  if (m_backdrop.HasPixelMemory()) target.BitBlt(0, 0, kWidth, kHeight, &m_backdrop, 0, 0, 0);
  if (m_page.HasPixelMemory()) target.BitBlt(0, 0, kWidth, kHeight, &m_page, 0, 0, 2);
  if (m_parts.HasPixelMemory())
    for (int item = 1; item < m_config.itemLimit; ++item)
      if (int state = DrawnState(item); state >= 0) DrawItem(target, m_parts, m_items[item], state);
  // The hovered entry wins over the chosen one; with neither, the index is -1 and InUse ends the
  // drawing here.
  int entry = IsEntry(m_hovered) ? m_hovered - m_config.firstEntry : m_selected;
  if (!m_list.InUse(entry) || !m_thumbnails.HasPixelMemory()) return;
  // An entry past the end of the sheet has no picture.
  if (int64_t{kThumbnailHeight} * (entry + 1) > m_thumbnails.GetHeight()) return;
  // Entry 2 is cut from y 1104, so the sheet must be at least 1656 high for it.
  target.BitBlt(kThumbnailX, kThumbnailY, kThumbnailWidth, kThumbnailHeight, &m_thumbnails, 0, kThumbnailHeight * entry,
                2);
}

// The file's extension picks the player; a name with any other extension is only marked as chosen.
// A second click on the entry whose music plays stops it but keeps it chosen, so a third click
// starts it again.
void CPlainListScreen::Choose(int entry) {
  ISystemSound& sound = m_host->SystemSound();
  if (entry == m_selected && sound.IsPlaying(kMusicChannel)) {
    sound.Stop(kMusicChannel);
    return;
  }
  m_selected = entry;
  const std::string& file = m_list.Name(entry);
  if (HasExtension(file, "ogg")) {
    sound.Stop(kMusicChannel);
    static_cast<void>(m_config.loopMusic ? sound.Play(kMusicChannel, file) : sound.PlayOnce(kMusicChannel, file));
  } else if (HasExtension(file, "mpeg") || HasExtension(file, "mpg")) {
    sound.Stop(kMusicChannel);
    sound.ApplyVolumes();
    // A movie that cannot play has said so in its message box.
    if (CMovieDxShow* movie = m_host->MoviePlayer())
      static_cast<void>(movie->PlayFullScreen(std::string(CMovieDxShow::kFolder) + "\\" + file));
  } else if (HasExtension(file, "txt")) {
    sound.Stop(0);
    sound.Stop(kMusicChannel);
    // A script that cannot be loaded leaves the player here (the game error log names it).
    if (m_host->StartStory(file, {}, m_config.sceneType)) {
      // Leave is not used here: it would stop channels after the story has started. EndScreen gets
      // false because the story, not the title, comes next.
      FreePictures();
      m_caller = nullptr;
      EndScreen(false);
    }
  }
}

// An item that is none of these, the own tab included, does nothing.
void CPlainListScreen::Act(int item) {
  if (item == m_config.siblingTab) {
    Leave(After::kSibling);
  } else if (item == m_config.closeItem) {
    Leave(After::kTitle);
  } else if (IsEntry(item) && m_list.InUse(item - m_config.firstEntry)) {
    Choose(item - m_config.firstEntry);
  }
}

uint32_t CPlainListScreen::Update() {
  if (!m_host) return 0;
  if (m_state == kOpening) {
    MakeScreenSurface(m_frame);
    Compose(m_frame);
    m_state = kRunning;
    // The scene type of a replay that came back here is done with once the screen shows.
    FadeIn(m_frame, [this] { m_host->Game().SetSceneType(0); });
    return 0;
  }
  if (m_state != kRunning) return 0;
  if (HandleReturnToTitle()) return 0;
  const bool dialog = DialogOpen();
  if (!dialog) {
    // Items of unused entries are passed over, and the hover stays as it was while a dialog is
    // open.
    m_hovered = ItemAt(Pointer(), m_items, 1, m_config.itemLimit - 1,
                       [this](int item) { return !IsEntry(item) || m_list.InUse(item - m_config.firstEntry); });
  }
  // Both flags are taken before the check below, so a click made under a dialog or movie is
  // dropped instead of acting later.
  const bool clicked = std::exchange(m_clicked, false);
  const bool rightClicked = std::exchange(m_rightClicked, false);
  // While a movie plays the screen waits under it; a click there is the movie's.
  if (dialog || MoviePlaying()) return 0;
  // A right click wins over a left click of the same frame.
  if (rightClicked) {
    Leave(After::kTitle);
    return 0;
  }
  if (clicked) Act(m_hovered);
  return 0;
}

uint32_t CPlainListScreen::Draw() {
  if (m_state != kRunning || !m_host) return 0;
  if (CDirectDrawSurface* back = m_host->BackBuffer(); back && back->HasPixelMemory()) Compose(*back);
  return 0;
}

intptr_t CPlainListScreen::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  using namespace platform;
  if (m_state != kRunning) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      if (!DialogOpen()) m_pressed = true;
      break;
    case WM_LBUTTONUP:
      if (DialogOpen()) break;
      // Cleared even while a movie plays, or the hovered item would still be drawn pressed
      // afterwards; only the click itself is withheld.
      m_pressed = false;
      if (!MoviePlaying()) m_clicked = true;
      break;
    case WM_RBUTTONUP:
      if (!DialogOpen() && !MoviePlaying()) m_rightClicked = true;
      break;
    default:
      break;
  }
  return 0;
}
