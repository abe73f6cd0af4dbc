// The choice commands, the input of an open choice and its drawing.
#include "script/choice/ChoiceFamily.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Sjis.h"
#include "resource/FileNames.h"
#include "script/GameMain.h"
#include "script/GameShell.h"
#include "script/MessageWindows.h"
#include "script/ReadFlags.h"
#include "script/message/MessagePictures.h"
#include "script/message/WindowFamily.h"

namespace {

// Fills a fixed char field of a state record. The cut text leaves room for the terminator, so a
// 32-byte field keeps at most 31 bytes, and zeroing the whole field first keeps the tail of a
// longer former value out of the saves.
template <size_t N>
void Store(char (&out)[N], std::string_view text) {
  std::string cut = CutSjis(text, N - 1);
  std::memset(out, 0, N);
  std::memcpy(out, cut.data(), cut.size());
}

// Reads no further than the field itself, so a restored field without a terminator stays in
// bounds.
std::string_view View(const char* text, size_t size) {
  return std::string_view(text, strnlen(text, size));
}
template <size_t N>
std::string_view View(const char (&text)[N]) {
  return View(text, N);
}

// The number of SltAdd tags before `position` in the script's bytes.
int CountSltAddBefore(std::string_view bytes, int32_t position) {
  static constexpr std::string_view kTag = "<SltAdd";
  int count = 0;
  // A negative position counts as 0 and one past the script as its end.
  size_t end = std::min(bytes.size(), static_cast<size_t>(std::max(position, 0)));
  for (size_t i = 0; i + kTag.size() <= end; ++i) {
    if (bytes[i] != '<' || !platform::SjisEqualNoCase(bytes.substr(i, kTag.size()), kTag)) continue;
    // The byte after the name must end it, so a longer tag name that starts the same way is not
    // counted.
    char next = i + kTag.size() < bytes.size() ? bytes[i + kTag.size()] : 0;
    if (next == ' ' || next == '\t' || next == ',' || next == '>') ++count;
  }
  return count;
}

}  // namespace

CChoiceFamily::CChoiceFamily(CGameMain& game) : m_game(game) {}

// Without a target no pictures or text surfaces are made, but entries, rows and input still work.
bool CChoiceFamily::HasDisplay() const {
  const CDirectDrawSurface* target = m_game.Get<CWindowFamily>().DrawTask().Target();
  return target != nullptr;
}

// ---- The game

void CChoiceFamily::StartGame() {
  // Both hooks capture this, so the draw task must not call them once this object is gone.
  CDrawMessage& draw = m_game.Get<CWindowFamily>().DrawTask();
  draw.choice = [this](CDirectDrawSurface& target) { DrawChoice(target); };
  draw.zapBar = [this](CDirectDrawSurface& target) { DrawZapBar(target); };
  m_state = ChoiceState{};
  m_hitMask.Release();
  for (auto& hover : m_hover) hover.Release();
  m_lastX = m_lastY = -1;
  // Only the button is tried again in a new game: EndGame releases it but keeps the countdown
  // sheets and the zap picture, whose tried flags therefore stay set.
  m_buttonTried = false;
  EnsureButtonPicture();
}

void CChoiceFamily::EndGame() {
  m_state = ChoiceState{};
  m_button.Release();
  m_text.Release();
  m_pressed.Release();
  m_hitMask.Release();
  for (auto& hover : m_hover) hover.Release();
}

void CChoiceFamily::EnsureButtonPicture() {
  // The display is tested before the flag is set, so a call without one does not use up the single
  // try.
  if (!HasDisplay() || m_button.HasPixelMemory() || m_buttonTried) return;
  m_buttonTried = true;  // a missing picture is reported once a game
  (void)LoadMessagePicture("command.bmp", m_button);
}

void CChoiceFamily::EnsureCountdownSheets() {
  if (!HasDisplay() || m_sheetsTried) return;
  m_sheetsTried = true;
  for (int i = 0; i < kCountdownSheets; ++i) {
    // Sheet 0 is "countdown1.bmp" and serves the last second, sheet 4 is "countdown5.bmp".
    std::string name = "countdown" + std::to_string(i + 1) + ".bmp";
    (void)LoadMessagePicture(name.c_str(), m_sheets[size_t(i)]);
  }
}

