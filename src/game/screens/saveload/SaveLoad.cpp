// The save and load screen: its states, the page of slots, the clicks and the dialogs' answers.
#include "game/screens/saveload/SaveLoad.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "game/save/GameSettings.h"
#include "game/save/SaveFiles.h"
#include "game/screens/dialog/YesNoManager.h"
#include "graphics/PixelFormat.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/SceneFamily.h"
#include "script/message/GlyphPainter.h"

namespace {

// Where the date's characters go on the line y = 71 of a slot picture.
constexpr int kDateY = 71;
constexpr int kYearX[4] = {208, 222, 236, 250};
constexpr int kMonthX[2] = {273, 287};
constexpr int kDayX[2] = {308, 322};
constexpr int kHourX[2] = {366, 380};
constexpr int kMinuteX[2] = {402, 416};
constexpr int kSlashX[2] = {262, 299};
constexpr int kColonX = 392;
// The slot number beside the delete button, relative to the slot item.
constexpr int kNumberDigitX[3] = {186, 202, 218};

}  // namespace

CSaveLoad::CSaveLoad() : CShellScreen("CSaveLoad", ("CSaveLoad::" + sjis(u8"【セーブロード】")).c_str()) {
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return Draw(); });
}

CSaveLoad::~CSaveLoad() = default;

std::string CSaveLoad::SlotFileName(int page, int slot) {
  if (slot < 0) return CSaveFiles::kQuickSave;
  char name[32];
  std::snprintf(name, sizeof name, "save%d.sav", std::clamp(page, 0, kPages - 1) * kSlots + std::clamp(slot, 0, 9));
  return name;
}

std::string CSaveLoad::FitSceneTitle(std::string_view title) {
  static constexpr std::string_view kEllipsis = "\x81\x63";
  // As the renderer lays a line out: full-width characters size - 1 apart, half-width ones size / 2 - 1;
  // a glyph covers its cell and the outline beyond it.
  auto advance = [](bool wide) { return (wide ? kTitleSize : kTitleSize / 2) - 1; };
  auto extent = [](bool wide) { return (wide ? kTitleSize : kTitleSize / 2) + 1; };
  int x = kTitleLeft;
  size_t beforeEllipsis = 0;  // the longest start that still leaves room for "…"
  for (size_t i = 0; i < title.size();) {
    const size_t length = platform::IsSjisLead(title[i]) && i + 1 < title.size() ? 2 : 1;
    const bool wide = length == 2;
    if (x + extent(wide) > kTitleRight) return std::string(title.substr(0, beforeEllipsis)) + std::string(kEllipsis);
    if (x + advance(wide) + extent(true) <= kTitleRight) beforeEllipsis = i + length;
    x += advance(wide);
    i += length;
  }
  return std::string(title);
}

bool CSaveLoad::Open(Face face, CTask& caller, std::function<void()> onEnd) {
  if (!BeginOpen(caller, std::move(onEnd), TaskPriority::kDefault)) return false;
  // From the title only the load face.
  m_face = FromStory() ? face : kLoad;
  // The option file's words index the pages and slots: held to their ranges.
  const GameSettings& settings = m_host->Settings();
  m_page = std::clamp(settings.LastSavedPage(), 0, kPages - 1);
  m_selected = std::clamp(settings.LastSavedSlot(), -1, kSlots - 1);
  m_hovered = 0;
  m_pressed = m_clicked = m_closeRequest = false;
  m_pending = kNone;
  m_question = 0;
  m_loadRequested = false;
  m_loadName.clear();
  m_loadedInStory = false;
  // A slot chosen before the screen opened is not half of a double click.
  m_counter = kCounterMax;
  m_state = kFirstFrame;
  ReadDefinitionFile(kDefinitionFile, m_items, kItemLimit);
  BuildBackdrop(m_backdrop);
  MakeScreenSurface(m_frame);
  LoadFacePictures();
  RenderPage(m_page);
  return true;
}

