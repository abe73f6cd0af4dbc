// The configuration screen: its pages, option buttons, sliders and previews, and the settings applied
// after every click.
#include "game/screens/config/Config.h"

#include <algorithm>

#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/screens/dialog/YesNoManager.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"

namespace {

// The sliders are hit-tested in this order; the first that holds the pointer is dragged.
constexpr int kSliderHitOrder[] = {30, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40};
// Slider hover rectangles are this much wider than the slider.
constexpr int kSliderHoverMargin = 16;
// The category volumes count 11 levels.
constexpr int kMaxVolume = 11;

}  // namespace

// Until Open sets m_state it holds kEndingTitle, in which both passes do nothing. Update follows
// the pointer, the answers and the close request; Draw paints and then carries out a click, so the
// settings change in the draw pass.
CConfig::CConfig() : CShellScreen("CConfig", ("CConfig::" + sjis(u8"【コンフィグ】")).c_str()) {
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return Draw(); });
}

bool CConfig::Open(CTask& caller, std::function<void()> onEnd) {
  if (!BeginOpen(caller, std::move(onEnd), kPriority)) return false;
  m_state = kFirstFrame;
  m_page = 0;
  m_hovered = 0;
  m_pressed = m_clicked = m_closeRequest = m_resetPending = false;
  m_resetQuestion = 0;
  m_dragging = 0;
  m_previewFrame = 0;
  m_host->SystemSound().Stop(kSystemChannel);
  // Needs the caller and the game copy noted by BeginOpen, so it cannot come earlier.
  BuildBackdrop(m_pageBase);
  // A missing picture draws nothing; its name is in the game error log.
  static_cast<void>(LoadShellPicture(kFirstPagePicture, m_pages[0]));
  static_cast<void>(LoadShellPicture(kSecondPagePicture, m_pages[1]));
  static_cast<void>(LoadShellPicture(kPartsFile, m_parts));
  m_copy = m_host->Settings().Record();
  // A missing file leaves every item empty: the right button still closes the screen.
  ReadDefinitionFile(kDefinitionFile, m_items, kItemLimit);
  return true;
}

// ---- Sliders

int CConfig::SliderMaximum(int item) {
  if (item == kTextSpeedSlider || item == kAutoSlider) return 9;
  if (item == kOpacitySlider) return 10;
  return kMaxVolume;
}

int CConfig::SliderWidth(const ItemRecord& item) {
  return std::clamp(item.states[0].width, 0, kWidth);
}

int32_t& CConfig::SliderField(int item) {
  switch (item) {
    case kTextSpeedSlider:
      return m_copy.textSpeed;
    case kAutoSlider:
      return m_copy.autoStep;
    case kOpacitySlider:
      return m_copy.windowOpacityPercent;
    case kMusicSlider:
      return m_copy.musicVolume;
    case kEffectSlider:
      return m_copy.effectVolume;
    default:
      // Items 33 to 40 are entries 0 to 7, so item 35 edits entry 2; the clamp keeps other numbers
      // within that range.
      return m_copy.characterVoiceVolume[size_t(std::clamp(item - kFirstVoiceSlider, 0, 7))];
  }
}

int CConfig::SliderAt(MousePoint point) const {
  // The range test keeps a slider of the other page from being grabbed through the one on show.
  for (int item : kSliderHitOrder)
    if (item >= FirstSlider() && item <= LastSlider() && HitTest(point, m_items[item])) return item;
  return 0;
}

void CConfig::SetSliderFromMouse(int item) {
  const int width = SliderWidth(m_items[item]);
  const int d = std::clamp(int(int64_t{Pointer().x} - m_items[item].states[0].x), 0, width);
  m_dragOffset = d;
  // With a step of 24, a drag of 100 pixels on the text speed gives 4, and 240 gives 10, held to
  // 9. A volume has a step of 22 and reaches 11 at 242 pixels.
  const int value = std::min(d / SliderStep(item), SliderMaximum(item));
  if (item == kOpacitySlider) {
    // Both fields must describe the same step: 5 becomes 115 of 255 and 45 percent. The value
    // stops at 10 while the divisor is 11, so the slider reaches at most 231 and 90 percent.
    m_copy.windowOpacity = static_cast<uint8_t>(value * 255 / 11);
    m_copy.windowOpacityPercent = value * 100 / 11;
  } else if (item == kAutoSlider) {
    m_copy.autoStep = m_copy.autoStepVoiced = value;
  } else {
    SliderField(item) = value;
  }
}