void CChoiceFamily::EnsureZapPicture() {
  if (!HasDisplay() || m_zapTried) return;
  m_zapTried = true;
  (void)LoadMessagePicture("zap.bmp", m_zapPicture);
}

// Reads the fields, brings the numbers used as indexes and offsets back into range, then rebuilds
// the surfaces, which a save holds only as file names and texts.
bool CChoiceFamily::RestoreState(StateReader& in) {
  Fields(in, m_state);
  ChoiceState& s = m_state;
  // Later code indexes entries with any cursor that is not negative, so it must name a used entry
  // or be -1.
  if (s.cursor < -1 || s.cursor >= ChoiceState::kEntries || (s.cursor >= 0 && !s.entries[s.cursor].used)) s.cursor = -1;
  s.zap.hovered = -1;
  s.zap.fade = std::clamp(s.zap.fade, 0, 40);
  // The slide is squared into a pixel offset, so 20 already means 400 pixels.
  for (int32_t& c : s.zap.slide) c = std::clamp(c, 0, 20);
  m_lastX = m_lastY = -1;
  // The pictures come back from their names.
  m_hitMask.Release();
  if (s.hitMaskFile[0]) LoadDib(s.hitMaskFile, &m_hitMask);
  for (int i = 0; i < ChoiceState::kMaskEntries; ++i) {
    m_hover[size_t(i)].Release();
    if (s.masks[i].hoverFile[0]) LoadSurface(s.masks[i].hoverFile, &m_hover[size_t(i)]);
  }
  if (s.choiceOpen) {
    // The text surfaces are drawn again from the entries.
    ChoiceCountdown countdown = s.countdown;
    // OpenTextChoice resets the countdown, works out resumeSkip anew and refills the area, so the
    // saved values are set aside here and put back after it.
    int32_t resume = s.resumeSkip;
    MessageWindowRecord area = s.area;
    (void)OpenTextChoice();
    s.countdown = countdown;
    s.resumeSkip = resume;
    s.area = area;
    if (s.countdown.active) EnsureCountdownSheets();
  }
  if (s.zap.active) EnsureZapPicture();
  return in.Ok();
}

// ---- Commands

bool CChoiceFamily::EntryIndex(const ParsedTag& tag, int count, int32_t& n) {
  // n may be used as an index only when this returns true; with a count of 5, the numbers 0 to 4
  // pass.
  n = m_game.IntArgument(tag.Arg(0));
  if (n >= 0 && n < count) return true;
  m_game.ReportAtTag("entry number out of range; the tag is ignored",
                     std::string(tag.name) + " " + std::string(tag.Arg(0)));
  return false;
}

