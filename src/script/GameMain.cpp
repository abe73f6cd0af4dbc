// The interpreter: frame update, step loop, dispatch, and the variable, flow, scene and system commands.
#include "script/GameMain.h"

#include "script/image/GameImageState.h"

#include <algorithm>
#include <cstring>

#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "core/Random.h"
#include "core/Settings.h"
#include "core/TextLimits.h"
#include "platform/Clock.h"
#include "platform/OpenUrl.h"
#include "platform/Sjis.h"
#include "platform/Backend.h"
#include "resource/FileNames.h"
#include "resource/Tokenizer.h"
#include "script/GameShell.h"
#include "script/MessageWindows.h"
#include "script/ReadFlags.h"
#include "script/VariableStore.h"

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

platform::Clock& FallbackClock() {
  static platform::RealClock clock;
  return clock;
}

void CopyCut(char* dest, size_t size, std::string_view text) {
  std::string cut = CutSjis(text, size - 1);
  std::memset(dest, 0, size);
  std::memcpy(dest, cut.data(), cut.size());
}

bool IsBlankByte(uint8_t c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Splits "left op right"; blanks and '(' are dropped from the left, blanks and ')' from the right.
void SplitCondition(std::string_view text, std::string& left, std::string& op, std::string& right) {
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  size_t n = text.size(), i = 0;
  auto isOperator = [](uint8_t c) { return c == '=' || c == '!' || c == '<' || c == '>'; };
  auto take = [&](std::string& out, uint8_t drop) {
    if (platform::IsSjisLead(p[i]) && i + 1 < n) {
      if (!(p[i] == 0x81 && p[i + 1] == 0x40)) out.append(text.substr(i, 2));
      i += 2;
    } else {
      if (!IsBlankByte(p[i]) && p[i] != drop) out += static_cast<char>(p[i]);
      ++i;
    }
  };
  while (i < n && !isOperator(p[i])) take(left, '(');
  while (i < n && isOperator(p[i])) op += static_cast<char>(p[i++]);
  while (i < n) take(right, ')');
}

}  // namespace

CGameMain::CGameMain() {
  m_name = "CGameMain";
  m_description = "CGameMain::" + sjis(u8"【ゲームメイン】");
  m_shell = &DefaultShell();
  m_windows = &m_pageText;
  m_random = &EngineRandom();
  SetCallback(0, [this] { return FrameUpdate(); });
}

CGameMain::~CGameMain() {
  m_trace.Flush();
}

void CGameMain::SetShell(IGameShell* shell) {
  m_shell = shell ? shell : &DefaultShell();
}

void CGameMain::SetMessageWindows(IMessageWindows* windows) {
  m_windows = windows ? windows : &m_pageText;
}

void CGameMain::SetRandom(CRandom* random) {
  m_random = random ? random : &EngineRandom();
}

