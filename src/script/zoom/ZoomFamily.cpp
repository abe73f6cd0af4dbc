// The zoom-window commands joined to the game-main task.
#include "script/zoom/ZoomFamily.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/ScriptSource.h"
#include "script/image/ImageFamily.h"

namespace {

// Matching ignores case, so "dstpos" selects kDstPos. A word outside the table gives nullopt,
// which makes ZoomMove do nothing.
std::optional<ZoomPair> PairFromWord(std::string_view word) {
  constexpr struct {
    const char* name;
    ZoomPair pair;
  } kPairs[] = {{"SrcPos", ZoomPair::kSrcPos},
                {"DstPos", ZoomPair::kDstPos},
                {"SrcSize", ZoomPair::kSrcSize},
                {"DstSize", ZoomPair::kDstSize}};
  for (const auto& p : kPairs)
    if (platform::SjisEqualNoCase(word, p.name)) return p.pair;
  return std::nullopt;
}

}  // namespace

int CZoomFamily::Execute(Command command, const ParsedTag& tag) {
  switch (command) {
    case Command::kZoomCreate:
      return Create(tag);
    case Command::kZoomInit:
      return Init(tag);
    case Command::kZoomVisible:
      return Visible(tag);
    case Command::kZoomDst:
      return SetRect(tag, true);
    case Command::kZoomSrc:
      return SetRect(tag, false);
    case Command::kZoomMove:
      return Move(tag);
    case Command::kZoomFade:
      return Fade(tag);
    default:
      return StopCode::kContinue;
  }
}

// Null when the number lies outside the table, so each caller tests it before use. The pointer
// refers to an element of the table and must not be kept across a Create or Restore, which rebuild
// it.
ZoomWindow* CZoomFamily::Target(const ParsedTag& tag) {
  return m_windows.Window(m_game.IntArgument(tag.Arg(0)));
}

// The count is only reported here; CZoomWindows::Create does the limiting. A count of 40 gives the
// message and 32 windows, a negative one an empty table.
int CZoomFamily::Create(const ParsedTag& tag) {
  int32_t count = m_game.IntArgument(tag.Arg(0));
  if (count > CZoomWindows::kMaxWindows) m_game.ReportAtTag("ZoomCreate: at most 32 zoom windows; 32 made", tag.Arg(0));
  m_windows.Create(count);
  return StopCode::kContinue;
}

// The word ALL is tested before the argument is read as a number. A number outside the table is
// ignored by CZoomWindows::Init.
int CZoomFamily::Init(const ParsedTag& tag) {
  if (platform::SjisEqualNoCase(tag.Arg(0), "ALL")) {
    for (int n = 0; n < m_windows.Count(); ++n) m_windows.Init(n);
  } else {
    m_windows.Init(m_game.IntArgument(tag.Arg(0)));
  }
  return StopCode::kContinue;
}

int CZoomFamily::Visible(const ParsedTag& tag) {
  if (ZoomWindow* window = Target(tag)) window->record.visible = CGameMain::IsOn(tag.Arg(1)) ? 1 : 0;
  return StopCode::kContinue;
}

// The four values are stored unchecked; a width or height below 1 only keeps CZoomWindows::Draw
// from showing the window.
int CZoomFamily::SetRect(const ParsedTag& tag, bool destination) {
  ZoomWindow* window = Target(tag);
  if (!window) return StopCode::kContinue;
  ZoomRect& rect = destination ? window->record.dst : window->record.src;
  rect = {m_game.IntArgument(tag.Arg(1)), m_game.IntArgument(tag.Arg(2)), m_game.IntArgument(tag.Arg(3)),
          m_game.IntArgument(tag.Arg(4))};
  return StopCode::kContinue;
}

