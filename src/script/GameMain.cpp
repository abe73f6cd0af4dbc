// The interpreter core: frame update, step loop, waits, jumps and the dispatch to the family objects.
#include "script/GameMain.h"

#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/Settings.h"
#include "core/TextLimits.h"
#include "platform/Backend.h"
#include "platform/Sjis.h"
#include "resource/Tokenizer.h"
#include "script/GameShell.h"
#include "script/MessageWindows.h"
#include "script/ReadFlags.h"
#include "script/SceneFamily.h"
#include "script/VariableStore.h"
#include "script/choice/ChoiceFamily.h"
#include "script/image/ImageFamily.h"
#include "script/message/SpeakerLine.h"
#include "script/message/WindowFamily.h"
#include "script/sound/SoundFamily.h"
#include "script/transition/TransitionFamily.h"

namespace {

// A bare run: no screens around the story.
IGameShell& DefaultShell() {
  static IGameShell shell;
  return shell;
}

// Stands in while no variable store is wired; it has no variables, so nothing is ever written to it.
VariableStore& NoVariables() {
  static VariableStore store;
  return store;
}

}  // namespace

CGameMain::CGameMain() {
  m_name = "CGameMain";
  m_description = "CGameMain::" + sjis(u8"【ゲームメイン】");
  m_shell = &DefaultShell();
  m_random = &EngineRandom();
  // The families must exist before the next line, which takes the window family from them as the
  // default message windows.
  m_families = MakeCommandFamilies(*this);
  m_windows = &Get<CWindowFamily>();
  SetCallback(kUpdatePass, [this] { return FrameUpdate(); });
}

CGameMain::~CGameMain() {
  m_trace.Flush();
}

void CGameMain::SetShell(IGameShell* shell) {
  // Null selects the default shell, so m_shell can be used everywhere without a test.
  m_shell = shell ? shell : &DefaultShell();
}

void CGameMain::SetMessageWindows(IMessageWindows* windows) {
  m_windows = windows ? windows : &Get<CWindowFamily>();
}

void CGameMain::SetRandom(CRandom* random) {
  m_random = random ? random : &EngineRandom();
}

uint32_t CGameMain::Now() const {
  return EngineNow();
}

VariableStore& CGameMain::Vars() const {
  return m_variables ? *m_variables : NoVariables();
}

int CGameMain::LineOf(int32_t offset) {
  return m_trace.LineOf(m_script.Bytes(), offset);
}

bool CGameMain::IsOn(std::string_view word) {
  return platform::SjisEqualNoCase(word, "ON");
}

bool CGameMain::IsSkippingEffects() const {
  return m_state.skipOn || m_shell->SkipEffects();
}

bool CGameMain::IsVoicePlaying() {
  return Get<CSoundFamily>().IsVoicePlaying();
}

bool CGameMain::NoChoiceOpen() const {
  return !Get<CChoiceFamily>().IsOpen();
}

// ---- diagnostics

bool CGameMain::SetTraceFile(const std::filesystem::path& path) {
  if (path.empty()) {
    m_trace.Close();
    return true;
  }
  if (m_trace.Open(path)) return true;
  GameErrorLog().ReportDetail("trace file cannot be written", path.string());
  return false;
}

bool CGameMain::DumpVariables(const std::filesystem::path& path) const {
  if (Vars().Dump(path)) return true;
  GameErrorLog().ReportDetail("variable dump cannot be written", path.string());
  return false;
}

void CGameMain::ApplySettings(const Settings& settings) {
  std::string trace = settings.GetString("trace");
  if (!trace.empty()) SetTraceFile(trace);
}