// Changes the entries and open flags and loads pictures, but does not wait: the player's answer is
// handled frame by frame in HoldsStory.
int CChoiceFamily::Execute(Command command, const ParsedTag& tag) {
  ChoiceState& s = m_state;
  switch (command) {
    case Command::kSltAdd:
      return SltAdd(tag);
    case Command::kSltDel:
      SltDel(tag);
      return StopCode::kContinue;
    case Command::kSltRun:
      return OpenTextChoice();
    case Command::kSltRunCD3:
    case Command::kSltRunCD5: {
      // Without a row nothing opens, and there is nothing to count down.
      if (OpenTextChoice() != StopCode::kChoiceOpen) return StopCode::kChoiceOpen;
      // Set only after OpenTextChoice, which clears the countdown.
      s.countdown.active = 1;
      // Two arguments are file and label; a single one is the label, with the file left empty.
      const bool twoArgs = tag.count >= 2 && !tag.Arg(1).empty();
      Store(s.countdown.file, twoArgs ? tag.Arg(0) : std::string_view());
      Store(s.countdown.label, twoArgs ? tag.Arg(1) : tag.Arg(0));
      // The sum may wrap past the 32-bit range; the readers take the signed difference to Now(),
      // which still comes out right.
      s.countdown.deadline = m_game.Now() + (command == Command::kSltRunCD3 ? kShortCountdown : kLongCountdown);
      EnsureCountdownSheets();
      return StopCode::kChoiceOpen;
    }
    case Command::kSltMaskHitSet:
      // The old mask and its name go first, and the new name is stored only once the picture has
      // loaded, so a save never names a mask that failed.
      std::memset(s.hitMaskFile, 0, sizeof s.hitMaskFile);
      m_hitMask.Release();
      LoadDib(std::string(tag.Arg(0)).c_str(), &m_hitMask);
      if (m_hitMask.IsCreated() && m_hitMask.GetWidth() > 0)
        Store(s.hitMaskFile, tag.Arg(0));
      else
        m_game.ReportAtTag("hit mask cannot be read", tag.Arg(0));
      return StopCode::kContinue;
    case Command::kSltMaskOverSet: {
      int32_t n;
      if (!EntryIndex(tag, ChoiceState::kMaskEntries, n)) return StopCode::kContinue;
      MaskEntry& e = s.masks[n];
      CDirectDrawSurface& hover = m_hover[size_t(n)];
      // SltMaskAdd clears the whole entry including this picture, so for one number it has to run
      // before SltMaskOverSet.
      hover.Release();
      std::memset(e.hoverFile, 0, sizeof e.hoverFile);
      e.hoverX = e.hoverY = 0;
      LoadSurface(std::string(tag.Arg(1)).c_str(), &hover);
      if (hover.HasPixelMemory())
        Store(e.hoverFile, tag.Arg(1));
      else
        m_game.ReportAtTag("hover picture cannot be read", tag.Arg(1));
      return StopCode::kContinue;
    }
    case Command::kSltMaskDel:
      // No argument, or an empty one, clears all entries.
      if (tag.count == 0 || tag.Arg(0).empty()) {
        for (int i = 0; i < ChoiceState::kMaskEntries; ++i) ClearMask(i);
      } else {
        int32_t n;
        if (EntryIndex(tag, ChoiceState::kMaskEntries, n)) ClearMask(n);
      }
      return StopCode::kContinue;
    case Command::kSltMaskAdd:
      MaskAdd(tag);
      return StopCode::kContinue;
    case Command::kSltMaskRun:
      s.maskChoiceOpen = 1;
      return StopCode::kMaskChoice;
    case Command::kZapAdd:
      ZapAdd(tag);
      return StopCode::kContinue;
    case Command::kZapDel:
      if (tag.count == 0 || tag.Arg(0).empty()) {
        for (auto& e : s.zaps) e = ZapEntry{};
      } else {
        int32_t n;
        if (EntryIndex(tag, ChoiceState::kZapEntries, n)) s.zaps[n] = ZapEntry{};
      }
      return StopCode::kContinue;
    case Command::kZapRun:
      // IsOpen does not look at zapOpen, so the bar alone does not make HoldsStory return true.
      s.zapOpen = 1;
      s.zap.active = 1;
      s.zap.hovered = -1;
      s.zap.fade = 0;
      // The buttons start at their furthest offset and UpdateZapBar brings them in once the fade
      // reaches 20.
      for (int32_t& c : s.zap.slide) c = 20;
      EnsureZapPicture();
      return StopCode::kChoiceOpen;
    case Command::kZapEnd:
      s.zapOpen = 0;
      s.zap.active = 0;
      // The fade is left alone, so UpdateZapBar can run the closing animation from where the bar
      // stands, with the buttons sliding out from their resting place.
      for (int32_t& c : s.zap.slide) c = 0;
      return StopCode::kZapClosed;
    default:
      return StopCode::kContinue;
  }
}