uint32_t CGameMain::Now() const {
  return (m_clock ? *m_clock : FallbackClock()).Now();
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
  return m_skipOn || m_shell->SkipEffects();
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

// ---- game lifecycle

void CGameMain::StartGame(std::string_view scriptName) {
  ResetForNewGame();
  if (m_script.LoadScript(scriptName.empty() ? std::string_view("main.txt") : scriptName)) ScriptChanged();
  CreateGameObjects();
}

void CGameMain::StartGameFromMemory(std::string_view scriptName, std::string_view bytes) {
  ResetForNewGame();
  if (m_script.LoadFromMemory(scriptName, bytes)) ScriptChanged();
  CreateGameObjects();
}

void CGameMain::ResetForNewGame() {
  m_currentWindow = 0;
  m_clickWait = 0;
  m_moviePlaying = 0;
  m_timedWait = {};
  WindowStartGame();
  ChoiceStartGame();
  m_script.Free();
  m_trace.Invalidate();
  m_callStack.Clear();
  m_position = 0;
  m_tagStart = 0;
  m_loopReported = false;
  m_reported.clear();
  m_missingScripts.clear();
}

void CGameMain::CreateGameObjects() {
  ImageStartGame();
  TransitionStartGame();
  SoundStartGame();
  MovieStartGame();
}

int CGameMain::StartAt(std::string_view target) {
  size_t colon = target.find(':');
  std::string_view script = target.substr(0, colon);
  std::string_view label = colon == std::string_view::npos ? std::string_view() : target.substr(colon + 1);
  StartGame(script);
  return label.empty() ? 1 : JumpToLabel(label);
}

int CGameMain::JumpToLabel(std::string_view label) {
  m_tagStart = 0;
  return JumpTo({}, label, false) ? 1 : 0;
}

void CGameMain::EndGame() {
  MovieEndGame();
  WindowEndGame();
  ImageEndGame();
  TransitionEndGame();
  SoundEndGame();
  ChoiceEndGame();
  m_script.Free();
  m_trace.Invalidate();
  m_position = 0;
  if (m_readFlags) m_readFlags->Save();
  m_trace.Flush();
}

void CGameMain::ReturnToTitle() {
  m_shell->RestoreFrameRate();
  m_shell->StopShellTasks();
  EndGame();
  End();
  if (m_sceneType == 1 || m_sceneType == 2 || m_sceneType == 4 || m_sceneType == 5) {
    m_shell->OpenExtras(m_sceneType);
  } else {
    if (m_sceneType == 6) {
      Vars().SetInt("g_scene_mode", 0);
      Vars().SetInt("g_scene_page", 0);
      Vars().SetInt("g_scene_no", 0);
      m_sceneType = 0;
    }
    m_shell->OpenTitle();
  }
  m_shell->WriteOptionFile();
  ResumeMessageDisplay();
  m_shell->ResumeSystemButtons();
}

void CGameMain::HandOver(CTask& screen) {
  screen.SetOwner(this);
  screen.SetEndCallback([this] {
    Start(TaskPriority::kDefault);
    m_inputEvent = 0;
  });
  End();
}

// ---- input and waits

void CGameMain::Decide(int kind) {
  if (m_windowHidden && kind == 0) {
    ToggleWindowHidden();
    return;
  }
  m_inputEvent = kind == 1 ? 3 : 2;
}

void CGameMain::PressButton() {
  m_inputEvent = 3;
  SetSkip(0);
  SetAuto(0);
}

void CGameMain::Advance() {
  m_clickWait = 0;
  if (m_shell->StopVoiceOnClick()) StopVoices();
}

void CGameMain::SetTimedWait(uint32_t ms) {
  if (ms == 0) {
    m_timedWait = {};
    return;
  }
  m_timedWait.active = 1;
  m_timedWait.start = Now();
  m_timedWait.duration = ms;
}

int CGameMain::WaitFrames(int32_t frames, std::string_view wait) {
  if (!IsOn(wait)) return StopCode::kContinue;
  int64_t ms = static_cast<int64_t>(frames) * 1000 / 30;
  if (ms > 0) SetTimedWait(static_cast<uint32_t>(std::min<int64_t>(ms, 0xFFFFFFFF)));
  return StopCode::kFrame;
}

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
  m_sceneType = type;
}

void CGameMain::SetSkip(int on) {
  if (!on) {
    m_skipOn = 0;
    m_shell->SetSkipIndicator(0);
    m_shell->SetFramePacing(true);
    return;
  }
  if (!IsRunning() || !m_shell->IsGroupVisible(0) || m_choiceOpen || m_maskChoiceOpen) return;
  bool read = m_readFlags ? m_readFlags->IsPageRead() != 0 : true;
  if (!read && !m_shell->SkipUnreadText()) return;
  m_skipOn = 1;
  m_shell->SetSkipIndicator(1);
  m_shell->SetFramePacing(false);
  StopVoiceReplays();
}

void CGameMain::SetAuto(int on) {
  if (!on) {
    m_autoOn = 0;
    m_shell->SetAutoIndicator(0);
    return;
  }
  if (!IsRunning() || !m_shell->IsGroupVisible(0) || m_choiceOpen || m_maskChoiceOpen) return;
  m_autoOn = 1;
  m_autoStart = Now();
  m_shell->SetAutoIndicator(1);
}

// ---- frame update and step loop