int CSaveLoad::GetLoadRequest(char* buffer, size_t length) const {
  if (!buffer || length == 0) return 0;
  std::memset(buffer, 0, length);
  if (!m_loadRequested) return 0;
  std::memcpy(buffer, m_loadName.data(), std::min(m_loadName.size(), length - 1));
  return 1;
}

std::string CSaveLoad::TakeLoadRequest() {
  if (!m_loadRequested) return {};
  m_loadRequested = false;
  return std::exchange(m_loadName, {});
}

const CDirectDrawSurface* CSaveLoad::KeptGameScreen() const {
  return IsRunning() && m_fromStory && m_gameScreen.HasPixelMemory() ? &m_gameScreen : nullptr;
}

void CSaveLoad::LoadFacePictures() {
  m_background.Release();
  m_parts.Release();
  const bool save = m_face == kSave;
  LoadShellPicture(save ? "save.BMP" : "load.BMP", m_background);
  LoadShellPicture(save ? "save_parts.BMP" : "load_parts.BMP", m_parts);
}

void CSaveLoad::SetPage(int page) {
  m_page = (page % kPages + kPages) % kPages;
  m_counter = kCounterMax;
  RenderPage(m_page);
}

void CSaveLoad::SetFace(Face face) {
  m_face = face;
  m_counter = kCounterMax;
  LoadFacePictures();
  RenderPage(m_page);
}

void CSaveLoad::CopyChar(CDirectDrawSurface& slot, int x, int y, int sourceY) {
  // The cells are wider than their spacing: only the character's own pixels (those more opaque than
  // what is there) are copied, with their alpha, so a cell does not wipe its neighbour.
  const int bytes = pixel::BytesPerPixel(slot.GetPixelFormat());
  if (bytes <= 0 || slot.GetPixelFormat() != m_parts.GetPixelFormat()) return;
  if (x < 0 || y < 0 || x + kCharSize > slot.GetWidth() || y + kCharSize > slot.GetHeight()) return;
  if (kCharX + kCharSize > m_parts.GetWidth() || sourceY < 0 || sourceY + kCharSize > m_parts.GetHeight()) return;
  if (slot.GetAlphaPlane().Width() < x + kCharSize || slot.GetAlphaPlane().Height() < y + kCharSize ||
      m_parts.GetAlphaPlane().Width() < kCharX + kCharSize || m_parts.GetAlphaPlane().Height() < sourceY + kCharSize)
    return;
  uint8_t* to = slot.Lock();
  uint8_t* from = m_parts.Lock();
  if (to && from) {
    CAlphaPlane& toAlpha = slot.GetAlphaPlane();
    const CAlphaPlane& fromAlpha = m_parts.GetAlphaPlane();
    for (int row = 0; row < kCharSize; ++row) {
      uint8_t* a = toAlpha.Row(y + row) + x;
      const uint8_t* b = fromAlpha.Row(sourceY + row) + kCharX;
      uint8_t* p = to + ptrdiff_t(y + row) * slot.GetPitch() + ptrdiff_t(x) * bytes;
      const uint8_t* q = from + ptrdiff_t(sourceY + row) * m_parts.GetPitch() + ptrdiff_t(kCharX) * bytes;
      for (int col = 0; col < kCharSize; ++col)
        if (b[col] > a[col]) {
          a[col] = b[col];
          std::memcpy(p + col * bytes, q + col * bytes, size_t(bytes));
        }
    }
  }
  if (from) m_parts.Unlock();
  if (to) slot.Unlock();
}

void CSaveLoad::DrawDate(CDirectDrawSurface& slot, const SaveHeader& header) {
  const CSaveFiles::Date date = CSaveFiles::DateOf(header);
  // The fields come from the file: each held to the digits it is drawn with.
  auto digits = [&](int value, int max, const int* xs, int count) {
    value = std::clamp(value, 0, max);
    for (int i = count - 1; i >= 0; --i, value /= 10) CopyChar(slot, xs[i], kDateY, kDigitY + kCharSize * (value % 10));
  };
  digits(date.year, 9999, kYearX, 4);
  digits(date.month, 99, kMonthX, 2);
  digits(date.day, 99, kDayX, 2);
  digits(date.hour, 99, kHourX, 2);
  digits(date.minute, 99, kMinuteX, 2);
  for (int x : kSlashX) CopyChar(slot, x, kDateY, kSlashY);
  CopyChar(slot, kColonX, kDateY, kColonY);
}

