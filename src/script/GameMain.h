// The game-main task: the interpreter that runs the story, one frame update at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "script/CallStack.h"
#include "script/CommandTable.h"
#include "script/PageText.h"
#include "script/ScriptSource.h"
#include "script/ScriptTrace.h"

class CRandom;
struct GameImageState;
class IGameShell;
class IMessageWindows;
class IReadFlags;
class Settings;
class VariableStore;
namespace platform {
class Clock;
}

struct TimedWait {
  int32_t active = 0;
  uint32_t start = 0;
  uint32_t duration = 0;
};

struct DemoReturn {
  int32_t active = 0;
  int32_t kind = 0;
  int32_t sceneTypeBefore = 0;
  char file[260] = {};
  char label[260] = {};
};

struct Letterbox {
  int32_t target = 0;  // 1 on, 0 off
  int32_t level = 0;   // 0..255
};

class CGameMain : public CTask {
 public:
  // Tokens one frame may run without reaching a wait: a script that loops without waiting keeps the
  // program responsive and simply goes on in the next frame.
  static constexpr int kMaxTokensPerFrame = 10000;
  static constexpr int kMaxSceneTitle = 63;
  // Distinct problems reported per game; a script with more is not worth more log lines.
  static constexpr size_t kMaxReports = 1000;
  // WebJump opens at most one address in this time: a loop cannot start the browser over and over.
  static constexpr uint32_t kWebJumpInterval = 2000;

  CGameMain();
  ~CGameMain() override;

  // ---- wiring (set by the owner; every pointer may be null except where said)
  void SetClock(platform::Clock* clock) { m_clock = clock; }
  void SetVariables(VariableStore* variables) { m_variables = variables; }
  void SetShell(IGameShell* shell);
  // Null selects the built-in page text.
  void SetMessageWindows(IMessageWindows* windows);
  void SetReadFlags(IReadFlags* readFlags) { m_readFlags = readFlags; }
  void SetRandom(CRandom* random);
  // Fewer tokens a frame (at least 1) for harnesses that run many frames of arbitrary scripts.
  void SetTokenLimit(int tokens) { m_tokenLimit = tokens > 0 ? tokens : 1; }

  // ---- author diagnostics
  // Starts writing the trace to path (an empty path stops it); false when the file cannot be written.
  bool SetTraceFile(const std::filesystem::path& path);
  bool DumpVariables(const std::filesystem::path& path) const;
  // The settings "trace" (a file) and "random_seed".
  void ApplySettings(const Settings& settings);
  CScriptTrace& Trace() { return m_trace; }

  // ---- operations used by the shell
  // Resets the interpreter and makes scriptName (or "main.txt") resident at its start.
  void StartGame(std::string_view scriptName = {});
  // The same with the script's bytes given (tools and the fuzzer); other files still come from the archive.
  void StartGameFromMemory(std::string_view scriptName, std::string_view bytes);
  // "SCRIPT" or "SCRIPT:LABEL" (Shift_JIS): StartGame, then the jump to the label. 0 when the label
  // does not exist (the story then runs from the start of the script).
  int StartAt(std::string_view target);
  // Jumps to a label of the resident script as a Jump tag would; 0 (and a log entry) when it is missing.
  int JumpToLabel(std::string_view label);
  void EndGame();
  void ReturnToTitle();
  void Decide(int kind);
  // A left-button press: also stops skip and auto.
  void PressButton();
  // Hides the message windows, or shows them when hidden.
  void ToggleWindowHidden();
  void Advance();
  void SetTimedWait(uint32_t ms);
  void SetSceneType(int type);
  void DemoEnd();
  void SetSkip(int on);
  void SetAuto(int on);
  // Gives the screen to another task: it becomes this task's child, and its end starts this task again.
  void HandOver(CTask& screen);
  // The image objects of this game (made on first use).
  GameImageState& ImageState();

  // ---- the interpreter
  uint32_t FrameUpdate();
  void StepLoop();
  int Dispatch(std::string_view tag);
  // An integer argument: the integer variable of that name, else the decimal number.
  int32_t IntArgument(std::string_view argument) const;
  // The wait argument of animation commands: with "ON" a timed wait of frames at 30 per second; 1 then.
  int WaitFrames(int32_t frames, std::string_view wait);
  // Effects jump to their end while skipping or when the player skips effects.
  bool IsSkippingEffects() const;
  static bool IsOn(std::string_view word);

  uint32_t Now() const;
  const ScriptSource& Script() const { return m_script; }
  IMessageWindows& Windows() { return *m_windows; }
  const CPageText& PageText() const { return m_pageText; }
  VariableStore* Variables() { return m_variables; }
  IGameShell& Shell() { return *m_shell; }
  // The 1-based line of a byte offset of the resident script.
  int LineOf(int32_t offset);