// Reports a problem once per script, place and message, and returns true only that first time. A
// keyOffset of 0 or more replaces the offset in the key, while the printed line still comes from
// offset. The set stops growing at kMaxReports, so the closing notice appears once until a new
// game clears it.
bool CGameMain::ReportAt(int32_t offset, std::string_view message, std::string_view subject, int32_t keyOffset) {
  std::string key =
      m_script.Name() + ":" + std::to_string(keyOffset >= 0 ? keyOffset : offset) + ":" + std::string(message);
  if (m_reported.size() >= kMaxReports || !m_reported.insert(key).second) return false;
  std::string where = m_script.Name() + ":" + std::to_string(LineOf(offset)) + ": ";
  GameErrorLog().ReportDetail(where + std::string(message), subject);
  if (m_reported.size() == kMaxReports)
    GameErrorLog().Report(m_script.Name() + ": further script problems are not reported");
  return true;
}

// ---- state

void CGameMain::SaveState(StateWriter& out) const {
  Fields(out, m_state);
}

// Reads into a local state and repairs it there, so the running state never holds an index or
// position that has not been checked.
bool CGameMain::RestoreState(StateReader& in) {
  InterpreterState state;
  Fields(in, state);
  // Outside data: the stack depth and the window number index tables, and a position before the start
  // of the script would read before its bytes.
  state.callStack.m_top = std::clamp(state.callStack.m_top, 0, CallStack::kDepth);
  if (state.currentWindow < 0 || state.currentWindow >= IMessageWindows::kWindowCount) state.currentWindow = 0;
  state.position = std::max(state.position, 0);
  m_state = state;
  return in.Ok();
}

// ---- game lifecycle

void CGameMain::StartGame(std::string_view scriptName) {
  ResetForNewGame();
  if (m_script.LoadScript(scriptName.empty() ? std::string_view("main.txt") : scriptName)) ScriptChanged();
  StartFamilies();
}

void CGameMain::StartGameFromMemory(std::string_view scriptName, std::string_view bytes) {
  ResetForNewGame();
  if (m_script.LoadFromMemory(scriptName, bytes)) ScriptChanged();
  StartFamilies();
}

// Clears what belongs to the running script. Skip, auto, the hidden window and the scene type are
// not touched here; LaunchStory sets those itself. Forgetting the missing scripts lets a new game
// ask for them again.
void CGameMain::ResetForNewGame() {
  m_state.currentWindow = 0;
  m_state.clickWait = 0;
  m_state.timedWait = {};
  m_script.Free();
  m_trace.Invalidate();
  m_state.callStack.Clear();
  m_state.position = 0;
  m_tagStart = 0;
  m_loopReported = false;
  m_reported.clear();
  m_missingScripts.clear();
}

void CGameMain::StartFamilies() {
  for (auto& family : m_families) family->StartGame();
}

// "a.txt:start" loads a.txt and jumps to start; without a colon the whole text is the script name.
// An empty script part, as in ":start", falls back to main.txt through StartGame.
bool CGameMain::StartAt(std::string_view target) {
  size_t colon = target.find(':');
  std::string_view script = target.substr(0, colon);
  std::string_view label = colon == std::string_view::npos ? std::string_view() : target.substr(colon + 1);
  StartGame(script);
  return label.empty() || JumpToLabel(label);
}

bool CGameMain::JumpToLabel(std::string_view label) {
  // No tag caused this jump, so a failure is reported at the start of the script and not at the
  // last tag run.
  m_tagStart = 0;
  return JumpTo({}, label, false);
}

void CGameMain::EndGame() {
  for (auto& family : m_families) family->EndGame();
  m_script.Free();
  m_trace.Invalidate();
  m_state.position = 0;
  if (m_readFlags) m_readFlags->Save();
  m_trace.Flush();
}

void CGameMain::ReturnToTitle() {
  m_shell->RestoreFrameRate();
  m_shell->StopShellTasks();
  EndGame();
  End();
  // A reference into the state, so the assignment for type 6 below really resets the scene type.
  // Types 1, 2, 4 and 5 go to the extras with their type unchanged; all others end at the title.
  int32_t& sceneType = m_state.sceneType;
  if (sceneType == 1 || sceneType == 2 || sceneType == 4 || sceneType == 5) {
    m_shell->OpenExtras(sceneType);
  } else {
    if (sceneType == 6) {
      Vars().SetInt("g_scene_mode", 0);
      Vars().SetInt("g_scene_page", 0);
      Vars().SetInt("g_scene_no", 0);
      sceneType = 0;
    }
    m_shell->OpenTitle();
  }
  m_shell->WriteOptionFile();
  m_shell->ResumeSystemButtons();
}