int CChoiceFamily::SltAdd(const ParsedTag& tag) {
  int32_t n;
  if (!EntryIndex(tag, ChoiceState::kEntries, n)) return StopCode::kContinue;
  ChoiceEntry& e = m_state.entries[n];
  e = ChoiceEntry{};
  e.used = 1;
  // The long form is number, file, label, text; the short one drops the file.
  if (tag.count >= 4) {
    Store(e.file, tag.Arg(1));
    Store(e.label, tag.Arg(2));
    Store(e.text, tag.Arg(3));
  } else {
    Store(e.label, tag.Arg(1));
    Store(e.text, tag.Arg(2));
  }
  // The count includes this tag itself when the position is already past it: for the third SltAdd,
  // 3 - 1 gives 2. The maximum keeps the id at 0 when nothing was counted.
  e.id = std::max(0, CountSltAddBefore(m_game.Script().Bytes(), m_game.State().position) - 1);
  if (IReadFlags* flags = m_game.ReadFlags()) {
    // The flag is read before NextChoice moves on; a rejected entry number has returned above
    // without that step.
    e.chosenBefore = flags->IsChoiceChosen() ? 1 : 0;
    flags->NextChoice();
  }
  return StopCode::kContinue;
}

void CChoiceFamily::SltDel(const ParsedTag& tag) {
  if (tag.count == 0 || tag.Arg(0).empty()) {
    for (auto& e : m_state.entries) e = ChoiceEntry{};
  } else {
    int32_t n;
    if (EntryIndex(tag, ChoiceState::kEntries, n)) m_state.entries[n] = ChoiceEntry{};
  }
  // The row area is emptied even when the entry number was rejected.
  ClearPage(m_state.area);
}

// Builds what an open choice needs from the used entries: two text surfaces for the drawing and
// the rows of the area for the backlog. It then sets the cursor and skip state. SltRun, the
// countdown commands and RestoreState all come through here.
int CChoiceFamily::OpenTextChoice() {
  ChoiceState& s = m_state;
  // Emptied first, so opening again does not append the rows twice.
  ClearPage(s.area);
  CWindowFamily& windows = m_game.Get<CWindowFamily>();
  MessageRenderer& renderer = windows.Renderer();
  const bool display = HasDisplay();
  if (display) {
    for (CDirectDrawSurface* surface : {&m_text, &m_pressed}) {
      surface->Release();
      // Screen-sized, with each text at its row's own height, so DrawChoice can copy a strip from
      // the same y it draws to.
      surface->Create(1024, 768);
      surface->Fill(0, 0, 0);
    }
  }
  int rows = 0;
  for (int i = 0; i < ChoiceState::kEntries; ++i) {
    const ChoiceEntry& e = s.entries[i];
    if (!e.used) continue;
    std::string_view text = View(e.text);
    const int y = kRowY[size_t(i)];
    if (display) {
      // Centres the text on x = 512, counting 14 pixels a byte, half the text size: 20 bytes take
      // 280 pixels and start at 372.
      int x = std::max(0, 512 - static_cast<int>(text.size()) * 14 / 2);
      renderer.DrawString(m_text, x, y + 10, text, kTextSize, renderer.Colour());
      renderer.DrawString(m_pressed, x, y + 10, text, kTextSize, TextColour{255, 255, 0});
    }
    // The renderer's colour and size are put back after each row, so the look of a chosen entry
    // does not carry over to the next row or later text.
    const TextColour colour = renderer.Colour();
    const int size = renderer.Size();
    // This look goes only to the area's rows; the strips above use the renderer's own colour
    // either way.
    if (e.chosenBefore) {
      renderer.SetColour(kChosenColour);
      renderer.SetSize(kChosenSize);
    }
    renderer.AppendChoiceRow(s.area, text);
    renderer.SetColour(colour);
    renderer.SetSize(size);
    ++rows;
  }
  // Leaves before choiceOpen is set, and the different stop code tells the countdown commands that
  // nothing opened.
  if (rows == 0) return StopCode::kContinue;
  renderer.AppendText(s.area, "\r\n");
  const MessageWindowRecord& current = windows.Record(m_game.State().currentWindow);
  s.area.windowX = current.windowX;
  s.area.windowY = current.windowY;
  s.choiceOpen = 1;
  const ChoicePointer p = Pointer();
  s.cursor = m_game.Shell().IsDialogOpen() ? -1 : RowAt(p.x, p.y);
  // Remembering the pointer lets a row picked by key stand until the mouse really moves.
  m_lastX = p.x;
  m_lastY = p.y;
  s.countdown = {};
  // Skip comes back in CloseTextChoice only if it was on and the shell does not stop it at
  // choices.
  s.resumeSkip = m_game.State().skipOn && !m_game.Shell().StopSkipAtChoice() ? 1 : 0;
  EnsureButtonPicture();
  return StopCode::kChoiceOpen;
}

