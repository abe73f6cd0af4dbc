// The game-main task: the interpreter that runs the story, one frame update at a time. Each command
// family is an object of its own (script/CommandFamily.h); this is the core that reads the script, waits
// and dispatches to them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "core/Task.h"
#include "script/CommandFamily.h"
#include "script/CommandTable.h"
#include "script/InterpreterState.h"
#include "script/ScriptSource.h"
#include "script/ScriptTrace.h"

class CRandom;
class IGameShell;
class IMessageWindows;
class IReadFlags;
class Settings;
class VariableStore;

class CGameMain : public CTask {
 public:
  // Tokens one frame may run without reaching a wait: a script that loops without waiting keeps the
  // program responsive and simply goes on in the next frame.
  static constexpr int kMaxTokensPerFrame = 10000;
  // Distinct problems reported per game; a script with more is not worth more log lines.
  static constexpr size_t kMaxReports = 1000;

  CGameMain();
  ~CGameMain() override;

  // ---- wiring (set by the owner; every pointer may be null)
  void SetVariables(VariableStore* variables) { m_variables = variables; }
  void SetShell(IGameShell* shell);
  // The message windows the step loop writes to; null selects the window family's own.
  void SetMessageWindows(IMessageWindows* windows);
  void SetReadFlags(IReadFlags* readFlags) { m_readFlags = readFlags; }
  IReadFlags* ReadFlags() const { return m_readFlags; }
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
  // "SCRIPT" or "SCRIPT:LABEL" (Shift_JIS): StartGame, then the jump to the label. False when the label
  // does not exist (logged; the story then runs from the start of the script).
  [[nodiscard]] bool StartAt(std::string_view target);
  // Jumps to a label of the resident script as a Jump tag would; false (and a log entry) when it is missing.
  [[nodiscard]] bool JumpToLabel(std::string_view label);
  void EndGame();
  void ReturnToTitle();
  // Starts a story for the shell (the title, the demo, a replay, the author's --start): the task
  // started, the script resident, a save loaded over it or else the variables back to variable.csv
  // but the global (G_) ones, skip and auto off, the system buttons read again, sceneType 0, the
  // story's icons hidden unless the save shows them. With kCrossFade the first screen fades in over
  // 1000 ms from what the screen showed. False when the script could not be loaded.
  static constexpr uint32_t kLaunchFadeMs = 1000;
  enum class LaunchFade { kNone, kCrossFade };
  [[nodiscard]] bool LaunchStory(std::string_view script, std::string_view saveName = {},
                                 LaunchFade fade = LaunchFade::kCrossFade);
  void Decide(int kind);
  // A left-button press: also stops skip and auto.
  void PressButton();
  // Hides the message windows, or shows them when hidden.
  void ToggleWindowHidden();
  void Advance();
  void SetTimedWait(uint32_t ms);
  void SetSceneType(int type);
  void SetSkip(int on);
  void SetAuto(int on);
  // The right button's release in the game screen, with the player's choice of what it does.
  static constexpr int kRightClickHideWindows = 0;
  static constexpr int kRightClickSkip = 1;
  static constexpr int kRightClickSaveScreen = 2;
  void RightClickAction(int action);
  // Gives the screen to another task: it becomes this task's child, and its end starts this task again.
  void HandOver(CTask& screen);

  // ---- state: the interpreter's own, and each family's through its object
  const InterpreterState& State() const { return m_state; }
  // For the families, the save loader and tests; the shell reads State().
  InterpreterState& EditState() { return m_state; }
  // The object of a family by its class; each family class names its slot as kFamily.
  template <class Family>
  Family& Get() {
    return static_cast<Family&>(*m_families[static_cast<size_t>(Family::kFamily)]);
  }
  template <class Family>
  const Family& Get() const {
    return static_cast<const Family&>(*m_families[static_cast<size_t>(Family::kFamily)]);
  }
  // The interpreter's part of a save (InterpreterState); false when the bytes are short.
  void SaveState(StateWriter& out) const;
  [[nodiscard]] bool RestoreState(StateReader& in);

  // ---- the interpreter
  uint32_t FrameUpdate();
  void StepLoop();
  int Dispatch(std::string_view tag);

  // ---- services for the families
  // An integer argument: the integer variable of that name, else the decimal number.
  int32_t IntArgument(std::string_view argument) const;
  // The wait argument of animation commands: with "ON" a timed wait of frames at 30 per second; 1 then.
  int WaitFrames(int32_t frames, std::string_view wait);
  // Effects jump to their end while skipping or when the player skips effects.
  bool IsSkippingEffects() const;
  // A voice channel plays a voice (the sound family's answer).
  bool IsVoicePlaying();
  static bool IsOn(std::string_view word);
  // A jump as Jump, JumpR, If and DemoEnd make it: file may be empty (the resident script). A missing
  // label changes nothing and is logged; with pushReturn the point after the tag is kept for Return.
  bool JumpTo(std::string_view file, std::string_view label, bool pushReturn);
  // Back to the point the last JumpR kept (nothing when none is kept).
  void Return();
  // Each problem is reported once per place in a script, so a loop over bad data cannot flood the log.
  // False when this one was reported before. keyOffset tells the place apart when offset may vary (a text
  // chunk's first byte does).
  bool ReportAt(int32_t offset, std::string_view message, std::string_view subject, int32_t keyOffset = -1);
  // The same at the tag being dispatched.
  bool ReportAtTag(std::string_view message, std::string_view subject) {
    return ReportAt(m_tagStart, message, subject);
  }

  uint32_t Now() const;
  const ScriptSource& Script() const { return m_script; }
  IMessageWindows& Windows() { return *m_windows; }
  // The variables in use (an empty store while none is wired).
  VariableStore& Vars() const;
  CRandom& Random() { return *m_random; }
  IGameShell& Shell() { return *m_shell; }
  // The 1-based line of a byte offset of the resident script.
  int LineOf(int32_t offset);

 private:
  // Step 6 of the frame update: 0 go on, 1 stop, 2 stop keeping the input.
  int ScriptFrame(uint32_t now);
  // Every family is asked, so each does its per-frame work; true when any holds the story.
  bool StoryHeld();
  // No text or mask choice is open (skip and auto wait for the answer).
  bool NoChoiceOpen() const;
  // StartGame before and after the script is made resident.
  void ResetForNewGame();
  void StartFamilies();
  static bool IsPageWaitTag(std::string_view tag);
  void AppendText(std::string_view text);
  bool LoadOtherScript(ScriptSource& source, std::string_view name);
  void ScriptChanged();
  // LaunchStory without a save: variable.csv read again, the global variables kept.
  void ResetStoryVariables();

  InterpreterState m_state;
  CommandFamilyTable m_families;

  ScriptSource m_script;
  ScriptToken m_token;
  ParsedTag m_tag;
  int32_t m_tagStart = 0;  // offset of the tag being dispatched

  VariableStore* m_variables = nullptr;
  IGameShell* m_shell = nullptr;
  IMessageWindows* m_windows = nullptr;
  IReadFlags* m_readFlags = nullptr;
  CRandom* m_random = nullptr;
  CScriptTrace m_trace;
  bool m_loopReported = false;
  std::set<std::string> m_reported;
  std::set<std::string> m_missingScripts;
  int m_tokenLimit = kMaxTokensPerFrame;
};
