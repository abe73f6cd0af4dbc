// The message-window commands, the windows of the step loop and their drawing each frame.
#include "script/message/WindowFamily.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "core/GameErrorLog.h"
#include "core/TextLimits.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/SceneFamily.h"
#include "script/VariableStore.h"
#include "script/image/ImageFamily.h"
#include "script/message/SpeakerLine.h"
#include "script/message/WinNumber.h"
#include "script/transition/TransitionFamily.h"
#include "script/zoom/ZoomFamily.h"

// Runs the script commands of the message windows, keeps the windows' records and has them drawn
// each frame. Commands mostly change the current window's record; RenderPage then lays the page
// out, paints it when there is a display, and logs the cells added since the last time. A draw
// task calls back into DrawWindows, which gathers the player's settings and the interpreter's
// flags for the display. In a save a record is a fixed run of bytes, and RestoreState rebuilds
// frames, pages and the speaker's name from it.
void RecordField(StateWriter& s, const MessageWindowRecord& record) {
  std::vector<uint8_t> bytes(kMessageWindowRecordSize);
  WriteMessageWindowRecord(record, bytes.data());
  for (uint8_t b : bytes) s.Field(b);
}

void RecordField(StateReader& s, MessageWindowRecord& record) {
  std::vector<uint8_t> bytes(kMessageWindowRecordSize);
  for (uint8_t& b : bytes) s.Field(b);
  // Decoded only once all bytes are there; this step also holds counts, indices and kinds to their
  // ranges.
  ReadMessageWindowRecord(bytes.data(), record);
}

CWindowFamily::CWindowFamily(CGameMain& game) : m_game(game) {
  // The callbacks hold this, so the object must stay at its address while the draw task or the
  // display can call them.
  m_draw.windows = [this](CDirectDrawSurface* target) { DrawWindows(target); };
  // The scene's overlays belong to the composed scene: not drawn over a transition between two scenes.
  m_draw.eyeAnimations = [this](CDirectDrawSurface& target) {
    if (!m_game.Get<CTransitionFamily>().IsRunning()) m_game.Get<CImageFamily>().Objects().DrawEyeAnimations(target);
  };
  m_draw.zoomWindows = [this](CDirectDrawSurface& target) {
    if (!m_game.Get<CTransitionFamily>().IsRunning()) m_game.Get<CZoomFamily>().Draw(target);
  };
  m_display.onPageRevealed = [this] { m_game.EditState().autoStart = m_game.Now(); };
}

CWindowFamily::~CWindowFamily() {
  // The task list must not keep a task that is gone.
  if (CTask::Manager().Contains(&m_draw)) CTask::Manager().Unlink(&m_draw);
}

void CWindowFamily::SetTarget(CDirectDrawSurface* target) {
  m_target = target;
  m_draw.SetTarget(target);
}

FrameLook CWindowFamily::Look() const {
  return FrameLook{m_settings->FrameTint(), m_settings->FrameAlpha()};
}

int CWindowFamily::CurrentWindow() const {
  return Index(m_game.State().currentWindow);
}

// ---- The game

void CWindowFamily::StartGame() {
  const WindowSettings initial = InitialWindowSettings(m_settings->TextColourSetting());
  for (MessageWindowRecord& record : m_state.windows) {
    record = MessageWindowRecord{};
    // Replaces the struct's default white with the player's configured text colour.
    record.settings = initial;
  }
  // Counts of cells already logged, one per window; at zero a page is logged from its first cell.
  std::fill(std::begin(m_logged), std::end(m_logged), 0);
  m_backlog.Clear();
  m_face.Clear();
  // Forgotten here, so a face picture that cannot be read is reported again in a new game.
  m_faceReported.clear();
  m_renderer.SetReadTextToldApart(m_settings->ReadTextToldApart());
  if (HasDisplay()) {
    m_display.StartGame(Look());
    (void)m_renderer.Icons().Load();  // a missing table is reported by the file layer
  } else {
    m_renderer.Icons().Clear();
  }
  // Comes after the records are reset, so that display and renderer take over the new settings.
  ApplySettings(CurrentWindow());
  // A start in the same frame as an end keeps the task running.
  if (m_draw.IsRunning())
    m_draw.m_endFlag = 0;
  else
    m_draw.Start(CDrawMessage::kPriority);
}

void CWindowFamily::EndGame() {
  m_display.EndGame();
  m_face.Clear();
  // A StartGame in the same frame can still take this back by clearing m_endFlag.
  if (m_draw.IsRunning()) m_draw.End();
}