// Pauses the story while another screen runs. When that screen ends, its callback starts this task
// again and clears the input event, so a press made in the screen does not also advance the text.
void CGameMain::HandOver(CTask& screen) {
  screen.SetOwner(this);
  screen.SetEndCallback([this] {
    Start(TaskPriority::kDefault);
    m_state.inputEvent = 0;
  });
  End();
}

// ---- input and waits

void CGameMain::Decide(int kind) {
  if (m_state.windowHidden && kind == 0) {
    ToggleWindowHidden();
    return;
  }
  // The input event is 0 for none, 1 for a held button, 2 for a decide and 3 for a fresh press.
  // FrameUpdate turns 2 into 0 and 3 into 1 once a frame has seen them.
  m_state.inputEvent = kind == 1 ? 3 : 2;
}

void CGameMain::PressButton() {
  m_state.inputEvent = 3;
  SetSkip(0);
  SetAuto(0);
}

void CGameMain::ToggleWindowHidden() {
  m_state.windowHidden = m_state.windowHidden ? 0 : 1;
  m_windows->StartPlayerFade();
  if (m_state.windowHidden)
    m_shell->SetGroupVisible(1, 0);
  else if (Get<CSceneFamily>().State().systemIconsOn)
    m_shell->SetGroupVisible(1, 1);
}

void CGameMain::Advance() {
  m_state.clickWait = 0;
  if (m_shell->StopVoiceOnClick()) Get<CSoundFamily>().StopVoices();
}

void CGameMain::SetTimedWait(uint32_t ms) {
  if (ms == 0) {
    m_state.timedWait = {};
    return;
  }
  m_state.timedWait.active = 1;
  m_state.timedWait.start = Now();
  m_state.timedWait.duration = ms;
}

int CGameMain::WaitFrames(int32_t frames, std::string_view wait) {
  if (!IsOn(wait)) return StopCode::kContinue;
  // Script frames are thirtieths of a second: 45 frames give 1500 ms, and 1 frame gives 33. The
  // 64-bit product cannot overflow, and the result is capped to what the timer holds. Zero or
  // negative counts set no timer but still end the frame.
  int64_t ms = static_cast<int64_t>(frames) * 1000 / 30;
  if (ms > 0) SetTimedWait(static_cast<uint32_t>(std::min<int64_t>(ms, 0xFFFFFFFF)));
  return StopCode::kFrame;
}

// Types other than 0, 1, 2, 4, 5 and 6 are stored without touching the scene variables. For type 2
// the shell's page and number are raised by one, so page 0, number 4 is stored as 1 and 5.
void CGameMain::SetSceneType(int type) {
  VariableStore& vars = Vars();
  if (type == 0 || type == 1) {
    vars.SetInt("g_scene_mode", 0);
    vars.SetInt("g_scene_page", 0);
    vars.SetInt("g_scene_no", 0);
  } else if (type == 2) {
    vars.SetInt("g_scene_page", m_shell->ReplayScenePage() + 1);
    vars.SetInt("g_scene_no", m_shell->ReplaySceneNumber() + 1);
    vars.SetInt("g_scene_mode", 1);
  } else if (type >= 4 && type <= 6) {
    vars.SetInt("g_scene_page", 0);
    vars.SetInt("g_scene_no", 0);
    vars.SetInt("g_scene_mode", 1);
  }
  m_state.sceneType = type;
}