  // ---- state (saved with the game and read by the shell)
  int32_t m_position = 0;
  CallStack m_callStack;
  int32_t m_currentWindow = 0;
  TimedWait m_timedWait;
  int32_t m_clickWait = 0;
  int32_t m_voiceAtClickWait = 0;
  int32_t m_inputEvent = 0;  // 2 decide, 3 button pressed, 1 button held, 0 none
  int32_t m_directionKey = 0;
  int32_t m_mouseMoved = 0;
  int32_t m_skipOn = 0;
  int32_t m_autoOn = 0;
  uint32_t m_autoStart = 0;
  int32_t m_skipRequest = 0;
  int32_t m_autoRequest = 0;
  int32_t m_windowHidden = 0;
  int32_t m_choiceOpen = 0;
  int32_t m_maskChoiceOpen = 0;
  int32_t m_zapOpen = 0;
  int32_t m_moviePlaying = 0;
  int32_t m_animating = 0;
  int32_t m_sceneType = 0;
  int32_t m_titleConfirm = 0;
  int32_t m_systemResume = 0;

  char m_sceneTitle[64] = {};
  DemoReturn m_demoReturn;
  int32_t m_systemIconsOn = 0;
  int32_t m_saveRequested = 0;
  Letterbox m_letterbox;
  char m_faceFile[260] = {};
  int32_t m_rightClickOff = 0;
  int32_t m_shortcutsOff = 0;

 private:
  // Step 6 of the frame update, while no choice is open: 0 go on, 1 stop, 2 stop keeping the input.
  int ScriptFrame(uint32_t now);
  // StartGame before and after the script is made resident.
  void ResetForNewGame();
  void CreateGameObjects();
  VariableStore& Vars() const;

  // Core commands.
  int VariableCommand(Command command, const ParsedTag& tag);
  int FlowCommand(Command command, const ParsedTag& tag);
  int SceneCommand(Command command, const ParsedTag& tag);
  int If(const ParsedTag& tag);
  int WebJump(std::string_view address);
  // A jump as Jump, JumpR, If and DemoEnd make it: file may be empty (the resident script). A missing
  // label changes nothing and is logged; with pushReturn the point after the tag is kept for Return.
  bool JumpTo(std::string_view file, std::string_view label, bool pushReturn);
  void Return();
  bool LoadOtherScript(ScriptSource& source, std::string_view name);
  void ScriptChanged();
  // Each problem is reported once per place in a script, so a loop over bad data cannot flood the log.
  // False when this one was reported before.
  // keyOffset tells the place apart when offset may vary (a text chunk's first byte does).
  bool ReportAt(int32_t offset, std::string_view message, std::string_view subject, int32_t keyOffset = -1);
  bool ReportAtTag(std::string_view message, std::string_view subject) {
    return ReportAt(m_tagStart, message, subject);
  }
  static bool IsPageWaitTag(std::string_view tag);
  std::string StringOperand(std::string_view argument) const;
  void AppendText(std::string_view text);
  void SetIntWrapped(std::string_view name, int64_t value);

  // Family handlers: each family of the command index is executed by one handler, filled in as the
  // family is built. They also take part in starting and ending a game.
  int ImageCommand(Command command, const ParsedTag& tag);
  void ImageStartGame();
  void ImageEndGame();

  int TransitionCommand(Command command, const ParsedTag& tag);
  void TransitionStartGame();
  void TransitionEndGame();

  int MovieCommand(Command command, const ParsedTag& tag);
  void MovieStartGame();
  void MovieEndGame();
  bool IsMovieRunning() const;
  bool IsLoopingMovie() const;

  int SoundCommand(Command command, const ParsedTag& tag);
  void SoundStartGame();
  void SoundEndGame();
  bool IsVoicePlaying() const;
  void StopVoices();
  void RestoreVoiceDucking();
  void StopVoiceReplays();

  int WindowCommand(Command command, const ParsedTag& tag);
  void WindowStartGame();
  void WindowEndGame();
  void ResumeMessageDisplay();
  void LoadFace();

  int ChoiceCommand(Command command, const ParsedTag& tag);
  void ChoiceStartGame();
  void ChoiceEndGame();
  void UpdateZapBar();
  void HandleChoiceInput();
  void HitTestMask();
  bool IsCountdownRunning() const;
  void RevealChoiceWindow();

  ScriptSource m_script;
  ScriptToken m_token;
  ParsedTag m_tag;
  int32_t m_tagStart = 0;  // offset of the tag being dispatched

  platform::Clock* m_clock = nullptr;
  VariableStore* m_variables = nullptr;
  IGameShell* m_shell = nullptr;
  IMessageWindows* m_windows = nullptr;
  IReadFlags* m_readFlags = nullptr;
  CRandom* m_random = nullptr;
  CPageText m_pageText;
  CScriptTrace m_trace;
  bool m_loopReported = false;
  std::unique_ptr<GameImageState> m_imageState;
  std::set<std::string> m_reported;
  std::set<std::string> m_missingScripts;
  bool m_webJumped = false;
  uint32_t m_lastWebJump = 0;
  int m_tokenLimit = kMaxTokensPerFrame;
};
