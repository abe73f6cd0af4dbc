// Drawing the message windows each frame, and making their pictures.
#include "script/message/MessageDisplay.h"

#include <algorithm>

#include "graphics/PixelFormat.h"
#include "graphics/image/ImageLoaders.h"
#include "script/message/MessagePictures.h"

namespace {

// Draws the message windows each frame and makes the pictures they need. StartGame creates the
// text surfaces and loads the pictures; DrawWindows then runs once per frame, advances the reveal
// counter and goes from the last window down to window 0, whose name plate, click-wait icon and
// face follow on top. DrawWindow steps the fade, draws frame and text, and only then starts
// further cells, which are therefore first seen in the next frame. Without a target the fades and
// the reveal still advance.
constexpr uint8_t kFrameAlphaKey = 93;

bool IsDrawnCell(const MessageCell& c) {
  return c.kind == kCellWide || c.kind == kCellNarrow || c.kind == kCellIcon;
}

// Copies a rectangle of the text surface to the screen: plain alpha blending when fully shown.
void CopyText(CDirectDrawSurface& target, CDirectDrawSurface& text, int windowX, int windowY, const TextRect& rect,
              int opacity) {
  if (rect.IsEmpty() || opacity <= 0) return;
  if (opacity >= 255)
    target.BitBlt(windowX + rect.x, windowY + rect.y, rect.width, rect.height, &text, rect.x, rect.y, 2);
  else
    target.BitBltAlpha(windowX + rect.x, windowY + rect.y, rect.width, rect.height, &text, rect.x, rect.y, opacity);
}

}  // namespace

void StepFade(WindowSettings& settings) {
  if (settings.fadeStep > 0) settings.fadeStep = std::max(0, settings.fadeStep - kFadeStepPerFrame);
}

// The step counts down whether a window comes or goes: with 200 left, one going away is at 200 and
// one coming up at 55. With no fade running the level is 255 even for a hidden window, so callers
// must test for hidden themselves.
int FadeLevel(const WindowSettings& settings, bool windowHidden) {
  if (settings.fadeStep <= 0) return 255;
  int step = std::min(settings.fadeStep, 255);
  return settings.hidden || windowHidden ? step : 255 - step;
}

int WindowOpacity(const WindowSettings& settings, bool windowHidden, int opacityPercent) {
  int percent = std::clamp(opacityPercent, 0, 100);
  // A fade level of 128 at 50 percent gives 64.
  return FadeLevel(settings, windowHidden) * percent / 100;
}

// Starts up to `count` further drawn cells, or the whole rest with `all`. It returns true only in
// the call that reaches the end; a page already finished, or empty, returns false at once.
// DrawWindow relies on this to call onPageRevealed once per page rather than in every later frame.
bool RevealCells(MessageWindowRecord& record, int count, bool all) {
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  int i = std::clamp(record.revealed, 0, n);
  if (i >= n) return false;
  for (; i < n; ++i) {
    MessageCell& c = record.cells[i];
    // Tested before the count, so breaks are free and a page ending in one finishes in the same
    // call as its last character.
    if (!IsDrawnCell(c)) {
      c.reveal = kRevealShown;
      continue;
    }
    if (!all && count <= 0) break;
    // Step 1 only starts the cell; DrawWindow raises it by one per frame up to kRevealShown. A
    // cell that has already started keeps its step.
    if (c.reveal == 0) c.reveal = all ? kRevealShown : 1;
    --count;
  }
  // Breaks after the last revealed character cost nothing either.
  while (i < n && !IsDrawnCell(record.cells[i])) record.cells[i++].reveal = kRevealShown;
  record.revealed = i;
  return i >= n;
}

bool ToggleWindowHidden(int32_t& windowHidden, std::span<MessageWindowRecord> windows) {
  windowHidden = windowHidden ? 0 : 1;
  // Windows hidden by the script get no fade, since they stay out of sight either way. A toggle
  // during a fade starts it over from 255.
  for (MessageWindowRecord& w : windows)
    if (!w.settings.hidden) w.settings.fadeStep = 255;
  return windowHidden != 0;
}