void CSaveLoad::RenderPage(int page) {
  page = std::clamp(page, 0, kPages - 1);
  CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr;
  const int format = back && back->GetPixelFormat() ? back->GetPixelFormat() : 8888;
  auto header = std::make_unique<SaveHeader>();
  for (int k = 0; k < kSlots; ++k) {
    CDirectDrawSurface& slot = m_slotPictures[k];
    if (!slot.HasPixelMemory() || slot.GetPixelFormat() != format) {
      slot.Release();
      slot.Create(kSlotWidth, kSlotHeight, DDSCAPS_SYSTEMMEMORY, format);
    }
    m_slotShown[k] = false;
    if (!slot.HasPixelMemory()) continue;
    ClearToTransparentBlack(slot);
    if (m_files && m_files->ReadSaveHeader(SlotFileName(page, k), *header)) {
      m_slotShown[k] = true;
      // The title ends inside the slot frame.
      const std::string title =
          FitSceneTitle({header->sceneTitle, strnlen(header->sceneTitle, sizeof header->sceneTitle)});
      std::memset(header->sceneTitle, 0, sizeof header->sceneTitle);
      std::memcpy(header->sceneTitle, title.data(), std::min(title.size(), sizeof header->sceneTitle - 1));
      m_files->DrawSaveTitle(*header, slot, kTitleX, kTitleY);
      (void)CSaveFiles::DrawSaveThumbnail(*header, slot, 0, 0, 128, 96);
      if (m_parts.HasPixelMemory()) DrawDate(slot, *header);
    } else if (m_parts.HasPixelMemory()) {
      // No file, or one too short for its header: the empty slot.
      slot.BitBlt(0, 0, 128, 96, &m_parts, kEmptyX, kEmptyY, 0);
      (void)slot.GetAlphaPlane().Blt(0, 0, 128, 96, m_parts.GetAlphaPlane(), kEmptyX, kEmptyY, 0);
    }
  }
}

bool CSaveLoad::ItemShown(int n) const {
  return (n != kItemSaveFace && n != kItemLoadFace) || m_fromStory;
}