uint32_t CGameMain::FrameUpdate() {
  uint32_t now = Now();
  if (m_skipRequest) {
    m_skipRequest = 0;
    SetSkip(1);
  }
  if (m_autoRequest) {
    m_autoRequest = 0;
    if (IsRunning() && m_shell->IsGroupVisible(0) && !m_choiceOpen && !m_maskChoiceOpen) {
      m_autoOn = 1;
      m_autoStart = now;
      m_shell->SetAutoIndicator(1);
    }
  }
  if (m_systemResume) {
    ResumeMessageDisplay();
    m_shell->ResumeSystemButtons();
    m_systemResume = 0;
  }
  if (m_titleConfirm && !m_shell->IsDialogOpen()) {
    m_titleConfirm = 0;
    if (m_shell->DialogAnsweredYes()) {
      ReturnToTitle();
      m_trace.Flush();
      return 0;
    }
  }
  UpdateZapBar();
  int stop = 0;
  if (!m_choiceOpen) {
    if (!m_maskChoiceOpen)
      stop = ScriptFrame(now);
    else if (m_inputEvent == 2)
      HitTestMask();
  }
  if (!stop && m_choiceOpen && !m_windowHidden) HandleChoiceInput();
  if (stop != 2) {
    // A decide is used up by this frame; a press becomes a held button.
    if (m_inputEvent == 2) m_inputEvent = 0;
    if (m_inputEvent == 3) m_inputEvent = 1;
  }
  m_trace.Flush();
  return 0;
}

int CGameMain::ScriptFrame(uint32_t now) {
  if (m_moviePlaying && !IsLoopingMovie()) {
    if (!IsMovieRunning()) m_moviePlaying = 0;
    return 1;
  }
  RestoreVoiceDucking();
  if (m_skipOn) {
    m_timedWait = {};
    if (m_clickWait) Advance();
  }
  if (m_timedWait.active) {
    if (now - m_timedWait.start < m_timedWait.duration) return 2;
    m_timedWait = {};
  }
  if (m_autoOn && m_windows->IsRevealed(m_currentWindow) && !IsVoicePlaying()) {
    int64_t delay = 30500 - 3000 * static_cast<int64_t>(m_shell->AutoWaitStep(m_voiceAtClickWait != 0));
    if (static_cast<int64_t>(now - m_autoStart) > delay) {
      Advance();
      m_autoStart = now;
    }
  }
  if (m_clickWait) {
    if (m_inputEvent == 2) {
      if (!m_windows->IsRevealed(m_currentWindow))
        m_windows->RevealAll(m_currentWindow);
      else
        Advance();
    }
    return 1;
  }
  StepLoop();
  m_directionKey = 0;
  return 0;
}

bool CGameMain::IsPageWaitTag(std::string_view tag) {
  return platform::SjisEqualNoCase(tag, "<KW>") ||
         (tag.size() >= 3 && platform::SjisEqualNoCase(tag.substr(0, 3), "<TW"));
}

void CGameMain::StepLoop() {
  for (int steps = 0;; ++steps) {
    if (m_position >= m_script.Size()) return;
    if (steps >= m_tokenLimit) {
      if (!m_loopReported) {
        m_loopReported = true;
        DebugLog().Printf("CGameMain: %s runs %d tokens in one frame without a wait\n", m_script.Name().c_str(),
                          m_tokenLimit);
      }
      return;
    }
    m_script.NextToken(m_position, m_windows->HasText(m_currentWindow), m_token);
    m_position = m_token.next;
    if (m_token.isTag && m_token.unterminated)
      ReportAt(m_token.start, "tag without its closing '>'", CutSjis(m_token.View(), 40));
    if (m_position >= m_script.Size()) return;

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
    if (code == StopCode::kWindowSettings) m_windows->ApplySettings(m_currentWindow);
    switch (code) {
      case StopCode::kFrame: {
        bool pageWait = IsPageWaitTag(m_token.View());
        m_windows->ApplySettings(m_currentWindow);
        bool read = false;
        if (m_readFlags && pageWait) {
          read = m_readFlags->IsPageRead() != 0;
          if (!read && m_skipOn && !m_shell->SkipUnreadText()) SetSkip(0);
        }
        m_windows->RenderPage(m_currentWindow, read);
        if (m_skipOn) m_windows->RevealAll(m_currentWindow);
        if (m_readFlags && pageWait) {
          m_readFlags->MarkPageRead();
          m_readFlags->NextPage();
        }
        return;
      }
      case StopCode::kHandedOver:
        return;
      case StopCode::kChoiceOpen:
        SetSkip(0);
        SetAuto(0);
        RevealChoiceWindow();
        return;
      case StopCode::kZapClosed:
        RevealChoiceWindow();
        return;
      case StopCode::kMaskChoice:
        SetSkip(0);
        SetAuto(0);
        return;
      case StopCode::kMovie:
        m_moviePlaying = 1;
        return;
      default:
        break;
    }
  }
}