int CZoomFamily::Move(const ParsedTag& tag) {
  ZoomWindow* window = Target(tag);
  std::optional<ZoomPair> pair = PairFromWord(tag.Arg(2));
  if (!window || !pair) return StopCode::kContinue;
  // References into the window's record, so the assignments in the skipping branch change the
  // window itself.
  int32_t& first = window->FirstOf(*pair);
  int32_t& second = window->SecondOf(*pair);
  const int32_t frames = m_game.IntArgument(tag.Arg(1));
  // "-" keeps a value, as in the moves of the image objects.
  const int32_t x = tag.Arg(3) == "-" ? first : m_game.IntArgument(tag.Arg(3));
  // With the destination at 580, 430, the arguments "-" and 200 move it to 580, 200. The kept
  // value is the present one, even in the middle of an earlier move.
  const int32_t y = tag.Arg(4) == "-" ? second : m_game.IntArgument(tag.Arg(4));
  Tween& tween = window->TweenOf(*pair);
  if (m_game.IsSkippingEffects()) {
    // An earlier move of this pair has to end first, or Advance would go on stepping it over the
    // values set here.
    tween.active = 0;
    first = x;
    second = y;
    return StopCode::kContinue;
  }
  tween.Start(first, second, x, y, frames, EaseFromWord(tag.Arg(6)), EaseFromWord(tag.Arg(7)));
  m_game.Get<CImageFamily>().Objects().SetAnimating(true);
  return m_game.WaitFrames(frames, tag.Arg(5));
}

int CZoomFamily::Fade(const ParsedTag& tag) {
  ZoomWindow* window = Target(tag);
  if (!window) return StopCode::kContinue;
  const bool in = CGameMain::IsOn(tag.Arg(2));
  if (m_game.IsSkippingEffects()) {
    // The alpha needs no reset, since a window without a running fade is drawn without it.
    window->fade.active = 0;
    window->record.visible = in ? 1 : 0;
    return StopCode::kContinue;
  }
  const int32_t frames = m_game.IntArgument(tag.Arg(1));
  // A tween drives two values; the fade uses the first for the alpha and holds the second at 0.
  window->fade.Start(in ? 0 : 255, 0, in ? 255 : 0, 0, frames);
  // Drawing comes before advancing, so the first frame needs the starting alpha already in place.
  window->alpha = in ? 0 : 255;
  // The record takes the final state at once. A window fading out is still drawn, because
  // DrawAndAdvance also accepts a running fade.
  window->record.visible = in ? 1 : 0;
  m_game.Get<CImageFamily>().Objects().SetAnimating(true);
  return m_game.WaitFrames(frames, tag.Arg(3));
}

void CZoomFamily::Draw(CDirectDrawSurface& target) {
  CImageObjects& objects = m_game.Get<CImageFamily>().Objects();
  m_windows.DrawAndAdvance(target, objects.Cache());
}

void CZoomFamily::SaveState(StateWriter& out) const {
  out.Field(static_cast<int32_t>(m_windows.Count()));
  // Only the records are written, not the tweens or the fade's alpha: a window saved during a move
  // keeps the position reached so far.
  for (int n = 0; n < m_windows.Count(); ++n) Fields(out, m_windows.Window(n)->record);
}

bool CZoomFamily::RestoreState(StateReader& in) {
  int32_t count = 0;
  in.Field(count);
  // Every saved record is read, so the sections after them stay in place; only the first 32 are kept. A
  // count larger than the bytes stops at their end.
  std::vector<ZoomWindowRecord> records;
  for (int32_t i = 0; i < count && in.Ok(); ++i) {
    ZoomWindowRecord record;
    Fields(in, record);
    // The stream is tested again after the read so that a record cut short is not kept. With a
    // count of 40, all 40 are read and 32 kept.
    if (in.Ok() && i < CZoomWindows::kMaxWindows) records.push_back(record);
  }
  // The table is replaced even when the read failed, with the records that were complete; the
  // result tells the caller.
  m_windows.Restore(records);
  return in.Ok();
}