void CChoiceFamily::ClearMask(int n) {
  m_state.masks[n] = MaskEntry{};
  m_hover[size_t(n)].Release();
}

void CChoiceFamily::MaskAdd(const ParsedTag& tag) {
  int32_t n;
  if (!EntryIndex(tag, ChoiceState::kMaskEntries, n)) return;
  ClearMask(n);
  MaskEntry& e = m_state.masks[n];
  // Index of the red argument: 2 after number and label, 3 when a .txt file name stands between
  // them.
  int first = 2;
  if (HasExtension(tag.Arg(1), "txt")) {
    Store(e.file, tag.Arg(1));
    Store(e.label, tag.Arg(2));
    first = 3;
  } else {
    Store(e.label, tag.Arg(1));
  }
  // Values outside a byte are clamped rather than wrapped: 300 becomes 255 and -5 becomes 0.
  auto channel = [&](int i) { return static_cast<uint8_t>(std::clamp(m_game.IntArgument(tag.Arg(i)), 0, 255)); };
  e.red = channel(first);
  e.green = channel(first + 1);
  e.blue = channel(first + 2);
}

void CChoiceFamily::ZapAdd(const ParsedTag& tag) {
  int32_t n;
  if (!EntryIndex(tag, ChoiceState::kZapEntries, n)) return;
  ZapEntry& e = m_state.zaps[n];
  e = ZapEntry{};
  e.row = m_game.IntArgument(tag.Arg(1));
  e.enabled = CGameMain::IsOn(tag.Arg(2)) ? 1 : 0;
  // The long form is number, row, switch, file, label; the short one drops the file.
  if (tag.count >= 5) {
    Store(e.file, tag.Arg(3));
    Store(e.label, tag.Arg(4));
  } else {
    Store(e.label, tag.Arg(3));
  }
}

// ---- Input

int CChoiceFamily::RowAt(int x, int y) const {
  // Without "command.bmp" the buttons keep the size the sample's picture has.
  const int width = m_button.HasPixelMemory() ? m_button.GetWidth() : 944;
  // The picture stacks three button states, so one button is a third of its height.
  const int height = m_button.HasPixelMemory() ? m_button.GetHeight() / 3 : 48;
  for (int i = 0; i < ChoiceState::kEntries; ++i) {
    if (!m_state.entries[i].used) continue;
    const int top = kRowY[size_t(i)];
    // Right and bottom edges are exclusive: with 944 by 48 buttons the first row holds x 40 to 983
    // and y 176 to 223, and the gap down to 231 belongs to no row.
    if (x >= kButtonX && x < kButtonX + width && y >= top && y < top + height) return i;
  }
  return -1;
}

int CChoiceFamily::MaskEntryAt(int x, int y) const {
  uint8_t r = 0, g = 0, b = 0;
  CDIB& mask = const_cast<CDIB&>(m_hitMask);
  // With no row for y, or x outside the mask, the colour stays 0, 0, 0.
  if (const uint8_t* row = mask.DibRow(y); row && x >= 0 && x < mask.GetWidth()) {
    // Pixels are three bytes in the order blue, green, red.
    b = row[x * 3];
    g = row[x * 3 + 1];
    r = row[x * 3 + 2];
  }
  for (int i = 0; i < ChoiceState::kMaskEntries; ++i) {
    const MaskEntry& e = m_state.masks[i];
    // An entry without a target is not a region: black would match every unused entry.
    if (!e.label[0]) continue;
    // When entries share a colour, the lowest number wins.
    if (e.red == r && e.green == g && e.blue == b) return i;
  }
  return -1;
}