// Switching off works at any time. Switching on is silently refused while the task is stopped,
// group 0 is hidden, a choice is open, or the page is unread and the shell does not allow skipping
// unread text. Without read flags every page counts as read.
void CGameMain::SetSkip(int on) {
  if (!on) {
    m_state.skipOn = 0;
    m_shell->SetSkipIndicator(0);
    m_shell->SetFramePacing(true);
    return;
  }
  if (!IsRunning() || !m_shell->IsGroupVisible(0) || !NoChoiceOpen()) return;
  bool read = m_readFlags ? m_readFlags->IsPageRead() != 0 : true;
  if (!read && !m_shell->SkipUnreadText()) return;
  m_state.skipOn = 1;
  m_shell->SetSkipIndicator(1);
  m_shell->SetFramePacing(false);
  Get<CSoundFamily>().SkipStarted();
}

void CGameMain::RightClickAction(int action) {
  // Skip is left alone for its own action: if it were cleared here, the toggle below would see it
  // off and switch it on again. The other actions stop skip, and all stop auto, even if a dialog
  // is open or the right click is disabled.
  if (action != kRightClickSkip) SetSkip(0);
  SetAuto(0);
  if (m_shell->IsDialogOpen() || Get<CSceneFamily>().State().rightClickOff) return;
  switch (action) {
    case kRightClickHideWindows:
      ToggleWindowHidden();
      break;
    case kRightClickSkip:
      SetSkip(m_state.skipOn ? 0 : 1);
      break;
    case kRightClickSaveScreen:
      if (CTask* screen = m_shell->OpenSaveScreen()) HandOver(*screen);
      break;
    default:
      break;
  }
}

void CGameMain::SetAuto(int on) {
  if (!on) {
    m_state.autoOn = 0;
    m_shell->SetAutoIndicator(0);
    return;
  }
  if (!IsRunning() || !m_shell->IsGroupVisible(0) || !NoChoiceOpen()) return;
  m_state.autoOn = 1;
  m_state.autoStart = Now();
  m_shell->SetAutoIndicator(1);
}

// ---- frame update and step loop

uint32_t CGameMain::FrameUpdate() {
  uint32_t now = Now();
  if (m_state.skipRequest) {
    m_state.skipRequest = 0;
    SetSkip(1);
  }
  if (m_state.autoRequest) {
    m_state.autoRequest = 0;
    if (IsRunning() && m_shell->IsGroupVisible(0) && NoChoiceOpen()) {
      m_state.autoOn = 1;
      m_state.autoStart = now;
      m_shell->SetAutoIndicator(1);
    }
  }
  if (m_state.systemResume) {
    m_shell->ResumeSystemButtons();
    m_state.systemResume = 0;
  }
  // The request stays set until the dialog has closed. On yes the frame ends here, because
  // ReturnToTitle has freed the script.
  if (m_state.titleConfirm && !m_shell->IsDialogOpen()) {
    m_state.titleConfirm = 0;
    if (m_shell->DialogAnsweredYes()) {
      ReturnToTitle();
      m_trace.Flush();
      return 0;
    }
  }
  int stop = 0;
  if (!StoryHeld()) stop = ScriptFrame(now);
  // While a timed wait runs, ScriptFrame returns 2 and the input event is kept for the first frame
  // after it. A held story leaves stop at 0, so its input is used up.
  if (stop != 2) {
    // A decide is used up by this frame; a press becomes a held button.
    if (m_state.inputEvent == 2) m_state.inputEvent = 0;
    if (m_state.inputEvent == 3) m_state.inputEvent = 1;
  }
  m_trace.Flush();
  return 0;
}

bool CGameMain::StoryHeld() {
  bool held = false;
  // The call stands before the "||" so that every family is asked in each frame; the other way
  // round, those after the first one that holds would be left out.
  for (auto& family : m_families) held = family->HoldsStory() || held;
  return held;
}