bool CWindowFamily::RestoreState(StateReader& in) {
  Fields(in, m_state);
  // With the counts at zero, the RenderPage calls below log the restored pages in full.
  std::fill(std::begin(m_logged), std::end(m_logged), 0);
  if (HasDisplay()) {
    for (int w = 0; w < kWindowCount; ++w) {
      const char* file = Record(w).settings.frameFile;
      // Without a file name, window 0 gets the built-in frame in the player's look, and the other
      // windows get none.
      if (file[0])
        (void)m_display.SetFramePicture(w, file);  // a frame gone since the save leaves the window without one
      else if (w == 0)
        m_display.RebuildBuiltInFrame(Look());
      else
        (void)m_display.SetFramePicture(w, nullptr);
    }
  }
  for (int w = 0; w < kWindowCount; ++w) {
    if (!HasCells(Record(w))) continue;
    // The renderer is shared by all windows, so it needs this window's settings before it lays out
    // the page.
    ApplySettings(w);
    RenderPage(w, false);
  }
  // There is one name surface, and after a load it shows window 0's speaker.
  if (HasDisplay()) m_renderer.DrawSpeakerName(m_display.NameSurface(), Record(0).speaker);
  // The loop leaves the settings of the last page it rendered in force; the current window's are
  // put back.
  ApplySettings(CurrentWindow());
  return in.Ok();
}

// ---- The windows of the step loop

bool CWindowFamily::HasText(int window) const {
  return HasCells(m_state.windows[Index(window)]);
}

void CWindowFamily::AppendText(int window, std::string_view text) {
  m_renderer.AppendText(Record(window), text);
}

void CWindowFamily::SetSpeaker(int window, std::string_view name) {
  MessageWindowRecord& record = Record(window);
  ::SetSpeaker(record, name);
  // Drawn from the record, not from the argument, so the player sees the name as it was cut for
  // storing.
  if (HasDisplay()) m_renderer.DrawSpeakerName(m_display.NameSurface(), record.speaker);
}

void CWindowFamily::Clear(int window) {
  MessageWindowRecord& record = Record(window);
  // The backlog must take the page before ClearPage wipes it. An empty page adds no entry.
  if (HasCells(record)) {
    AddBacklogPage(record);
    if (onBacklogPage) onBacklogPage(record);
  }
  ClearPage(record);
  // If a count of 30 stayed behind, a new page of 12 cells would pass for already logged and never
  // reach the text log.
  m_logged[Index(window)] = 0;
  if (HasDisplay()) m_renderer.DrawSpeakerName(m_display.NameSurface(), "");
}

void CWindowFamily::AddBacklogPage(const MessageWindowRecord& page) {
  m_backlog.AddPage(page);
  m_backlog.ClearVoices();
}

void CWindowFamily::ApplySettings(int window) {
  m_display.ApplyWindowSettings(m_renderer, Index(window), Record(window).settings);
}

void CWindowFamily::ApplyPlayerLook() {
  const TextColour colour = m_settings->TextColourSetting();
  // Both colours change in all windows, so a colour that a script had set gives way to the
  // player's choice.
  for (MessageWindowRecord& record : m_state.windows) record.settings.colour = record.settings.defaultColour = colour;
  // Only the built-in frame depends on the look; with a frame picture in window 0 there is nothing
  // to rebuild.
  if (HasDisplay() && !Record(0).settings.frameFile[0]) m_display.RebuildBuiltInFrame(Look());
  ApplySettings(CurrentWindow());
}

void CWindowFamily::RenderPage(int window, bool read) {
  MessageWindowRecord& record = Record(window);
  // Read again at each rendering, so a setting changed in mid-game takes effect with the next page
  // drawn.
  m_renderer.SetReadTextToldApart(m_settings->ReadTextToldApart());
  // Without a display the page is still laid out, so the record gets its positions.
  if (HasDisplay())
    m_renderer.RenderPage(record, m_display.TextSurface(Index(window)), read, true);
  else
    MessageRenderer::Layout(record);
  LogPage(window);
}

int CWindowFamily::RevealAll(int window) {
  return MessageRenderer::RevealAll(Record(window)) ? 1 : 0;
}

bool CWindowFamily::IsRevealed(int window) const {
  const MessageWindowRecord& record = m_state.windows[Index(window)];
  // An empty page counts as revealed, since the loop then has no cell to object to.
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  for (int i = 0; i < n; ++i)
    if (record.cells[i].reveal < kRevealShown) return false;
  return true;
}

void CWindowFamily::StartPlayerFade() {
  // A copy: what the call writes to it is dropped on return.
  int32_t hidden = m_game.State().windowHidden;
  // The flag itself is the interpreter's; only the fades start here.
  ::ToggleWindowHidden(hidden, std::span<MessageWindowRecord>(m_state.windows));
}