bool CChoiceFamily::HoldsStory() {
  InterpreterState& is = m_game.EditState();
  // The zap bar goes first because a jump from it consumes the click, which then cannot also
  // answer a choice in the same frame.
  UpdateZapBar();
  // The mask choice answers only while no text choice is open.
  if (!m_state.choiceOpen && m_state.maskChoiceOpen && is.inputEvent == 2) {
    const ChoicePointer p = Pointer();
    int n = MaskEntryAt(p.x, p.y);
    // If the jump fails, the choice stays open and the click is not consumed.
    if (n >= 0 && m_game.JumpTo(View(m_state.masks[n].file), View(m_state.masks[n].label), false)) {
      m_state.maskChoiceOpen = 0;
      is.inputEvent = 0;
    }
  }
  // While the windows are hidden neither input nor countdown is checked, yet the deadline does not
  // move, so an expired one takes effect once they are shown again.
  if (m_state.choiceOpen && !is.windowHidden) TextChoiceInput();
  return IsOpen();
}

void CChoiceFamily::TextChoiceInput() {
  ChoiceState& s = m_state;
  InterpreterState& is = m_game.EditState();
  const ChoicePointer p = Pointer();
  // A resting pointer leaves the cursor alone, otherwise it would undo each key step in the next
  // frame.
  if (p.x != m_lastX || p.y != m_lastY || is.mouseMoved) {
    s.cursor = m_game.Shell().IsDialogOpen() ? -1 : RowAt(p.x, p.y);
    m_lastX = p.x;
    m_lastY = p.y;
    is.mouseMoved = 0;
  }
  if (is.directionKey == 3 || is.directionKey == 4) {
    const int step = is.directionKey == 3 ? -1 : 1;
    // Without a cursor the search starts just outside the list: stepping down from -1 tries row 0
    // first, stepping up from 5 tries row 4.
    int row = s.cursor < 0 ? (step > 0 ? -1 : ChoiceState::kEntries) : s.cursor;
    for (int tries = 0; tries < ChoiceState::kEntries; ++tries) {
      // Adding kEntries keeps the remainder from going negative and wraps at both ends: 4 down
      // gives 10 % 5 = 0, 0 up gives 4 % 5 = 4.
      row = (row + step + ChoiceState::kEntries) % ChoiceState::kEntries;
      if (s.entries[row].used) {
        s.cursor = row;
        break;
      }
    }
  }
  is.directionKey = 0;
  if (is.inputEvent == 2 && s.cursor >= 0 && s.entries[s.cursor].used) {
    const ChoiceEntry& e = s.entries[s.cursor];
    // Marked before the jump, while the entry is still at hand, and whether or not the jump
    // succeeds.
    if (IReadFlags* flags = m_game.ReadFlags()) flags->MarkChoiceChosen(e.id);
    if (m_game.JumpTo(View(e.file), View(e.label), false)) {
      is.inputEvent = 0;
      // Closing comes after the jump because it wipes the area and may turn skip on; a failed jump
      // must leave the choice as it is.
      CloseTextChoice();
    }
    // A decision, even one whose jump failed, passes over the countdown for this frame.
    return;
  }
  // The signed difference survives a clock wrap: a deadline of 2704 seen at 4294967000 still has
  // 3000 to go.
  if (s.countdown.active && static_cast<int32_t>(s.countdown.deadline - m_game.Now()) <= 0) {
    if (m_game.JumpTo(View(s.countdown.file), View(s.countdown.label), false))
      CloseTextChoice();
    else
      s.countdown = {};  // a missing default target is reported once; the choice stays open without it
  }
}

