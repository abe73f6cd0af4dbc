// The backlog screen.
#include "game/screens/history/History.h"

#include <algorithm>

#include "graphics/transition/Transitions.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/image/ImageFamily.h"
#include "script/message/Backlog.h"
#include "script/message/GlyphPainter.h"
#include "script/message/MessagePictures.h"
#include "script/message/WindowFamily.h"
#include "script/zoom/ZoomFamily.h"

namespace {

// Runs the backlog as a task with four phases: opening, open, closing and ended. Open captures the
// game screen and builds the backdrop; the first update then renders the text layer and fades from
// the captured screen to the finished picture. While open, window messages only record button
// state or scroll, Update handles dragging, and the draw pass resolves hovering and clicks against
// what it is drawing. Closing fades back to the captured screen, and the update after that
// releases the surfaces, resumes the suspended draw task and ends the task. Scrolling re-renders
// the text layer, which plain redraws reuse.
constexpr int kTextX = 90;
constexpr int kTextTop = 40;  // below the row's top, where the page starts
constexpr int kPlateX = 40;
constexpr int kFirstTextRow = 2;
constexpr int kFirstFrameRow = 12;
constexpr int kTextBottom = 737;  // a row reaching past it is cut after its first four lines
constexpr int kFrameX = 40, kFrameWidth = 904, kFrameHeight = 176;
constexpr int kVoiceButtonX = 856, kVoiceButtonWidth = 72, kVoiceButtonHeight = 32;
constexpr int kPartsRow = 528;       // thumb and return button
constexpr int kVoicePartsRow = 560;  // voice button
constexpr int kCutStart = 25;        // the cut row's height before its lines
constexpr int kCutTextLine = 34;     // a line with text
constexpr int kCutEmptyLine = 18;

// Separates lines with visible content from lines holding only other cell kinds, which
// FirstLinesHeight counts at the smaller height.
bool IsDrawnCell(const MessageCell& c) {
  return c.kind == kCellWide || c.kind == kCellNarrow || c.kind == kCellIcon;
}

// The height the first four lines of a page reach.
int FirstLinesHeight(const MessageWindowRecord& page) {
  bool used[4] = {}, text[4] = {};
  const int n = std::clamp(page.cellCount, 0, MessageWindowRecord::kMaxCells);
  for (int i = 0; i < n; ++i) {
    const int line = page.cells[i].line;
    if (line < 0 || line >= 4) continue;
    used[line] = true;
    if (IsDrawnCell(page.cells[i])) text[line] = true;
  }
  // A line without cells adds nothing. Two lines with text and one used but empty line give 25 +
  // 34 + 34 + 18 = 111; four lines with text give 161.
  int height = kCutStart;
  for (int line = 0; line < 4; ++line)
    if (used[line]) height += text[line] ? kCutTextLine : kCutEmptyLine;
  return height;
}

}  // namespace

CHistory::CHistory() {
  m_description = "CHistory::" + sjis(u8"【履歴】");
  m_name = "CHistory";
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return DrawPass(); });
}

CHistory::~CHistory() {
  // Both tasks are members of or are this object, so they must leave the task list before their
  // memory goes away.
  if (Manager().Contains(&m_presenter)) Manager().Unlink(&m_presenter);
  if (Manager().Contains(this)) Manager().Unlink(this);
}

void CHistory::SetTarget(CDirectDrawSurface* backBuffer, CTransitions* runner) {
  m_backBuffer = backBuffer;
  m_runner = runner;
}

bool CHistory::Inside(MousePoint p, int x, int y, int w, int h) {
  return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}

int CHistory::ThumbTop() const {
  // With a maximum of 10 and position 5 the top is 44 + 5 * 616 / 10 = 352. A single entry has
  // maximum 0, which would divide by zero, so the thumb stays at the top.
  return m_maximum > 0 ? kTrackY + m_scroll * kThumbTravel / m_maximum : kTrackY;
}

bool CHistory::Open(CGameMain& game) {
  CWindowFamily& windows = game.Get<CWindowFamily>();
  CBacklog& ring = windows.Backlog();
  // Phase and task state are both tested, so a second call cannot reset a screen that is still
  // opening or closing.
  if (ring.Count() == 0 || IsRunning() || m_phase != kEnded) return false;
  // Another screen or a transition holds the story; the backlog waits for the story's own frames.
  if (!game.IsRunning() || game.m_endFlag != 0) return false;
  m_game = &game;
  m_ring = &ring;
  m_phase = kOpening;
  m_firstFrame = true;
  // Positions run from 0 to count - 1, and the screen opens at the last one.
  m_scroll = m_maximum = ring.Count() - 1;
  m_clicked = m_pressed = false;
  m_dragging = 0;
  for (Row& row : m_rows) row = Row{};
  // Needs m_game, set above, and reads the back buffer before this screen draws anything into it.
  PrepareBackdrop();
  if (m_replay) m_replay->StopVoices();
  Start(kPriority);
  game.HandOver(*this);
  CDrawMessage& draw = windows.DrawTask();
  // Remembered so that Finish resumes the draw task only if this call suspended it.
  m_drawTaskSuspended = draw.IsRunning();
  if (m_drawTaskSuspended) draw.Suspend();
  return true;
}