int CConfig::FillWidth(int item) {
  const int64_t width = SliderWidth(m_items[item]);
  // During a drag the fill follows the pointer in whole cells, so an offset of 100 gives 96.
  if (m_dragging == item) return m_dragOffset / kCellWidth * kCellWidth;
  if (item == kOpacitySlider) return int(width * std::clamp(m_copy.windowOpacityPercent, 0, 100) / 100);
  const int64_t value = std::clamp(SliderField(item), 0, SliderMaximum(item));
  // The two speed sliders count ten steps, 0 to 9. On a 240-pixel slider, 9 gives 216, and
  // DrawSliders then fills all ten cells because it includes the cell at fill / 24.
  return int(width * value / (item <= kAutoSlider ? 10 : 11));
}

// ---- Options

int CConfig::AnimeSkip() {
  return m_host ? m_host->Variable("g_anime_skip") : 0;
}

bool CConfig::Selected(int item) {
  const SettingsRecord& r = m_copy;
  switch (item) {
    case kItemFirstPage:
      return m_page == 0;
    case kItemSecondPage:
      return m_page == 1;
    case 7:
    case 8:
      // The item number gives the stored value: 7 stands for 0 and 8 for 1. Pairs written as 10 -
      // item run the other way, with 9 for 1 and 10 for 0. Click must keep the same mapping.
      return r.skipUnreadText == item - 7;
    case 9:
    case 10:
      return r.stopSkipAtChoice == 10 - item;
    case 11:
      return r.windowSize == 0;
    case 12:
      return r.windowSize == 2;
    case 13:
      return r.windowSize == 1;
    case 14:
    case 15:
      return r.filter == 15 - item;
    case 16:
      return r.windowed == 0 && r.wideFullScreen == 0;
    case 17:
      return r.windowed == 0 && r.wideFullScreen == 1;
    case 18:
      return r.windowed == 1;
    case 19:
    case 20:
      return AnimeSkip() == item - 19;
    case 21:
    case 22:
      return r.effectsAtOnce == item - 21;
    case 23:
    case 24:
      return r.confirmations == 24 - item;
    case 25:
    case 26:
    case 27:
      return r.rightClickAction == item - 25;
    default:
      return false;
  }
}

void CConfig::Click(int item) {
  // Item 0 or a slider matches no case here, yet Draw still calls ApplySettings afterwards, and
  // that is how a finished drag reaches the game.
  SettingsRecord& r = m_copy;
  switch (item) {
    case kItemFirstPage:
    case kItemSecondPage:
      ShowPage(item - kItemFirstPage);
      break;
    case kItemReset:
      m_resetQuestion = m_host->Dialog().Open(CYesNoManager::kDefaults);
      // A question number of 0 leaves nothing to wait for.
      m_resetPending = m_resetQuestion != 0;
      break;
    case kItemQuit:
      m_host->RequestQuit();
      break;
    case kItemTitle:
      if (FromStory()) m_host->AskReturnToTitle(CYesNoManager::kTitle);
      break;
    case kItemClose:
      // Update turns this into kClosing, after ApplySettings has run for the same click.
      m_closeRequest = true;
      break;
    case 7:
    case 8:
      r.skipUnreadText = item - 7;
      break;
    case 9:
    case 10:
      r.stopSkipAtChoice = 10 - item;
      break;
    case 11:
      r.windowSize = 0;
      break;
    case 12:
      r.windowSize = 2;
      break;
    case 13:
      r.windowSize = 1;
      break;
    case 14:
    case 15:
      r.filter = 15 - item;
      break;
    case 16:
    case 17:
      r.windowed = 0;
      r.wideFullScreen = item - 16;
      break;
    case 18:
      r.windowed = 1;
      r.wideFullScreen = 0;
      break;
    case 19:
    case 20:
      // This option is kept in a game variable, not in the settings record, so it does not wait
      // for ApplySettings.
      m_host->SetVariable("g_anime_skip", item - 19);
      break;
    case 21:
    case 22:
      r.effectsAtOnce = item - 21;
      break;
    case 23:
    case 24:
      r.confirmations = 24 - item;
      break;
    case 25:
    case 26:
    case 27:
      r.rightClickAction = item - 25;
      break;
    default:
      break;
  }
}

void CConfig::ApplySettings() {
  GameSettings& game = m_host->Settings();
  // The settings in force before this click; the comparisons below must be done before EditRecord
  // is overwritten.
  const SettingsRecord& now = game.Record();
  // Full screen always runs at 1024 x 768 with the filter on.
  if (m_copy.windowed != 1) {
    // A click on a size or filter button in full screen is undone here: item 12 sets windowSize to
    // 2, and it is back at 0 before the display fields are compared.
    m_copy.windowed = 0;
    m_copy.windowSize = 0;
    m_copy.filter = 1;
  }
  // The display is switched only when one of its fields changed.
  if (m_copy.windowed != now.windowed || m_copy.wideFullScreen != now.wideFullScreen ||
      m_copy.windowSize != now.windowSize || m_copy.filter != now.filter) {
    const bool windowed =
        m_host->SwitchDisplay(m_copy.windowed == 0, m_copy.wideFullScreen, m_copy.windowSize, m_copy.filter);
    // If a window was asked for but the program is not in one afterwards, the copy goes back to
    // full screen, so the buttons show what really runs.
    if (m_copy.windowed == 1) m_copy.windowed = windowed ? 1 : 0;
  }
  const bool opacityChanged = m_copy.windowOpacityPercent != now.windowOpacityPercent;
  game.EditRecord() = m_copy;
  // Comes after the assignment, because BuildBackdrop reads the opacity from the game's record and
  // not from the copy.
  if (opacityChanged) BuildBackdrop(m_pageBase);
  m_host->ApplyPlayerSettings();
}