void CGameMain::AppendText(std::string_view text) {
  const std::string_view open = "\x81\x79", close = "\x81\x7A";  // 【 】
  if (text.substr(0, 2) == open) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 2; i + 1 < text.size();) {
      if (text.substr(i, 2) == close) {
        std::string_view name = text.substr(2, i - 2);
        std::string_view rest = text.substr(i + 2);
        if (!rest.empty() && rest.front() == '\r') rest.remove_prefix(1);
        if (!rest.empty() && rest.front() == '\n') rest.remove_prefix(1);
        m_windows->AppendText(m_currentWindow, rest);
        m_windows->SetSpeaker(m_currentWindow, CutSjis(name, 63));
        return;
      }
      i += platform::IsSjisLead(p[i]) ? 2 : 1;
    }
    // Without its closing bracket the line is no speaker line: it is shown as it is.
  }
  m_windows->AppendText(m_currentWindow, text);
}

// ---- dispatch

int CGameMain::Dispatch(std::string_view tag) {
  ScriptSource::ParseTag(tag, m_tag);
  if (m_trace.IsOn()) m_trace.Tag(m_script.Name(), LineOf(m_tagStart), tag);
  if (m_tag.excessArguments) ReportAtTag("more than 50 arguments; the rest are ignored", m_tag.name);
  const CommandInfo* info = FindCommand(m_tag.name);
  if (!info) return StopCode::kContinue;
  switch (info->family) {
    case CommandFamily::kVariable:
      return VariableCommand(info->command, m_tag);
    case CommandFamily::kFlow:
      return FlowCommand(info->command, m_tag);
    case CommandFamily::kScene:
      return SceneCommand(info->command, m_tag);
    case CommandFamily::kImage:
      return ImageCommand(info->command, m_tag);
    case CommandFamily::kTransition:
      return TransitionCommand(info->command, m_tag);
    case CommandFamily::kMovie:
      return MovieCommand(info->command, m_tag);
    case CommandFamily::kSound:
      return SoundCommand(info->command, m_tag);
    case CommandFamily::kWindow:
      return WindowCommand(info->command, m_tag);
    case CommandFamily::kChoice:
      return ChoiceCommand(info->command, m_tag);
  }
  return StopCode::kContinue;
}

int32_t CGameMain::IntArgument(std::string_view argument) const {
  if (const IntVariable* variable = Vars().FindInt(argument)) return variable->value;
  return ParseLeadingInt(argument);
}

std::string CGameMain::StringOperand(std::string_view argument) const {
  if (const StringVariable* s = Vars().FindString(argument))
    return std::string(s->value, strnlen(s->value, sizeof s->value));
  if (const IntVariable* i = Vars().FindInt(argument)) return std::to_string(i->value);
  return std::string(argument);
}

// ---- variables

void CGameMain::SetIntWrapped(std::string_view name, int64_t value) {
  // Arithmetic wraps at 32 bits as on the machines the scripts were written for; then SetInt clamps.
  Vars().SetInt(name, static_cast<int32_t>(static_cast<uint32_t>(value)));
}

int CGameMain::VariableCommand(Command command, const ParsedTag& tag) {
  VariableStore& vars = Vars();
  std::string_view a = tag.Arg(0);
  int64_t current = vars.GetInt(a);
  switch (command) {
    case Command::kMov:
      if (vars.FindString(a))
        vars.SetString(a, StringOperand(tag.Arg(1)));
      else
        vars.SetInt(a, IntArgument(tag.Arg(1)));
      break;
    case Command::kAdd:
      if (vars.FindString(a))
        vars.SetString(a, vars.GetString(a) + StringOperand(tag.Arg(1)));
      else
        SetIntWrapped(a, current + IntArgument(tag.Arg(1)));
      break;
    case Command::kSub:
      SetIntWrapped(a, current - IntArgument(tag.Arg(1)));
      break;
    case Command::kMul:
      SetIntWrapped(a, current * IntArgument(tag.Arg(1)));
      break;
    case Command::kDiv: {
      int64_t b = IntArgument(tag.Arg(1));
      if (b != 0) SetIntWrapped(a, current / b);
      break;
    }
    case Command::kMod: {
      int64_t b = IntArgument(tag.Arg(1));
      if (b != 0) SetIntWrapped(a, current % b);
      break;
    }
    case Command::kInc:
      SetIntWrapped(a, current + 1);
      break;
    case Command::kDec:
      SetIntWrapped(a, current - 1);
      break;
    case Command::kRnd: {
      int64_t low = IntArgument(tag.Arg(1)), high = IntArgument(tag.Arg(2));
      if (high < low) {
        ReportAtTag("Rnd with high below low ignored", a);
        break;
      }
      int64_t r = m_random->Next();
      vars.SetInt(a, static_cast<int32_t>(low + r % (high - low + 1)));
      break;
    }
    default:
      break;
  }
  return StopCode::kContinue;
}