void CHistory::Close() {
  if (m_phase == kOpen) m_phase = kClosing;
}

void CHistory::PrepareBackdrop() {
  // Falls back to 8888 when there is no back buffer or it reports format 0.
  const int format = m_backBuffer && m_backBuffer->GetPixelFormat() ? m_backBuffer->GetPixelFormat() : 8888;
  for (CDirectDrawSurface* s : {&m_gameScreen, &m_backdrop, &m_frame, &m_fadeScreen})
    s->Create(kScreenWidth, kScreenHeight, DDSCAPS_SYSTEMMEMORY, format);
  m_text.Create(kScreenWidth, kScreenHeight);
  m_strip.Create(kScreenWidth, kRowPitch);
  if (m_backBuffer) m_gameScreen.BitBlt(0, 0, kScreenWidth, kScreenHeight, m_backBuffer, 0, 0, 0);
  m_backdrop.BitBlt(0, 0, kScreenWidth, kScreenHeight, &m_gameScreen, 0, 0, 0);
  // The game screen without its message windows: the objects and the zoom windows drawn again.
  m_game->Get<CImageFamily>().Objects().Compose(m_backdrop);
  m_game->Get<CZoomFamily>().Draw(m_backdrop);

  // Clamped so the scaled strength stays within 0..255; 50 percent gives 127.
  const int percent = std::clamp(m_game->Get<CWindowFamily>().Settings().WindowOpacityPercent(), 0, 100);
  CDirectDrawSurface picture;
  if (LoadMessagePicture("bg_a.BMP", picture))
    m_backdrop.MultiplyBlt(0, 0, kScreenWidth, kScreenHeight, &picture, 0, 0, percent * 255 / 100);
  if (LoadMessagePicture("bg_b.BMP", picture)) m_backdrop.BitBlt(0, 0, kScreenWidth, kScreenHeight, &picture, 0, 0, 2);
  if (LoadMessagePicture("log.BMP", picture)) m_backdrop.BitBlt(0, 0, kScreenWidth, kScreenHeight, &picture, 0, 0, 2);
  (void)LoadMessagePicture("log_parts.BMP", m_parts);
}

void CHistory::RenderText() {
  ClearToTransparentBlack(m_text);
  for (Row& row : m_rows) row = Row{};
  if (!m_game || !m_ring || m_ring->Count() == 0) return;
  MessageRenderer& renderer = m_game->Get<CWindowFamily>().Renderer();
  // The renderer is shared with the message windows, so their geometry is copied here and put back
  // after the loop. A return added in between would leave the windows with the backlog's layout.
  const PageGeometry windowGeometry = renderer.Geometry();
  PageGeometry geometry;
  geometry.originX = kTextX;
  geometry.originY = kTextTop;
  geometry.align = kAlignLeft;
  geometry.areaWidth = kScreenWidth - 2 * kTextX;
  geometry.areaHeight = kRowPitch;
  renderer.SetGeometry(geometry);

  const int newest = m_ring->NewestSlot();
  // The top row shows the entry at m_scroll and the rows below show the ones that follow, at y =
  // 2, 186, 370 and 554.
  int slot = m_ring->SlotAt(m_scroll);
  int y = kFirstTextRow;
  for (int i = 0; i < kRows && y < kScreenHeight; ++i) {
    MessageWindowRecord& page = m_ring->Entry(slot);
    // Each page is drawn into a strip of its own, so a long page never spills into the next row.
    renderer.RenderPage(page, m_strip, false, true, PageView::kBacklog);
    Row& row = m_rows[i];
    row.shown = true;
    row.slot = slot;
    row.y = y;
    // Only the fourth row can be cut: 554 + 184 = 738 passes 737, while the third ends at 554.
    row.height = y + kRowPitch > kTextBottom ? std::min(kRowPitch, FirstLinesHeight(page)) : kRowPitch;
    row.hasVoices = m_ring->HasVoices(slot);
    // The colours and, beside them, the alpha plane the text is blended by.
    m_text.BitBlt(0, y, kScreenWidth, row.height, &m_strip, 0, 0, 0);
    (void)m_text.GetAlphaPlane().Blt(0, y, kScreenWidth, row.height, m_strip.GetAlphaPlane(), 0, 0, 0);
    // Stops before the wrapping step below would leave the newest entry and carry on into slots
    // that do not follow it.
    if (slot == newest) break;
    slot = (slot + 1) % CBacklog::kSlots;
    y += kRowPitch;
  }
  renderer.SetGeometry(windowGeometry);
}