void CConfig::ShowPage(int page) {
  if (page == m_page) return;
  m_page = page;
  m_hovered = 0;
  MakeScreenSurface(m_frame);
  // Composed into a member, because the fade goes on reading it after this method has returned. If
  // no fade starts, the next Draw shows the page by itself.
  Compose(m_frame);
  static_cast<void>(CrossFadeTo(m_frame, {}));
}

// ---- Each frame

uint32_t CConfig::Update() {
  if (!m_host) return 0;
  if (m_state == kFirstFrame || m_state >= kClosing) return 0;
  // The reset reaches the copy only; the next click hands it to the game.
  if (m_resetPending && !DialogOpen()) {
    m_resetPending = false;
    if (m_host->Dialog().AnswerTo(m_resetQuestion) == CYesNoManager::Answer::kYes) {
      // The run-time words of the save screen stay as they are.
      const int32_t page = m_copy.lastSavedPage, slot = m_copy.lastSavedSlot;
      ResetSettings(m_copy);
      m_copy.lastSavedPage = page;
      m_copy.lastSavedSlot = slot;
    }
  }
  // On true the screen has ended and its pictures are released, so the rest of the update must not
  // run.
  if (HandleReturnToTitle()) return 0;
  if (!DialogOpen()) {
    const MousePoint point = Pointer();
    m_hovered = ItemAt(point, m_items, kItemFirstPage, kItemClose, [this](int n) { return Shown(n); });
    const int first = m_page == 0 ? kFirstOption : kMusicSlider;
    const int last = m_page == 0 ? kOpacitySlider : kLastItem;
    // Runs after the page buttons are tested, so an option or slider that overlaps one wins.
    for (int n = first; n <= last; ++n) {
      const ItemRecord::State& s = m_items[n].states[0];
      const int extra = n >= kTextSpeedSlider ? kSliderHoverMargin : 0;
      if (HitTest(point, s.x, s.y, s.width + extra, s.height)) m_hovered = n;
    }
  }
  // The value follows the pointer from here each frame, as no mouse-move message is handled.
  if (m_dragging) SetSliderFromMouse(m_dragging);
  if (m_closeRequest) {
    m_closeRequest = false;
    m_state = kClosing;
  }
  return 0;
}

void CConfig::DrawSliders(CDirectDrawSurface& target) {
  for (int item = FirstSlider(); item <= LastSlider(); ++item) {
    const ItemRecord::State& s = m_items[item].states[0];
    const int cells = SliderWidth(m_items[item]) / kCellWidth;
    const int fill = FillWidth(item);
    for (int i = 0; i < cells; ++i) {
      const int sourceX = i == 0 && item >= kOpacitySlider ? 576 : 600;
      // Cells beyond the fill come from row 96: a fill of 96 is 4 cells, so cells 0 to 4 are
      // filled and 5 onward are empty. The first cell is never drawn empty, and row 160 marks the
      // slider being dragged.
      const int sourceY = i > 0 && i > fill / kCellWidth ? 96 : m_dragging == item ? 160 : 128;
      target.BitBlt(s.x + kCellWidth * i, s.y, kCellWidth, kCellHeight, &m_parts, sourceX, sourceY, 2);
    }
  }
}

void CConfig::DrawPreview(CDirectDrawSurface& target) {
  const int alpha = std::clamp(m_copy.windowOpacityPercent, 0, 100) * 255 / 100;
  target.BitBltAlpha(kPreviewX, kPreviewY, kPreviewWidth, kPreviewHeight, &m_parts, kPreviewSourceX, kPreviewSourceY,
                     alpha);
  // The sample line comes out at the text speed, a column at a time as the message windows reveal cells.
  const int speed = std::clamp(m_copy.textSpeed, 0, 9);
  // Speed 9 shows the whole line, 5 to 8 reveal one to four columns a frame, and 0 to 4 take five
  // to one frames a column. At speed 7, frame 4 gives 12 columns; at speed 2, frame 9 gives 3.
  const int columns = speed == 9   ? kPreviewColumns
                      : speed >= 5 ? m_previewFrame * (speed - 4)
                                   : m_previewFrame / (5 - speed);
  const int shown = std::min(columns, kPreviewColumns);
  const int width = kPreviewWidth * shown / kPreviewColumns;
  if (width > 0)
    target.BitBlt(kPreviewX, kPreviewY, width, kPreviewHeight, &m_parts, kPreviewTextSourceX, kPreviewTextSourceY, 2);
  ++m_previewFrame;
  // The count runs on past the 16 visible columns, so the pause is measured in columns: about 30
  // frames at speed 5, about 150 at speed 0.
  if (columns >= kPreviewColumns + kPreviewPauseFrames) m_previewFrame = 0;
  // At speed 9 the column count stays at 16 and never reaches the limit above, so the frame number
  // is checked directly.
  if (speed == 9 && m_previewFrame > kPreviewPauseFrames) m_previewFrame = 0;
}