// ---- flow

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

bool CGameMain::JumpTo(std::string_view file, std::string_view label, bool pushReturn) {
  std::string fromScript = m_script.Name();
  int fromLine = m_trace.IsOn() ? LineOf(m_tagStart) : 0;
  if (pushReturn && m_callStack.Depth() >= CallStack::kDepth) {
    ReportAtTag("JumpR refused: 100 calls are pending", label);
    return false;
  }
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
  if (pushReturn) m_callStack.Push(fromScript, m_position);
  if (otherFile) {
    m_script.Swap(candidate);
    ScriptChanged();
  }
  m_position = target;
  if (m_readFlags) m_readFlags->SetPosition(m_script.Name(), m_position);
  if (m_trace.IsOn()) m_trace.Jump(fromScript, fromLine, m_script.Name(), LineOf(m_position));
  return true;
}

void CGameMain::Return() {
  CallStackEntry entry;
  if (!m_callStack.Pop(entry)) return;
  std::string fromScript = m_script.Name();
  int fromLine = m_trace.IsOn() ? LineOf(m_tagStart) : 0;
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
  m_position = entry.position;
  if (m_readFlags) m_readFlags->SetPosition(m_script.Name(), m_position);
  if (m_trace.IsOn()) m_trace.Jump(fromScript, fromLine, m_script.Name(), LineOf(m_position));
}

int CGameMain::If(const ParsedTag& tag) {
  std::string_view file, label;
  int first;
  if (HasExtension(tag.Arg(0), "txt")) {
    file = tag.Arg(0);
    label = tag.Arg(1);
    first = 2;
  } else {
    label = tag.Arg(0);
    first = 1;
  }
  bool flag = true;
  std::string left, op, right;
  for (int i = first; i < tag.count; i += 2) {
    left.clear();
    op.clear();
    right.clear();
    SplitCondition(tag.Arg(i), left, op, right);
    int32_t l = IntArgument(left), r = IntArgument(right);
    bool result = false;
    if (!op.empty() && op[0] == '=')
      result = l == r;
    else if (op == "!=")
      result = l != r;
    else if (op == "<=")
      result = l <= r;
    else if (op == ">=")
      result = l >= r;
    else if (op == "<")
      result = l < r;
    else if (op == ">")
      result = l > r;
    if (!result) flag = false;
    bool hasConnective = i + 1 < tag.count;
    std::string_view connective = hasConnective ? tag.Arg(i + 1) : std::string_view();
    if (result && flag && (!hasConnective || connective == "|")) {
      // Every group jumps to the same target, so the first group that holds decides.
      JumpTo(file, label, false);
      return StopCode::kContinue;
    }
    if (connective == "|") flag = true;
  }
  return StopCode::kContinue;
}

int CGameMain::FlowCommand(Command command, const ParsedTag& tag) {
  switch (command) {
    case Command::kIf:
      return If(tag);
    case Command::kJump:
    case Command::kJumpR: {
      bool push = command == Command::kJumpR;
      if (!tag.Arg(1).empty())
        JumpTo(tag.Arg(0), tag.Arg(1), push);
      else
        JumpTo({}, tag.Arg(0), push);
      break;
    }
    case Command::kJumpClear:
      m_callStack.Clear();
      break;
    case Command::kReturn:
      Return();
      break;
    default:
      break;
  }
  return StopCode::kContinue;
}

// ---- scene and system

void CGameMain::DemoEnd() {
  if (!m_demoReturn.active) return;
  DemoReturn demo = m_demoReturn;
  m_demoReturn = {};
  JumpTo(std::string_view(demo.file, strnlen(demo.file, sizeof demo.file)),
         std::string_view(demo.label, strnlen(demo.label, sizeof demo.label)), false);
  SetSceneType(demo.sceneTypeBefore);
}