void CHistory::DrawScreen(CDirectDrawSurface& target, bool interactive) {
  target.BitBlt(0, 0, kScreenWidth, kScreenHeight, &m_backdrop, 0, 0, 0);
  // A non-interactive draw puts the pointer at -1, -1, outside all hit areas, so fade pictures
  // carry no hover state.
  const MousePoint p = interactive && pointer ? pointer() : MousePoint{-1, -1};
  const bool click = interactive && m_clicked;

  // While dragged, the thumb is centred on the pointer and moves smoothly, although the scroll
  // position changes in whole entries: pointer y = 300 puts its top at 280.
  const int thumb = m_dragging ? std::clamp(p.y - kThumbSize / 2, kTrackY, kTrackY + kThumbTravel) : ThumbTop();
  const int thumbSource = m_dragging ? 320 : Inside(p, kTrackX, thumb, kThumbSize, kThumbSize) ? 280 : 240;
  target.BitBlt(kTrackX, thumb, kThumbSize, kThumbSize, &m_parts, thumbSource, kPartsRow, 2);

  const bool overReturn = Inside(p, kReturnX, kReturnY, kReturnWidth, kReturnHeight);
  const int returnSource = overReturn ? (m_pressed ? 160 : 80) : 0;
  target.BitBlt(kReturnX, kReturnY, kReturnWidth, kReturnHeight, &m_parts, returnSource, kPartsRow, 2);
  // Only changes the phase; this draw still completes, and the next update starts the closing
  // fade.
  if (overReturn && click) Close();

  CNamePlates& plates = m_game->Get<CWindowFamily>().Display().Plates();
  for (int i = 0; i < kRows; ++i) {
    const Row& row = m_rows[i];
    if (!row.shown) continue;
    // Frames are 176 high on a pitch of 184, which leaves 8 pixels between rows where none is
    // hovered.
    const int frameY = kFirstFrameRow + i * kRowPitch;
    const bool over = Inside(p, kFrameX, frameY, kFrameWidth, kFrameHeight);
    // Rows without voices keep the plain frame even under the pointer, as a click on them does
    // nothing.
    const int frameSource = row.hasVoices && over ? (m_pressed ? 352 : 176) : 0;
    target.BitBlt(kFrameX, frameY, kFrameWidth, kFrameHeight, &m_parts, 0, frameSource, 2);
    if (row.hasVoices) {
      const int buttonSource = over ? (m_pressed ? 160 : 80) : 0;
      target.BitBlt(kVoiceButtonX, frameY, kVoiceButtonWidth, kVoiceButtonHeight, &m_parts, buttonSource,
                    kVoicePartsRow, 2);
      // The whole frame is the click area, not just the button. Each voice keeps its index as a
      // channel offset, so voice 2 plays on channel 6 even if voice 1 is empty.
      if (over && click && m_replay)
        for (int k = 0; k < CBacklog::kVoices; ++k) {
          const std::string_view voice = m_ring->Voice(row.slot, k);
          if (!voice.empty()) m_replay->PlayVoice(kFirstVoiceChannel + k, voice);
        }
    }
    const MessageWindowRecord& page = m_ring->Entry(row.slot);
    CNamePlates::Plate plate;
    if (page.speaker[0] && plates.Find(page.speaker, plate))
      target.BitBlt(kPlateX + plate.offsetX, row.y + plate.offsetY, plate.width, plate.height, &plates.Picture(),
                    plate.x, plate.y, 2);
    target.BitBlt(0, row.y, kScreenWidth, row.height, &m_text, 0, row.y, 2);
  }
  // A click lasts for one interactive draw; left set, it would replay the voices on each frame.
  if (interactive) m_clicked = false;
}

void CHistory::SetScrollFromPointer(int y) {
  // Adding half a step makes the truncating division below round to the nearest entry. With
  // maximum 10, half is 30, so y = 325 gives 311 along the track and 3110 / 616 = 5.
  const int half = m_maximum > 0 ? kThumbTravel / m_maximum / 2 : 0;
  const int along = std::clamp(y + half - kTrackY, 0, kThumbTravel);
  const int scroll = m_maximum > 0 ? along * m_maximum / kThumbTravel : 0;
  // Update calls this on each frame of a drag, so an unchanged position must not render the text
  // again.
  if (scroll == m_scroll) return;
  m_scroll = scroll;
  RenderText();
}

void CHistory::ScrollTo(int position) {
  m_scroll = std::clamp(position, 0, m_maximum);
  RenderText();
}