void CChoiceFamily::CloseTextChoice() {
  ChoiceState& s = m_state;
  s.choiceOpen = 0;
  s.cursor = -1;
  m_game.Windows().Clear(m_game.State().currentWindow);
  if (HasCells(s.area)) {
    // The backlog and the hook need the rows, so both get them before ClearPage empties the area.
    m_game.Get<CWindowFamily>().AddBacklogPage(s.area);
    if (onBacklogChoice) onBacklogChoice(s.area);
  }
  ClearPage(s.area);
  s.countdown = {};
  if (s.resumeSkip) {
    s.resumeSkip = 0;
    m_game.SetSkip(1);
  }
}

// Advances the bar by one step a call. Of the 40 fade steps the lower half blends in the title
// strip, and the upper half moves the buttons; closing runs the same way back.
void CChoiceFamily::UpdateZapBar() {
  ZapBar& z = m_state.zap;
  z.fade = z.active ? std::min(z.fade + 1, 40) : std::max(z.fade - 1, 0);
  // When opening, slide goes from 20 to 19 at fade 20 and reaches 0 at fade 39. When closing from
  // 40, it climbs from 0 at fade 39 to 20 at fade 20.
  if (z.fade >= 20)
    for (int32_t& c : z.slide) c = z.active ? std::max(c - 1, 0) : c + 1;
  InterpreterState& is = m_game.EditState();
  // The hover as the drawing finds it, so that a frame without drawing decides the same.
  if (z.fade >= 20) z.hovered = ZapButtonAt(Pointer());
  if (z.active && z.hovered >= 0 && z.hovered < ZapBar::kButtons && is.inputEvent == 2) {
    const ZapEntry& e = m_state.zaps[z.hovered];
    m_game.Windows().Clear(0);
    if (m_game.JumpTo(View(e.file), View(e.label), false)) {
      // Closed only after a successful jump; if the jump fails, the bar stays active and the click
      // remains.
      z.active = 0;
      m_state.zapOpen = 0;
      for (int32_t& c : z.slide) c = 0;
      // The story goes on at the target: a click or timed wait of the old place is over.
      is.inputEvent = 0;
      is.clickWait = 0;
      m_game.SetTimedWait(0);
    }
  }
}

int CChoiceFamily::ZapButtonAt(const ChoicePointer& p) {
  if (m_game.Shell().IsDialogOpen()) return -1;
  const ZapBar& z = m_state.zap;
  int hovered = -1;
  for (int i = 0; i < ZapBar::kButtons; ++i) {
    if (!m_state.zaps[i].enabled) continue;
    // Squaring makes the buttons slow down as they arrive: slide 20 puts x at 1168, 10 at 868 and
    // 0 at 768. DrawZapBar uses the same formula, and the two must agree for clicks to hit what is
    // seen.
    const int x = kZapX + z.slide[i] * z.slide[i], y = kZapY[size_t(i)];
    if (p.x >= x && p.x < x + kZapButtonWidth && p.y >= y && p.y < y + kZapButtonHeight) hovered = i;
  }
  return hovered;
}

// ---- Drawing

void CChoiceFamily::CountdownFrame(uint32_t remaining, int& sheet, int& frame) {
  // Keeps remaining - 1 below from wrapping around.
  if (remaining == 0) remaining = 1;
  // 2500 gives sheet 2, since 2499 / 1000 is 2; exactly 2000 still belongs to sheet 1.
  sheet = std::min<int>(kCountdownSheets - 1, static_cast<int>((remaining - 1) / 1000));
  const int within = static_cast<int>(remaining) - sheet * 1000;  // 1..1000 (more in the last sheet)
  // Frames run forward as time runs out: 1000 gives frame 0, 500 gives 29 - 14 = 15 and 1 gives
  // 29. The clamp holds the last sheet at frame 0 while more than a second is left in it.
  frame = std::clamp(29 - within / 34, 0, 29);
}

