// What the action dispatcher asks and calls: the state of the game and the entry points of the screens
// and of the interpreter. The game application implements it; tests implement it with a recorder.
#pragma once

#include <string_view>

class IActionTargets {
 public:
  virtual ~IActionTargets() = default;

  // ---- State ----
  virtual bool YesNoDialogActive() = 0;
  virtual bool GameMainRunning() = 0;
  // The game-main task's in-game flag: a story is being played.
  virtual bool InGame() = 0;
  virtual int SceneType() = 0;
  // The script has set a place for DemoEnd to continue at.
  virtual bool DemoReturnActive() = 0;
  // The script has switched shortcuts off (SystemUseCut).
  virtual bool ShortcutsSwitchedOff() = 0;
  virtual bool SystemButtonUnderPointer() = 0;
  virtual bool MessageWindowHidden() = 0;
  virtual bool ChoiceShown() = 0;
  // The game variable "g_scene_mode" (1 during a scene replay).
  virtual int SceneModeVariable() = 0;
  // Settings record: hold-to-skip (1: skip while the key is held; 0: the key toggles) and the wheel switch.
  virtual int HoldToSkipSetting() = 0;
  virtual int WheelSetting() = 0;
  virtual bool SkipMode() = 0;
  virtual bool AutoMode() = 0;
  virtual bool IsFullScreen() = 0;
  // The panic cover is on: only the panic switch and quit get through.
  virtual bool PanicActive() = 0;

  // ---- Interpreter ----
  virtual void SetSkipMode(bool on) = 0;
  virtual void SetAutoMode(bool on) = 0;
  // A click for the interpreter (reveals the page or ends the click wait).
  virtual void InterpreterClick() = 0;
  // The right-click function.
  virtual void InterpreterCancel() = 0;
  virtual void ShowMessageWindow() = 0;
  virtual void HideMessageWindow() = 0;
  // DemoEnd's continuation at the demo return point.
  virtual void EndDemo() = 0;
  virtual void ReturnToTitle() = 0;
  virtual void SetSceneType(int sceneType) = 0;
  virtual void ReplayVoices() = 0;

  // ---- Screens and saves ----
  virtual void OpenFlowChart() = 0;
  virtual void EnterJumpMap(std::string_view script) = 0;
  virtual void OpenSaveScreen() = 0;
  virtual void OpenLoadScreen() = 0;
  virtual void OpenConfig() = 0;
  virtual void OpenBacklog() = 0;
  virtual void QuickSave(std::string_view fileName) = 0;
  // Loads fileName when loadFile, then in either case redraws and cross-fades to the screen.
  virtual void QuickLoad(std::string_view fileName, bool loadFile) = 0;
  virtual void LoadSelectionSave() = 0;
  // The yes/no question of the given type; the game-main task acts on the answer.
  virtual void AskYesNo(int question) = 0;

  // ---- Application ----
  virtual void RequestQuit() = 0;
  virtual void SetDisplayMode(int fullScreen, int wide, int sizeMode, int filter, int force) = 0;
  // Leaves full screen (filter on, size mode 0) and minimises the window.
  virtual void MinimizeWindow() = 0;
  // The window-mode field of the settings record.
  virtual void SetWindowedOption(int windowed) = 0;
  // Covers the game with the panic picture, or uncovers it.
  virtual void TogglePanic() = 0;
};