bool MakeWindowFrame(CDirectDrawSurface& source, CDirectDrawSurface& frame, const FrameLook& look) {
  frame.Release();
  if (!source.HasPixelMemory()) return false;
  int width = source.GetWidth(), height = source.GetHeight();
  if (frame.Create(width, height, source.GetPlacement(), source.GetPixelFormat()) != 0) return false;
  const CAlphaPlane& sourceAlpha = source.GetAlphaPlane();
  CAlphaPlane& alpha = frame.GetAlphaPlane();
  uint8_t* from = source.Lock();
  uint8_t* to = frame.Lock();
  bool made = from && to && pixel::WithFormat(source.GetPixelFormat(), 0, [&](auto format) {
                              using F = decltype(format);
                              const uint32_t tint = F::Pack(look.tint.red, look.tint.green, look.tint.blue);
                              for (int y = 0; y < height; ++y) {
                                const uint8_t* s = from + ptrdiff_t(y) * source.GetPitch();
                                uint8_t* d = to + ptrdiff_t(y) * frame.GetPitch();
                                const uint8_t* sa = sourceAlpha.Row(y);
                                uint8_t* da = alpha.Row(y);
                                for (int x = 0; x < width; ++x, s += F::kBytes, d += F::kBytes) {
                                  uint32_t p = F::Load(s);
                                  // A source without an alpha plane counts as opaque.
                                  uint8_t a = sa ? sa[x] : 255;
                                  // Colour-key pixels become black with alpha 0, so blending
                                  // leaves them out. Recolour-key pixels take the tint but keep
                                  // their alpha.
                                  if ((p & F::kKeyMask) == F::kColorKey) {
                                    p = 0;
                                    a = 0;
                                  } else if ((p & F::kKeyMask) == F::kRecolorKey) {
                                    p = tint;
                                  }
                                  F::Store(d, p);
                                  // A source alpha of exactly kFrameAlphaKey stands for the look's
                                  // alpha; other values are copied, so borders can keep their own
                                  // opacity.
                                  if (da) da[x] = a == kFrameAlphaKey ? look.alpha : a;
                                }
                              }
                              return 1;
                            }) != 0;
  source.Unlock();
  frame.Unlock();
  // A half-made frame is dropped, so the tests for pixel memory treat the window as having none.
  if (!made) frame.Release();
  return made;
}

// Frames 0 to 8 last two counts each, counts 0 to 17; from 18 on the icon rests on frame 0.
int ClickWaitIconFrame(int counter) {
  int f = counter / 2;
  return f >= 0 && f <= 8 ? f : 0;
}

// ---- The pictures ----

void CMessageDisplay::StartGame(const FrameLook& look) {
  // Only window 0 gets a built-in frame below; the others stay without one until SetFramePicture
  // gives them a picture.
  for (int w = 0; w < kWindowCount; ++w) {
    m_frame[w].Release();
    m_text[w].Release();
    m_text[w].Create(kTextWidth, kTextHeight);
  }
  m_name.Release();
  m_name.Create(kNameWidth, kNameHeight);
  // The source picture is kept beside the finished frame, because RebuildBuiltInFrame needs its
  // key colours and key alpha again when the look changes, and the finished frame no longer has
  // them.
  if (LoadMessagePicture(kFramePicture, m_winBmp)) MakeWindowFrame(m_winBmp, m_frame[0], look);
  m_plates.Load();
  (void)LoadMessagePicture(kClickWaitPicture, m_icon);
  m_revealCounter = 0;
  m_iconCounter = 0;
}

void CMessageDisplay::EndGame() {
  for (int w = 0; w < kWindowCount; ++w) {
    m_frame[w].Release();
    m_text[w].Release();
  }
  m_name.Release();
  m_winBmp.Release();
  m_icon.Release();
  m_plates.Release();
}

bool CMessageDisplay::SetFramePicture(int window, const char* file) {
  CDirectDrawSurface& frame = Frame(window);
  // Released before the file name is looked at, so a null or empty name leaves the window without
  // a frame.
  frame.Release();
  if (file && file[0]) LoadSurface(file, &frame);
  return frame.HasPixelMemory();
}

void CMessageDisplay::RebuildBuiltInFrame(const FrameLook& look) {
  if (m_winBmp.HasPixelMemory()) MakeWindowFrame(m_winBmp, m_frame[0], look);
}