int CGameMain::WebJump(std::string_view address) {
  // The address is what follows the scheme prefix; blanks, control bytes and a leading '-' are never
  // passed on, and neither is anything that parses to another scheme or to no host.
  bool plain = !address.empty() && address.front() != '-';
  for (size_t i = 0; plain && i < address.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(address[i]);
    if (c <= 0x20 || c == 0x7F) plain = false;
    if (platform::IsSjisLead(c) && i + 1 < address.size()) {
      if (c == 0x81 && static_cast<uint8_t>(address[i + 1]) == 0x40) plain = false;
      ++i;
    }
  }
  std::string url = "http://" + std::string(address);
  std::string canonical;
  if (!plain || !platform::CanonicalWebAddress(url, canonical)) {
    ReportAtTag("WebJump: address refused", address);
    return StopCode::kContinue;
  }
  uint32_t now = Now();
  if (m_webJumped && now - m_lastWebJump < kWebJumpInterval) {
    ReportAtTag("WebJump: ignored, another address was opened just now", canonical);
    return StopCode::kContinue;
  }
  m_webJumped = true;
  m_lastWebJump = now;
  if (!platform::OpenUrl(canonical)) ReportAtTag("WebJump: the address could not be opened", canonical);
  return StopCode::kContinue;
}

int CGameMain::SceneCommand(Command command, const ParsedTag& tag) {
  switch (command) {
    case Command::kSceneSet:
      CopyCut(m_sceneTitle, sizeof m_sceneTitle, tag.Arg(0));
      return StopCode::kContinue;
    case Command::kTitleReturn:
      if (m_sceneType == 7) {
        SetSceneType(0);
        m_shell->ReturnFromSideTrip();
      } else {
        ReturnToTitle();
      }
      return StopCode::kHandedOver;
    case Command::kSystemIcon:
      m_systemIconsOn = IsOn(tag.Arg(0)) ? 1 : 0;
      m_shell->SetGroupVisible(1, m_systemIconsOn);
      return StopCode::kHandedOver;
    case Command::kDemoRun: {
      bool withFile = !tag.Arg(1).empty();
      m_demoReturn = {};
      m_demoReturn.active = 1;
      m_demoReturn.kind = 2;
      m_demoReturn.sceneTypeBefore = m_sceneType;
      CopyCut(m_demoReturn.file, sizeof m_demoReturn.file, withFile ? tag.Arg(0) : std::string_view());
      CopyCut(m_demoReturn.label, sizeof m_demoReturn.label, withFile ? tag.Arg(1) : tag.Arg(0));
      Vars().SetInt("g_scene_page", 0);
      Vars().SetInt("g_scene_no", 0);
      Vars().SetInt("g_scene_mode", 1);
      m_sceneType = 6;
      return StopCode::kContinue;
    }
    case Command::kDemoEnd:
      DemoEnd();
      return StopCode::kContinue;
    case Command::kRkoScope:
      m_letterbox.target = IsOn(tag.Arg(0)) ? 1 : 0;
      if (IsOn(tag.Arg(1))) m_letterbox.level = m_letterbox.target ? 255 : 0;
      m_animating = 1;
      return StopCode::kContinue;
    case Command::kFace:
      if (platform::SjisEqualNoCase(tag.Arg(0), "OFF"))
        m_faceFile[0] = 0;
      else
        CopyCut(m_faceFile, sizeof m_faceFile, tag.Arg(0));
      LoadFace();
      return StopCode::kContinue;
    case Command::kSaveRun: {
      m_saveRequested = 1;
      bool allowed = !IsCountdownRunning() && !(m_moviePlaying && !IsLoopingMovie()) && m_sceneType == 0 && IsRunning();
      if (allowed)
        if (CTask* screen = m_shell->OpenSaveScreen()) HandOver(*screen);
      return StopCode::kChoiceOpen;
    }
    case Command::kWebJump:
      return WebJump(tag.Arg(0));
    case Command::kSystemR:
      m_rightClickOff = IsOn(tag.Arg(0)) ? 0 : 1;
      return StopCode::kContinue;
    case Command::kSystemUseCut:
      if (tag.Arg(0) == sjis(u8"ショートカット"))
        m_shortcutsOff = IsOn(tag.Arg(1)) ? 0 : 1;
      else
        m_rightClickOff = IsOn(tag.Arg(1)) ? 0 : 1;
      return StopCode::kContinue;
    default:
      return StopCode::kContinue;
  }
}