void CSaveLoad::DrawFrame(CDirectDrawSurface& target, bool interactive) {
  if (!target.HasPixelMemory()) return;
  target.BitBlt(0, 0, kWidth, kHeight, &m_backdrop, 0, 0, 0);
  if (m_background.HasPixelMemory()) target.BitBlt(0, 0, kWidth, kHeight, &m_background, 0, 0, 2);
  if (!m_parts.HasPixelMemory()) return;
  const int hovered = interactive ? m_hovered : 0;
  const bool pressed = interactive && m_pressed;
  auto hover = [&](int n) { return HoverState(hovered == n, pressed); };
  // A chosen item (the selected slot, the current page's tab, the face shown) is lit, pressed when held.
  auto chosen = [&](int n) { return hovered == n && pressed ? 2 : 1; };
  DrawItem(target, m_parts, m_items[kItemQuit], hover(kItemQuit));
  DrawItem(target, m_parts, m_items[kItemClose], hover(kItemClose));
  if (m_fromStory) {
    DrawItem(target, m_parts, m_items[kItemSaveFace], m_face == kSave ? 2 : hover(kItemSaveFace));
    DrawItem(target, m_parts, m_items[kItemLoadFace], m_face == kLoad ? 2 : hover(kItemLoadFace));
  }
  DrawItem(target, m_parts, m_items[kItemPrevious], hover(kItemPrevious));
  DrawItem(target, m_parts, m_items[kItemNext], hover(kItemNext));
  for (int k = 0; k < kSlots; ++k) {
    const int n = kItemFirstSlot + k;
    const ItemRecord& item = m_items[n];
    DrawItem(target, m_parts, item, k == m_selected ? chosen(n) : hover(n));
    const int x = item.states[0].x, y = item.states[0].y;
    target.BitBlt(x, y, kFrameWidth, kFrameHeight, &m_parts, 0, 0, 2);
    if (m_slotPictures[k].HasPixelMemory())
      target.BitBlt(x + kPictureX, y + kPictureY, kSlotWidth, kSlotHeight, &m_slotPictures[k], 0, 0, 2);
  }
  for (int k = 0; k < kSlots; ++k) {
    DrawItem(target, m_parts, m_items[kItemFirstDelete + k], hover(kItemFirstDelete + k));
    const ItemRecord& slot = m_items[kItemFirstSlot + k];
    const int x = slot.states[0].x, y = slot.states[0].y;
    target.BitBlt(x + 138, y + 7, kLabelWidth, kLabelHeight, &m_parts, kLabelX, kLabelY, 2);
    int number = m_page * kSlots + k + 1;
    for (int i = 2; i >= 0; --i, number /= 10)
      target.BitBlt(x + kNumberDigitX[i], y + 7, kCharSize, kCharSize, &m_parts, kCharX,
                    kDigitY + kCharSize * (number % 10), 2);
  }
  for (int p = 0; p < kPages; ++p) {
    const int n = kItemFirstTab + p;
    DrawItem(target, m_parts, m_items[n], p == m_page ? chosen(n) : hover(n));
  }
}

void CSaveLoad::Ask(int type, Pending pending) {
  m_question = m_host->Dialog().Open(type);
  // Refused while another question is open: the click is lost.
  if (m_question != 0) m_pending = pending;
}

void CSaveLoad::Activate(int slot) {
  const std::string name = SlotFileName(m_page, slot);
  if (m_face == kSave) {
    if (m_files && m_files->SaveFileExists(name)) {
      Ask(CYesNoManager::kOverwrite, kSaveSlot);
    } else {
      m_pending = kSaveSlot;
      m_question = 0;  // an empty slot asks nothing
    }
  } else if (m_slotShown[slot]) {
    Ask(CYesNoManager::kLoad, kLoadSlot);
  }
}

void CSaveLoad::HandleClick() {
  if (!m_clicked) return;
  m_clicked = false;
  const int n = m_hovered;
  if (m_fromStory && n == kItemSaveFace && m_face == kLoad) SetFace(kSave);
  if (m_fromStory && n == kItemLoadFace && m_face == kSave) SetFace(kLoad);
  if (n == kItemClose) m_closeRequest = true;
  if (n == kItemQuit) m_host->RequestQuit();
  if (n == kItemPrevious) SetPage(m_page - 1);
  if (n == kItemNext) SetPage(m_page + 1);
  if (n >= kItemFirstDelete && n < kItemFirstDelete + kSlots) {
    m_selected = n - kItemFirstDelete;
    if (m_files && m_files->SaveFileExists(SlotFileName(m_page, m_selected))) Ask(CYesNoManager::kDelete, kDeleteSlot);
  }
  if (n >= kItemFirstTab && n < kItemFirstTab + kPages) SetPage(n - kItemFirstTab);
  if (n >= kItemFirstSlot && n < kItemFirstSlot + kSlots) {
    const int slot = n - kItemFirstSlot;
    if (slot != m_selected) {
      m_selected = slot;
      m_counter = 0;
    } else if (m_counter <= kDoubleClickFrames) {
      m_counter = kCounterMax;
      Activate(slot);
    } else {
      m_counter = 0;
    }
  }
}

