// The game's side of the action dispatcher: answers its questions from the game's state and forwards
// its calls to the application, the interpreter and the screens. Screens that do not exist yet keep
// their entry point here, empty, for their own work to fill in.
#pragma once

#include <cstdint>

#include "game/ActionTargets.h"

class CGameApp;
struct SceneState;

class CGameActions : public IActionTargets {
 public:
  static constexpr uint32_t kQuickLoadFadeMs = 1000;
  explicit CGameActions(CGameApp& app) : m_app(app) {}

  bool YesNoDialogActive() override;
  bool GameMainRunning() override;
  bool InGame() override;
  int SceneType() override;
  bool DemoReturnActive() override;
  bool ShortcutsSwitchedOff() override;
  bool SystemButtonUnderPointer() override;
  bool MessageWindowHidden() override;
  bool ChoiceShown() override;
  int SceneModeVariable() override;
  int HoldToSkipSetting() override;
  int WheelSetting() override;
  bool SkipMode() override;
  bool AutoMode() override;
  bool IsFullScreen() override;
  bool PanicActive() override;

  void SetSkipMode(bool on) override;
  void SetAutoMode(bool on) override;
  void InterpreterClick() override;
  void InterpreterCancel() override;
  void ShowMessageWindow() override;
  void HideMessageWindow() override;
  void EndDemo() override;
  void ReturnToTitle() override;
  void SetSceneType(int sceneType) override;
  void ReplayVoices() override;

  void OpenFlowChart() override;
  void EnterJumpMap(std::string_view script) override;
  void OpenSaveScreen() override;
  void OpenLoadScreen() override;
  void OpenConfig() override;
  void OpenBacklog() override;
  void QuickSave(std::string_view fileName) override;
  void QuickLoad(std::string_view fileName, bool loadFile) override;
  void LoadSelectionSave() override;
  void AskYesNo(int question) override;

  void RequestQuit() override;
  void SetDisplayMode(int fullScreen, int wide, int sizeMode, int filter, int force) override;
  void MinimizeWindow() override;
  void SetWindowedOption(int windowed) override;
  void TogglePanic() override;

 private:
  const SceneState& Scene();

  CGameApp& m_app;
};