void CConfig::Compose(CDirectDrawSurface& target) {
  if (m_pageBase.HasPixelMemory()) target.BitBlt(0, 0, kWidth, kHeight, &m_pageBase, 0, 0, 0);
  CDirectDrawSurface& page = m_pages[m_page];
  if (page.HasPixelMemory()) target.BitBlt(0, 0, kWidth, kHeight, &page, 0, 0, 2);
  if (!m_parts.HasPixelMemory()) return;
  // False during the first frame, so the picture that fades in shows no hover.
  const bool input = m_state == kRunning && !DialogOpen();
  const int last = m_page == 0 ? kLastOption : kItemClose;
  for (int item = kItemFirstPage; item <= last; ++item) {
    if (!Shown(item)) continue;
    const bool hovered = input && item == m_hovered;
    const int state = Selected(item) ? (hovered && m_pressed ? 2 : 1) : HoverState(hovered, m_pressed);
    DrawItem(target, m_parts, m_items[item], state);
  }
  DrawSliders(target);
  if (m_page == 0) DrawPreview(target);
}

uint32_t CConfig::Draw() {
  if (!m_host) return 0;
  CDirectDrawSurface* back = m_host->BackBuffer();
  switch (m_state) {
    case kFirstFrame:
      MakeScreenSurface(m_frame);
      Compose(m_frame);
      // Set before FadeIn, which suspends the task, so that Draw goes on in the running state once
      // it is resumed.
      m_state = kRunning;
      FadeIn(m_frame, {});
      return 0;
    case kRunning:
      if (back && back->HasPixelMemory()) Compose(*back);
      // Handled after the frame is painted, since a page change fades from what the back buffer
      // holds.
      if (m_clicked) {
        m_clicked = false;
        Click(m_hovered);
        ApplySettings();
      }
      return 0;
    case kClosing:
      Close();
      return 0;
    default:
      return 0;
  }
}

void CConfig::Close() {
  if (FromStory()) {
    // Leaving kClosing first keeps Draw from closing the screen a second time; Finish waits for
    // the end of the fade.
    m_state = kEndingStory;
    m_host->ApplyPlayerSettings();
    FadeBackToGame([this] { Finish(); });
  } else {
    m_state = kEndingTitle;
    Finish();
  }
}

void CConfig::Finish() {
  // A failure is in the game error log.
  static_cast<void>(m_host->WriteOptions());
  m_host->ApplyPlayerSettings();
  m_host->SystemSound().StopAll();
  ReleaseScreen();
  EndScreen(!FromStory());
}

void CConfig::ReleaseScreen() {
  m_pages[0].Release();
  m_pages[1].Release();
  m_parts.Release();
  m_pageBase.Release();
  m_frame.Release();
}

void CConfig::Stop() {
  if (!IsRunning()) return;
  // With no callback and no owner, the end starts nothing else. Unlike Finish, this way out writes
  // no options and opens no menu, but EndScreen still lifts the holds on overlays and effects.
  SetEndCallback({});
  SetOwner(nullptr);
  m_state = kEndingTitle;
  ReleaseScreen();
  EndScreen(false);
}

intptr_t CConfig::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  using namespace platform;
  if (m_state != kRunning || DialogOpen()) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      m_pressed = true;
      m_dragging = SliderAt(Pointer());
      // Takes the position at once, so a press without any movement already sets the value.
      if (m_dragging) SetSliderFromMouse(m_dragging);
      return 0;
    case WM_LBUTTONUP:
      // The click is just noted; Draw carries it out on the item that m_hovered names by then.
      m_clicked = true;
      m_pressed = false;
      if (m_dragging) {
        SetSliderFromMouse(m_dragging);
        // From here FillWidth goes by the stored value again, not by the drag offset.
        m_dragging = 0;
      }
      return 0;
    case WM_RBUTTONDOWN:
      return 1;
    case WM_RBUTTONUP:
      m_closeRequest = true;
      return 1;
    default:
      return 0;
  }
}