void CChoiceFamily::DrawChoice(CDirectDrawSurface& target) {
  const ChoiceState& s = m_state;
  if (!s.choiceOpen || m_game.State().windowHidden) return;
  // Applied before the buttons, so they are drawn over the faded picture.
  if (s.countdown.active) target.ColorFade(128, 255, 255, 255);
  const InterpreterState& is = m_game.State();
  const bool held = Pointer().leftDown || is.inputEvent == 1 || is.inputEvent == 3;
  const int width = m_button.GetWidth(), height = m_button.GetHeight() / 3;
  for (int i = 0; i < ChoiceState::kEntries; ++i) {
    if (!s.entries[i].used) continue;
    const int y = kRowY[size_t(i)];
    // The state picks the third of the button picture: 0 normal, 1 under the cursor, 2 under the
    // cursor and held. Only state 2 changes the text, to the pressed copy.
    const int state = i == s.cursor ? (held ? 2 : 1) : 0;
    if (m_button.HasPixelMemory()) target.BitBlt(kButtonX, y, width, height, &m_button, 0, state * height, 2);
    CDirectDrawSurface& strip = state == 2 ? m_pressed : m_text;
    if (strip.HasPixelMemory()) target.BitBlt(0, y, 1024, kStripHeight, &strip, 0, y, 2);
  }
  if (s.countdown.active) {
    const int32_t remaining = static_cast<int32_t>(s.countdown.deadline - m_game.Now());
    // An expired countdown draws no cell; the unsigned cast below needs a positive value.
    if (remaining > 0) {
      int sheet, frame;
      CountdownFrame(static_cast<uint32_t>(remaining), sheet, frame);
      CDirectDrawSurface& picture = m_sheets[size_t(sheet)];
      // A sheet has five cells a row, so frame 15 is column 0 of row 3, at y 288.
      if (picture.HasPixelMemory())
        target.BitBlt(kCountdownX, kCountdownY, kCountdownCellWidth, kCountdownCellHeight, &picture,
                      kCountdownCellWidth * (frame % 5), kCountdownCellHeight * (frame / 5), 2);
    }
  }
}

void CChoiceFamily::DrawMaskHover(CDirectDrawSurface& target) {
  if (!m_state.maskChoiceOpen) return;
  const ChoicePointer p = Pointer();
  int n = MaskEntryAt(p.x, p.y);
  // An entry without a loaded hover picture can still be chosen; it just shows nothing.
  if (n < 0) return;
  CDirectDrawSurface& hover = m_hover[size_t(n)];
  if (!hover.HasPixelMemory()) return;
  target.BitBlt(m_state.masks[n].hoverX, m_state.masks[n].hoverY, hover.GetWidth(), hover.GetHeight(), &hover, 0, 0, 2);
}

void CChoiceFamily::DrawZapBar(CDirectDrawSurface& target) {
  ZapBar& z = m_state.zap;
  if (z.fade <= 0 || !m_zapPicture.HasPixelMemory()) {
    if (z.fade >= 20) z.hovered = -1;
    return;
  }
  // Below 20 the strip is blended with fade * 256 / 20, so 10 gives 128; from 20 on the value
  // would be 256 and a plain copy does.
  if (z.fade >= 20)
    target.BitBlt(kZapX, 210, 256, 32, &m_zapPicture, 0, 512, 2);
  else
    target.BitBltAlpha(kZapX, 210, 256, 32, &m_zapPicture, 0, 512, z.fade * 256 / 20);
  if (z.fade < 20) return;
  // Taken again from the pointer, which may have moved since UpdateZapBar ran.
  z.hovered = ZapButtonAt(Pointer());
  for (int i = 0; i < ZapBar::kButtons; ++i) {
    const ZapEntry& e = m_state.zaps[i];
    if (!e.enabled) continue;
    const int x = kZapX + z.slide[i] * z.slide[i], y = kZapY[size_t(i)];
    const bool over = z.hovered == i;
    // The picture holds normal buttons on the left and hovered ones 256 pixels to the right, one
    // button per 64-pixel row: row 3 starts at y 192.
    target.BitBlt(x, y, kZapButtonWidth, kZapButtonHeight, &m_zapPicture, over ? kZapButtonWidth : 0,
                  kZapButtonHeight * e.row, 2);
  }
}