void CWindowFamily::LogPage(int window) {
  const MessageWindowRecord& record = Record(window);
  int& logged = m_logged[Index(window)];
  int n = std::clamp(record.cellCount, 0, MessageWindowRecord::kMaxCells);
  // Rendering the same cells again ends here, so nothing is logged twice.
  if (n <= logged) return;
  int from = logged;
  // Moves on even when nobody listens. When a page grows from 30 to 45 cells, from is 30 and cells
  // 30..44 are logged.
  logged = n;
  if (!onPageShown) return;
  std::string line = TextLogLine(record, from);
  if (!line.empty()) onPageShown(line);
}

// ---- Commands

void CWindowFamily::SetColour(const ParsedTag& tag, TextColour& colour) {
  uint8_t* parts[3] = {&colour.red, &colour.green, &colour.blue};
  // A "-" keeps that part of the colour: "-", 300, -5 leaves red alone and sets green to 255 and
  // blue to 0.
  for (int i = 0; i < 3; ++i)
    if (tag.Arg(i) != "-") *parts[i] = static_cast<uint8_t>(std::clamp(m_game.IntArgument(tag.Arg(i)), 0, 255));
}

void CWindowFamily::SetCoordinate(std::string_view argument, int32_t& value) {
  // A "-" keeps the present value, so a script can move along one axis only.
  if (argument != "-") value = m_game.IntArgument(argument);
}

void CWindowFamily::WinImage(std::string_view file) {
  const int window = CurrentWindow();
  WindowSettings& settings = Record(window).settings;
  // The settings keep 31 bytes of the name (as names inside archives are): the same name is read now and
  // when a save is loaded.
  std::string name = CutSjis(file, sizeof settings.frameFile - 1);
  // The picture is tried before the name is stored, so a failure leaves the old name in the
  // settings. Without a display the name is stored untried.
  if (HasDisplay() && !m_display.SetFramePicture(window, name.c_str())) {
    m_game.ReportAtTag("picture not found", file);
    return;
  }
  std::memset(settings.frameFile, 0, sizeof settings.frameFile);
  std::memcpy(settings.frameFile, name.data(), name.size());
  ApplySettings(window);
}

void CWindowFamily::ShowWindow(bool show, bool fade) {
  WindowSettings& settings = Record(CurrentWindow()).settings;
  settings.hidden = show ? 0 : 1;
  // The hidden flag has already changed; 255 starts a fade, and 0 makes the change immediate, as
  // it also is while effects are skipped.
  settings.fadeStep = fade && !m_game.IsSkippingEffects() ? 255 : 0;
  m_game.Get<CSceneFamily>().SetSystemIcons(show);
}