void CSaveLoad::ActOnDialog() {
  if (m_pending == kNone || DialogOpen()) return;
  const Pending pending = std::exchange(m_pending, kNone);
  if (m_question != 0 && m_host->Dialog().AnswerTo(std::exchange(m_question, 0)) != CYesNoManager::Answer::kYes) return;
  if (!m_files) return;
  const std::string name = SlotFileName(m_page, m_selected);
  GameSettings& settings = m_host->Settings();
  switch (pending) {
    case kLoadSlot:
      if (m_fromStory) {
        // A file that cannot be loaded leaves the story as it was and the screen open (logged).
        if (!m_files->LoadSaveFile(name)) break;
        // The load starts the story's windows and icons again; they stay under the screen until it ends.
        m_host->HoldStoryOverlays(true);
        m_loadedInStory = true;
      } else {
        // The title starts the story from the file: one it cannot load is refused here.
        if (!m_files->SaveFileLoadable(name)) break;
        m_loadRequested = true;
        m_loadName = name;
      }
      m_closeRequest = true;
      break;
    case kSaveSlot:
      // The slot counts as written last only once the file is there.
      if (m_files->WriteSaveFile(name)) {
        CSaveFiles::SetLastSavedSlot(settings, m_page, m_selected);
        (void)m_host->WriteOptions();  // a failure is in the game error log
      }
      RenderPage(m_page);
      break;
    case kDeleteSlot:
      (void)m_files->DeleteSaveFile(name);
      RenderPage(m_page);
      if (settings.LastSavedPage() == m_page && settings.LastSavedSlot() == m_selected)
        CSaveFiles::SetLastSavedSlot(settings, 0, -1);
      break;
    default:
      break;
  }
}

void CSaveLoad::ReleaseScreen() {
  if (m_host) m_host->Game().Get<CSceneFamily>().ClearSaveRequest();
  m_background.Release();
  m_parts.Release();
  m_backdrop.Release();
  m_frame.Release();
  for (CDirectDrawSurface& slot : m_slotPictures) slot.Release();
}

void CSaveLoad::Finish(int state) {
  m_state = state;
  if (m_host) (void)m_host->WriteOptions();  // the last saved slot; a failure is in the game error log
  ReleaseScreen();
  EndScreen(state == kEndToTitle);
}

uint32_t CSaveLoad::Update() {
  if (HandleReturnToTitle()) return 0;
  switch (m_state) {
    case kFirstFrame:
      DrawFrame(m_frame, false);
      FadeIn(m_frame, [this] { m_state = kRunning; });
      break;
    case kRunning:
      ActOnDialog();
      m_hovered =
          DialogOpen() ? 0 : ItemAt(Pointer(), m_items, 1, kItemLimit - 1, [this](int n) { return ItemShown(n); });
      if (DialogOpen()) m_clicked = false;
      HandleClick();
      if (m_closeRequest && m_pending == kNone) m_state = kClosing;
      break;
    case kClosing:
      if (!m_fromStory) {
        Finish(m_loadRequested ? kEnd : kEndToTitle);
      } else if (m_loadedInStory) {
        // From the screen (drawn without the loaded story's windows, which the load brought back) to the
        // loaded story's first frame, while the story waits.
        DrawFrame(m_frame, false);
        if (m_host) m_host->CrossFadeToNextFrame(kFadeMs, &m_frame);
        Finish(kEnd);
      } else {
        m_state = kEnd;
        FadeBackToGame([this] { Finish(kEnd); });
      }
      break;
    default:
      break;
  }
  return 0;
}

uint32_t CSaveLoad::Draw() {
  if (m_state != kRunning) return 0;
  if (CDirectDrawSurface* back = m_host ? m_host->BackBuffer() : nullptr) DrawFrame(*back, true);
  m_counter = std::min(m_counter + 1, kCounterMax);
  return 0;
}

intptr_t CSaveLoad::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  if (m_state != kRunning) return 0;
  switch (message) {
    case platform::WM_LBUTTONDOWN:
      m_pressed = true;
      break;
    case platform::WM_LBUTTONUP:
      m_pressed = false;
      m_clicked = true;
      break;
    case platform::WM_RBUTTONUP:
      if (!DialogOpen()) m_closeRequest = true;
      break;
    default:
      break;
  }
  return 0;
}