// Returns 2 during a timed wait, 1 during a click wait and 0 after the step loop has run. These
// numbers are not StopCode values.
int CGameMain::ScriptFrame(uint32_t now) {
  InterpreterState& s = m_state;
  Get<CSoundFamily>().RestoreVoiceDucking();
  if (s.skipOn) {
    s.timedWait = {};
    if (s.clickWait) Advance();
  }
  if (s.timedWait.active) {
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32 ms.
    if (now - s.timedWait.start < s.timedWait.duration) return 2;
    s.timedWait = {};
  }
  if (s.autoOn) {
    // The delay counts from the frame the page is fully shown and its voice has ended.
    if (!m_windows->IsRevealed(s.currentWindow) || IsVoicePlaying()) {
      s.autoStart = now;
    } else {
      // Each step shortens the delay by 3 seconds: step 0 waits 30500 ms, step 5 waits 15500 and
      // step 10 waits 500. Which of the shell's two settings applies depends on voiceAtClickWait.
      int64_t delay = 30500 - 3000 * static_cast<int64_t>(m_shell->AutoWaitStep(s.voiceAtClickWait != 0));
      if (static_cast<int64_t>(now - s.autoStart) > delay) {
        Advance();
        s.autoStart = now;
      }
    }
  }
  // The first decide completes the page and the next one ends the wait. Both return 1, so the
  // script itself goes on in the following frame; skip and auto clear the wait above and go on in
  // this one.
  if (s.clickWait) {
    if (s.inputEvent == 2) {
      if (!m_windows->IsRevealed(s.currentWindow))
        m_windows->RevealAll(s.currentWindow);
      else
        Advance();
    }
    return 1;
  }
  StepLoop();
  s.directionKey = 0;
  return 0;
}

// KW is compared as a whole tag, TW only by its first three characters because arguments may
// follow.
bool CGameMain::IsPageWaitTag(std::string_view tag) {
  return platform::SjisEqualNoCase(tag, "<KW>") ||
         (tag.size() >= 3 && platform::SjisEqualNoCase(tag.substr(0, 3), "<TW"));
}

void CGameMain::StepLoop() {
  InterpreterState& s = m_state;
  for (int steps = 0;; ++steps) {
    if (s.position >= m_script.Size()) return;
    // Stops a script that loops without a wait from freezing the program. The position is kept, so
    // the next frame continues from there; the log line is written once until the script changes.
    if (steps >= m_tokenLimit) {
      if (!m_loopReported) {
        m_loopReported = true;
        DebugLog().Printf("CGameMain: %s runs %d tokens in one frame without a wait\n", m_script.Name().c_str(),
                          m_tokenLimit);
      }
      return;
    }
    m_script.NextToken(s.position, m_windows->HasText(s.currentWindow), m_token);
    // Set before the tag is run: a jump can then overwrite it, and JumpR pushes the position
    // behind its own tag as the return point.
    s.position = m_token.next;
    if (m_token.isTag && m_token.unterminated)
      ReportAt(m_token.start, "tag without its closing '>'", CutSjis(m_token.View(), 40));
    if (s.position >= m_script.Size()) return;

    if (!m_token.isTag) {
      if (m_token.overflow &&
          ReportAt(m_token.start, "text longer than 1023 bytes cut", CutSjis(m_token.View(), 40), m_token.next))
        platform::ShowMessageBox(m_token.View(), sjis(u8"スクリプトサイズオーバーフロー!!"),
                                 platform::MessageBoxIcon::Error);
      if (m_trace.IsOn()) m_trace.Text(m_script.Name(), LineOf(m_token.start), m_token.View());
      AppendText(m_token.View());
      continue;
    }

    m_tagStart = m_token.start;
    if (m_token.tooLong) {
      ReportAtTag("tag longer than 259 bytes skipped", CutSjis(m_token.View(), 40));
      continue;
    }
    int code = Dispatch(m_token.View());
    if (code == StopCode::kWindowSettings) m_windows->ApplySettings(s.currentWindow);
    switch (code) {
      case StopCode::kFrame: {
        bool pageWait = IsPageWaitTag(m_token.View());
        m_windows->ApplySettings(s.currentWindow);
        bool read = false;
        if (m_readFlags && pageWait) {
          read = m_readFlags->IsPageRead() != 0;
          // Comes before rendering, so that an unread page which ends the skip is not also
          // revealed at once by the skip test below.
          if (!read && s.skipOn && !m_shell->SkipUnreadText()) SetSkip(0);
        }
        m_windows->RenderPage(s.currentWindow, read && m_readFlags->TellsReadTextApart());
        if (s.skipOn) m_windows->RevealAll(s.currentWindow);
        if (m_readFlags && pageWait) {
          // Only after the page has been tested and rendered; marked earlier, a page would count
          // as read on its first showing.
          m_readFlags->MarkPageRead();
          m_readFlags->NextPage();
        }
        return;
      }
      case StopCode::kChoiceOpen:
      case StopCode::kMaskChoice:
        SetSkip(0);
        SetAuto(0);
        return;
      case StopCode::kHandedOver:
      case StopCode::kZapClosed:
      case StopCode::kMovie:
        return;
      default:
        break;
    }
  }
}