int CWindowFamily::Execute(Command command, const ParsedTag& tag) {
  InterpreterState& state = m_game.EditState();
  const int current = CurrentWindow();
  // Taken before the switch, so a change of the current window applies from the next command on.
  MessageWindowRecord& record = Record(current);
  WindowSettings& s = record.settings;
  auto on = [&](int i) { return CGameMain::IsOn(tag.Arg(i)); };
  auto is = [&](int i, std::string_view word) { return platform::SjisEqualNoCase(tag.Arg(i), word); };
  switch (command) {
    case Command::kKW:
      state.clickWait = 1;
      // A voicePlaying callback, when set, answers in place of the game.
      state.voiceAtClickWait = (voicePlaying ? voicePlaying() : m_game.IsVoicePlaying()) ? 1 : 0;
      // ClearPage sets the page's flag to 0; here it takes the window's writing direction again.
      record.vertical = s.vertical;
      break;
    case Command::kTW:
      // Negative times become 0 before the cast; -1 would otherwise turn into 4294967295.
      m_game.SetTimedWait(static_cast<uint32_t>(std::max(0, m_game.IntArgument(tag.Arg(0)))));
      break;
    case Command::kWinCurrent: {
      int32_t window = m_game.IntArgument(tag.Arg(0));
      // A number outside the range is ignored and the current window stays.
      if (window >= 0 && window < kWindowCount) state.currentWindow = window;
      break;
    }
    case Command::kWinImage:
      WinImage(tag.Arg(0));
      break;
    case Command::kWinMsgLength:
      s.vertical = record.vertical = on(0) ? 1 : 0;
      break;
    case Command::kWinDefFontColor:
      // Changes the default alone; text keeps its present colour until EndWinFontColor copies the
      // default over. WinDefFontSize, in contrast, sets the present size as well.
      SetColour(tag, s.defaultColour);
      break;
    case Command::kWinDefFontSize:
      s.fontSize = s.fontSize2 = s.defaultFontSize = s.defaultFontSize2 = ClampFontSize(m_game.IntArgument(tag.Arg(0)));
      break;
    case Command::kWinFrame:
      // Sets the same two fields as ShowWindow but leaves the system icons as they are.
      s.hidden = on(0) ? 0 : 1;
      s.fadeStep = on(1) && !m_game.IsSkippingEffects() ? 255 : 0;
      break;
    case Command::kWinPos:
      SetCoordinate(tag.Arg(0), record.windowX);
      SetCoordinate(tag.Arg(1), record.windowY);
      break;
    case Command::kWinMsgHome:
      SetCoordinate(tag.Arg(0), s.originX);
      SetCoordinate(tag.Arg(1), s.originY);
      break;
    case Command::kWinClear: {
      // Without an argument the current window is cleared.
      int32_t window = tag.Arg(0).empty() ? current : m_game.IntArgument(tag.Arg(0));
      if (window >= 0 && window < kWindowCount) m_game.Windows().Clear(window);
      break;
    }
    case Command::kWinFontColor:
      SetColour(tag, s.colour);
      break;
    case Command::kEndWinFontColor:
      s.colour = s.defaultColour;
      break;
    case Command::kWinFontSize:
      s.fontSize = s.fontSize2 = ClampFontSize(m_game.IntArgument(tag.Arg(0)));
      break;
    case Command::kEndWinFontSize:
      s.fontSize = ClampFontSize(s.defaultFontSize);
      s.fontSize2 = ClampFontSize(s.defaultFontSize2);
      break;
    case Command::kWinNumber:
      // An unknown variable appends nothing.
      if (const IntVariable* variable = m_game.Vars().FindInt(tag.Arg(0)))
        m_renderer.AppendText(record, FormatWinNumber(variable->value, is(1, "Full"), is(2, "Comma")));
      break;
    case Command::kWinString:
      // An integer variable takes precedence over a string variable of the same name.
      if (const IntVariable* number = m_game.Vars().FindInt(tag.Arg(0)))
        m_renderer.AppendText(record, std::to_string(number->value));
      else if (m_game.Vars().FindString(tag.Arg(0)))
        m_renderer.AppendText(record, m_game.Vars().GetString(tag.Arg(0)));
      break;
    case Command::kWinRubi:
      m_renderer.AppendRuby(record, tag.Arg(0), tag.Arg(1));
      break;
    case Command::kWinEmo:
      m_renderer.AppendIcon(record, tag.Arg(0));
      break;
    case Command::kWinAlign:
      // Any other word leaves the alignment as it was.
      if (tag.Arg(0) == sjis(u8"左"))
        s.align = kAlignLeft;
      else if (tag.Arg(0) == sjis(u8"中"))
        s.align = kAlignCentre;
      else if (tag.Arg(0) == sjis(u8"右"))
        s.align = kAlignRight;
      ApplySettings(current);
      break;
    case Command::kWinOn:
      ShowWindow(true, on(0));
      break;
    case Command::kWinOff:
      ShowWindow(false, on(0));
      break;
    default:
      break;
  }
  // The stop code depends on the command alone, not on its arguments or on whether it changed
  // anything.
  return CommandInfoOf(command).stopCode;
}

// ---- Each frame

void CWindowFamily::SyncFace() {
  const char* file = m_game.Get<CSceneFamily>().State().faceFile;
  if (!HasDisplay()) return;
  // Compared each frame, so a command or a loaded save needs only to change the file name in the
  // scene's state.
  m_face.Sync(file);
  // The picture is read when its name changes; one that cannot be read is said once.
  if (m_face.IsShown() && !m_face.Picture().HasPixelMemory() && m_faceReported != m_face.FileName()) {
    // Remembering the name keeps the following frames quiet; another name that fails is reported
    // anew.
    m_faceReported = m_face.FileName();
    GameErrorLog().ReportDetail(sjis(u8"[×]画像ファイルを読み込めませんでした"), m_faceReported);
  }
}

void CWindowFamily::DrawWindows(CDirectDrawSurface* target) {
  const InterpreterState& state = m_game.State();
  // Must come first, since the face picture is taken from m_face below.
  SyncFace();
  WindowsFrameState frame;
  frame.windowHidden = state.windowHidden != 0;
  frame.clickWait = state.clickWait != 0;
  frame.skipping = state.skipOn != 0;
  // Settings are fetched for each frame, so the player sees a change at once.
  frame.textSpeed = m_settings->TextSpeed();
  frame.opacityPercent = m_settings->WindowOpacityPercent();
  frame.face = m_face.IsShown() ? &m_face.Picture() : nullptr;
  m_display.DrawWindows(target, std::span<MessageWindowRecord, kWindowCount>(m_state.windows), m_renderer, frame);
}