PageGeometry CMessageDisplay::GeometryOf(int window, const WindowSettings& settings) {
  CDirectDrawSurface& frame = Frame(window);
  // A window without a frame picture is laid out with a frame size of 0 x 0.
  bool has = frame.HasPixelMemory();
  return MessageRenderer::GeometryOf(settings, has ? frame.GetWidth() : 0, has ? frame.GetHeight() : 0);
}

void CMessageDisplay::ApplyWindowSettings(MessageRenderer& renderer, int window, const WindowSettings& settings) {
  CDirectDrawSurface& frame = Frame(window);
  bool has = frame.HasPixelMemory();
  renderer.ApplyWindowSettings(settings, has ? frame.GetWidth() : 0, has ? frame.GetHeight() : 0);
}

// ---- Each frame ----

void CMessageDisplay::DrawWindows(CDirectDrawSurface* target, std::span<MessageWindowRecord, kWindowCount> windows,
                                  MessageRenderer& renderer, const WindowsFrameState& state) {
  // One counter for every window: at speeds 0..4 a cell starts every 5 - speed frames.
  int speed = std::clamp(state.textSpeed, 0, 9);
  bool tick = false;
  // Speed 0 ticks every fifth frame, speed 4 every frame. Above 4 the counter stands still, as
  // DrawWindow then starts cells in every frame without it.
  if (speed <= 4 && ++m_revealCounter >= 5 - speed) {
    m_revealCounter = 0;
    tick = true;
  }
  for (int w = kWindowCount - 1; w >= 0; --w) DrawWindow(target, w, windows[size_t(w)], renderer, state, tick);
  if (!target) return;
  DrawNamePlate(*target, windows[0], state);
  DrawClickWaitIcon(*target, windows[0], state);
  // When the player hides the windows the face goes at once, without their fade; when they come
  // back it fades in with window 0.
  if (state.face && !state.windowHidden && state.face->HasPixelMemory()) {
    const WindowSettings& s = windows[0].settings;
    int level = FadeLevel(s, false);
    CDirectDrawSurface* face = state.face;
    // Placed by its lower edge, so faces of different heights stand on the same line.
    int y = kFaceBottom - face->GetHeight();
    if (level >= 255)
      target->BitBlt(0, y, face->GetWidth(), face->GetHeight(), face, 0, 0, 2);
    else
      target->BitBltAlpha(0, y, face->GetWidth(), face->GetHeight(), face, 0, 0, level);
  }
}