void CGameMain::AppendText(std::string_view text) {
  const int window = m_state.currentWindow;
  std::string_view name, rest;
  // Without its closing bracket a line is no speaker line: it is shown as it is.
  if (SplitSpeakerLine(text, name, rest)) {
    m_windows->AppendText(window, rest);
    m_windows->SetSpeaker(window, CutSjis(name, MessageWindowRecord::kSpeakerSize - 1));
    return;
  }
  m_windows->AppendText(window, text);
}

// ---- dispatch

int CGameMain::Dispatch(std::string_view tag) {
  ScriptSource::ParseTag(tag, m_tag);
  if (m_trace.IsOn()) m_trace.Tag(m_script.Name(), LineOf(m_tagStart), tag);
  if (m_tag.excessArguments) ReportAtTag("more than 50 arguments; the rest are ignored", m_tag.name);
  const CommandInfo* info = FindCommand(m_tag.name);
  return info ? m_families[static_cast<size_t>(info->family)]->Execute(info->command, m_tag) : StopCode::kContinue;
}

// A variable of that name wins; only otherwise is the text read as a number.
int32_t CGameMain::IntArgument(std::string_view argument) const {
  if (const IntVariable* variable = Vars().FindInt(argument)) return variable->value;
  return ParseLeadingInt(argument);
}

// ---- jumps

void CGameMain::ScriptChanged() {
  m_trace.Invalidate();
  m_loopReported = false;
  if (m_readFlags) m_readFlags->SetPosition(m_script.Name(), 0);
}

bool CGameMain::LoadOtherScript(ScriptSource& source, std::string_view name) {
  // The archives do not change during a game: a file that could not be loaded is not asked for again,
  // so a jump in a loop does not fill the log.
  std::string key = platform::SjisLower(name);
  if (m_missingScripts.count(key)) return false;
  if (source.LoadScript(name)) return true;
  m_missingScripts.insert(key);
  return false;
}

// Everything that can fail is checked before anything changes: the stack depth, the file, the
// label. A refused or failed jump leaves the position, script and call stack as they were.
bool CGameMain::JumpTo(std::string_view file, std::string_view label, bool pushReturn) {
  // Copied now because the swap below replaces the script whose name is needed for the return
  // point and the trace.
  std::string fromScript = m_script.Name();
  int fromLine = m_trace.IsOn() ? LineOf(m_tagStart) : 0;
  CallStack& callStack = m_state.callStack;
  if (pushReturn && callStack.Depth() >= CallStack::kDepth) {
    ReportAtTag("JumpR refused: 100 calls are pending", label);
    return false;
  }
  // Naming the current script, in any case of letters, is a jump within it and loads nothing.
  bool otherFile = !file.empty() && !(m_script.IsLoaded() && platform::SjisEqualNoCase(file, m_script.Name()));
  ScriptSource candidate;
  int32_t target = -1;
  if (otherFile) {
    // The other file becomes resident only when it holds the label: a failed jump leaves the story
    // where it was, in its own script.
    if (LoadOtherScript(candidate, file)) target = candidate.FindLabel(label);
  } else {
    target = m_script.FindLabel(label);
  }
  if (target < 0) {
    std::string subject = otherFile ? std::string(file) + ", " + std::string(label) : std::string(label);
    ReportAtTag("label not found", subject);
    return false;
  }
  if (pushReturn) callStack.Push(fromScript, m_state.position);
  if (otherFile) {
    m_script.Swap(candidate);
    ScriptChanged();
  }
  m_state.position = target;
  if (m_readFlags) m_readFlags->SetPosition(m_script.Name(), m_state.position);
  if (m_trace.IsOn()) m_trace.Jump(fromScript, fromLine, m_script.Name(), LineOf(m_state.position));
  return true;
}