void CHistory::Step(int delta) {
  if (m_phase != kOpen) return;
  if (delta < 0) {
    if (m_scroll <= 0) return;
    --m_scroll;
  } else {
    // Stepping forward from the last position closes the screen instead of stopping there.
    if (m_scroll >= m_maximum) {
      Close();
      return;
    }
    ++m_scroll;
  }
  RenderText();
}

bool CHistory::CrossFade(CDirectDrawSurface& from, CDirectDrawSurface& to, std::function<void()> onEnd) {
  // On false the callback has not been handed to the runner, so the caller must change phase
  // itself and must not suspend, or nothing would resume it.
  if (!m_runner || !m_backBuffer) return false;
  TransitionRequest request;
  request.kind = TransitionKind::kCross;
  request.duration = kFadeMs;
  request.target = {&m_fadeScreen, &from, &to};
  request.caller = {this, std::move(onEnd)};
  if (m_runner->Start(request) != TransitionStart::kStarted) return false;
  m_presenter.Show(m_runner, &m_fadeScreen, m_backBuffer);
  return true;
}

uint32_t CHistory::Update() {
  switch (m_phase) {
    case kOpening:
      // Guards against rendering and starting the fade twice, since the phase stays kOpening until
      // the fade's callback runs.
      if (!m_firstFrame) break;
      m_firstFrame = false;
      RenderText();
      DrawScreen(m_frame, false);
      // Suspended through the fade; its end brings the screen back open.
      if (CrossFade(m_gameScreen, m_frame, [this] {
            m_phase = kOpen;
            Resume();
          }))
        Suspend();
      else
        m_phase = kOpen;
      break;
    case kOpen:
      // Once begun, a drag lasts until the button is released, even if the pointer leaves the
      // track.
      if (m_pressed && pointer) {
        const MousePoint p = pointer();
        if (!m_dragging && (Inside(p, kTrackX, kTrackY, kThumbSize, kTrackHeight) ||
                            Inside(p, kTrackX, ThumbTop(), kThumbSize, kThumbSize)))
          m_dragging = 1;
        if (m_dragging) SetScrollFromPointer(p.y);
      }
      break;
    case kClosing:
      DrawScreen(m_frame, false);
      if (m_replay) m_replay->StopVoices();
      // Set before the fade starts, so the next update reaches Finish whether a fade ran or not.
      // The surfaces must outlive the fade, which is why they are not released here.
      m_phase = kEnded;
      if (CrossFade(m_frame, m_gameScreen, [this] { Resume(); })) Suspend();
      break;
    case kEnded:
      Finish();
      break;
  }
  return 0;
}

uint32_t CHistory::DrawPass() {
  if (!m_backBuffer) return 0;
  if (m_phase == kOpen) DrawScreen(*m_backBuffer, true);
  // The frame the closing fade ends in: the game screen until the game draws again.
  if (m_phase == kEnded) m_backBuffer->BitBlt(0, 0, kScreenWidth, kScreenHeight, &m_gameScreen, 0, 0, 0);
  return 0;
}

void CHistory::Finish() {
  ReleaseSurfaces();
  // Must come before the flag is cleared; End comes last, after this screen has given up what it
  // held.
  if (m_drawTaskSuspended && m_game) m_game->Get<CWindowFamily>().DrawTask().Resume();
  m_drawTaskSuspended = false;
  m_clicked = m_pressed = false;
  m_dragging = 0;
  End();
}

void CHistory::ReleaseSurfaces() {
  for (CDirectDrawSurface* s : {&m_gameScreen, &m_backdrop, &m_text, &m_strip, &m_parts, &m_frame, &m_fadeScreen})
    s->Release();
}

intptr_t CHistory::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  using namespace platform;
  // Input during the fades is ignored, so a press made before the screen is open cannot become a
  // click.
  if (m_phase != kOpen) return 0;
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_PRIOR) {
        Step(-1);
        return 1;
      }
      if (wParam == VK_NEXT) {
        Step(1);
        return 1;
      }
      return 0;
    case WM_KEYUP:
      return wParam == VK_PRIOR || wParam == VK_NEXT ? 1 : 0;
    case WM_MOUSEWHEEL: {
      // The wheel movement is the signed high word: 0xFF88 becomes -120 and steps forward, a
      // positive value steps back. One message moves one entry whatever its size.
      const int delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
      if (delta > 0) Step(-1);
      if (delta < 0) Step(1);
      return 1;
    }
    case WM_LBUTTONDOWN:
      m_pressed = true;
      return 1;
    case WM_LBUTTONUP:
      // Counts only when the press was seen here too; a release alone leaves m_clicked untouched.
      if (m_pressed) m_clicked = true;
      m_pressed = false;
      m_dragging = 0;
      return 1;
    case WM_RBUTTONDOWN:
      return 1;
    case WM_RBUTTONUP:
      Close();
      return 1;
    default:
      return 0;
  }
}