void CMessageDisplay::DrawWindow(CDirectDrawSurface* target, int window, MessageWindowRecord& record,
                                 MessageRenderer& renderer, const WindowsFrameState& state, bool revealTick) {
  WindowSettings& s = record.settings;
  StepFade(s);
  // Read after the step, so the frame in which the fade runs out is already drawn in the final
  // state.
  const bool fading = s.fadeStep > 0;
  const int opacity = WindowOpacity(s, state.windowHidden, state.opacityPercent);
  CDirectDrawSurface& frame = m_frame[window];
  if (target && frame.HasPixelMemory()) {
    int fw = frame.GetWidth(), fh = frame.GetHeight();
    // During a fade the opacity tells whether the frame comes or goes, so hidden is not tested
    // here. Afterwards it must be, because the fade level is then 255 for hidden windows too.
    if (fading)
      target->BitBltAlpha(record.windowX, record.windowY, fw, fh, &frame, 0, 0, opacity);
    else if (!s.hidden && !state.windowHidden && opacity > 254)
      target->BitBlt(record.windowX, record.windowY, fw, fh, &frame, 0, 0, 2);
    else if (!s.hidden && !state.windowHidden)
      target->BitBltAlpha(record.windowX, record.windowY, fw, fh, &frame, 0, 0, opacity);
  }
  if (!HasCells(record)) return;

  // Hidden by the player, the text goes with the frames, and it comes back with them; a window hidden by
  // the script keeps its text. Without a target the steps of the cells still advance.
  if (!target && (!state.windowHidden || fading)) {
    for (int i = 0; i < std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells); ++i) {
      MessageCell& c = record.cells[i];
      if (IsDrawnCell(c) && c.reveal > 0 && c.reveal < kRevealShown) ++c.reveal;
    }
  } else if (target && (!state.windowHidden || fading)) {
    // m_placement is shared by the windows and overwritten for each, so it holds good only until
    // the next window is drawn.
    renderer.Place(record, GeometryOf(window, s), PageView::kWindow, m_placement);
    // The text follows the fade unless the script is hiding this window: then the frame fades
    // while the text stays at full level.
    const int scale = fading && (state.windowHidden || !s.hidden) ? FadeLevel(s, state.windowHidden) : 255;
    CDirectDrawSurface& text = m_text[window];
    for (int i = 0; i < m_placement.cellCount; ++i) {
      MessageCell& c = record.cells[i];
      if (!IsDrawnCell(c) || c.reveal <= 0) continue;
      int step = std::min(c.reveal, kRevealShown);
      // Step 5 of the reveal gives 127; with a fade level of 100 the cell is drawn at 127 * 100 /
      // 255 = 49.
      int opacityOfCell = (step >= kRevealShown ? 255 : step * 255 / 10) * scale / 255;
      CopyText(*target, text, record.windowX, record.windowY, m_placement.cells[size_t(i)].copy, opacityOfCell);
      // Ruby has no step of its own: it appears with the cell it begins over, at the same opacity.
      for (int r = 0; r < m_placement.rubyCount; ++r)
        if (record.ruby[r].active && record.ruby[r].first == i)
          CopyText(*target, text, record.windowX, record.windowY, m_placement.ruby[size_t(r)].copy, opacityOfCell);
      // Raised after drawing, so each step is seen for one frame.
      if (step < kRevealShown) c.reveal = step + 1;
    }
  }

  // Speed 9 starts the whole page at once, speeds 5 to 8 start 1 to 4 cells per frame, and lower
  // speeds one cell per tick. This also runs while the player has the windows hidden; cells
  // started then wait at step 1 until the text is drawn again.
  const int speed = std::clamp(state.textSpeed, 0, 9);
  bool last = false;
  if (speed == 9)
    last = RevealCells(record, 0, true);
  else if (speed >= 5)
    last = RevealCells(record, speed - 4, false);
  else if (revealTick)
    last = RevealCells(record, 1, false);
  if (last && onPageRevealed) onPageRevealed();
}

void CMessageDisplay::DrawNamePlate(CDirectDrawSurface& target, const MessageWindowRecord& record,
                                    const WindowsFrameState& state) {
  const WindowSettings& s = record.settings;
  const bool fading = s.fadeStep > 0;
  // A running fade is let through even when hidden, so that the plate can fade out with its
  // window.
  if (!fading && (s.hidden || state.windowHidden)) return;
  CDirectDrawSurface* source = &m_name;
  CNamePlates::Plate plate{0, 0, kNameWidth, kNameHeight};
  // A speaker with a plate is drawn from the plate picture, with that plate's rectangle and
  // offset; otherwise the whole name surface is used.
  if (m_plates.Find(record.speaker, plate)) source = &m_plates.Picture();
  if (!source->HasPixelMemory()) return;
  int x = kNameX + plate.offsetX, y = kNameY + plate.offsetY;
  if (fading)
    target.BitBltAlpha(x, y, plate.width, plate.height, source, plate.x, plate.y, FadeLevel(s, state.windowHidden));
  else
    target.BitBlt(x, y, plate.width, plate.height, source, plate.x, plate.y, 2);
}

void CMessageDisplay::DrawClickWaitIcon(CDirectDrawSurface& target, const MessageWindowRecord& record,
                                        const WindowsFrameState& state) {
  if (!state.clickWait || state.skipping || state.windowHidden || !m_icon.HasPixelMemory()) return;
  // `revealed` counts cells that have started, so the icon may appear while the last ones are
  // still fading in.
  if (record.revealed < std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells)) return;
  // Frames come from data: one that is not in the picture is drawn as frame 0, and frames are clipped.
  int sx = kIconFrameWidth * ClickWaitIconFrame(m_iconCounter);
  if (sx + kIconFrameWidth > m_icon.GetWidth()) sx = 0;
  int width = std::min(kIconFrameWidth, m_icon.GetWidth()), height = std::min(kIconFrameHeight, m_icon.GetHeight());
  target.BitBlt(kIconX, kIconY, width, height, &m_icon, sx, 0, 2);
  // Advanced only when the icon is drawn, so the animation pauses while it is out of sight and
  // goes on from the same count.
  m_iconCounter = (m_iconCounter + 1) % kIconCounterPeriod;
}