void CGameMain::Return() {
  CallStackEntry entry;
  // The entry is taken off even if its script then fails to load; in that case the story goes on
  // behind the Return tag. With an empty stack nothing happens.
  if (!m_state.callStack.Pop(entry)) return;
  std::string fromScript = m_script.Name();
  int fromLine = m_trace.IsOn() ? LineOf(m_tagStart) : 0;
  // The length is bounded by the field, so a name that fills it without a final zero is not read
  // past its end.
  std::string_view name(entry.script, strnlen(entry.script, sizeof entry.script));
  if (!name.empty() && !(m_script.IsLoaded() && platform::SjisEqualNoCase(name, m_script.Name()))) {
    ScriptSource caller;
    if (!LoadOtherScript(caller, name)) {
      ReportAtTag("Return: the calling script cannot be loaded", name);
      return;
    }
    m_script.Swap(caller);
    ScriptChanged();
  }
  m_state.position = entry.position;
  if (m_readFlags) m_readFlags->SetPosition(m_script.Name(), m_state.position);
  if (m_trace.IsOn()) m_trace.Jump(fromScript, fromLine, m_script.Name(), LineOf(m_state.position));
}

// ---- starting a story for the shell

bool CGameMain::LaunchStory(std::string_view script, std::string_view saveName, LaunchFade fade) {
  Start(TaskPriority::kDefault);
  m_state.inputEvent = 0;
  m_state.directionKey = 0;
  // A window the player hid in the last story is shown in the next.
  m_state.windowHidden = 0;
  StartGame(script);
  const bool loaded = m_script.IsLoaded();
  // The timed choices, the letterbox's animation and the zapping cursor start afresh with their families.
  const bool fromSave = !saveName.empty() && m_shell->LoadSaveFile(saveName);
  if (!fromSave) ResetStoryVariables();
  SetSkip(0);
  SetAuto(0);
  m_shell->ReloadSystemButtons();
  SetSceneType(0);
  CImageObjects& images = Get<CImageFamily>().Objects();
  if (images.LetterboxTarget() != 0 || images.LetterboxLevel() != 0) images.RkoScope(false, true);
  CSceneFamily& scene = Get<CSceneFamily>();
  scene.SetSystemIcons(fromSave && scene.State().systemIconsOn);
  m_shell->DeleteSelectionSave();
  if (fade == LaunchFade::kCrossFade) static_cast<void>(Get<CTransitionFamily>().FadeInFromScreen(kLaunchFadeMs));
  // Tells whether the story's script was loaded, noted before the save was read; a failed save
  // does not make it false.
  return loaded;
}

// Puts the story variables back to their definitions but keeps the globals: the whole store is
// copied, the definitions are loaded over it, then the global numbers and strings are written back
// by name.
void CGameMain::ResetStoryVariables() {
  if (!m_variables) return;
  // Kept from memory, which the option file holds after every write: a write that failed loses nothing.
  const VariableStore before = *m_variables;
  m_variables->LoadDefinitions("variable.csv");
  for (const IntVariable& v : before.Ints())
    if (VariableStore::IsGlobal(VariableStore::NameOf(v.name)))
      m_variables->SetInt(VariableStore::NameOf(v.name), v.value);
  for (const StringVariable& v : before.Strings()) {
    std::string_view name = VariableStore::NameOf(v.name);
    if (VariableStore::IsGlobal(name))
      m_variables->SetString(name, std::string_view(v.value, strnlen(v.value, sizeof v.value)));
  }
}
