// The action dispatcher.
#include "game/ActionDispatcher.h"

// Turns wheel movement and numbered actions into calls on the targets interface. The wheel is
// translated to an input slot and goes through the table, while DoAction first passes its gates in
// order: panic switch, panic cover, open dialog, hold-to-skip, demo scene. What is left reaches
// the switch, and only on release. A 1 from the switch means the action is known, not that the
// game state let it do anything.
int CActionDispatcher::OnMouseWheel(int delta) {
  if (m_targets.WheelSetting() == 0 || m_targets.ShortcutsSwitchedOff() || !m_targets.GameMainRunning()) return 0;
  // Turning down stands in for Return, except while a choice is shown; the wheel still counts as
  // handled then.
  if (delta > 0) {
    m_table.DispatchInput(kSlotWheelUp, 0);
  } else if (!m_targets.ChoiceShown()) {
    m_table.DispatchInput(kSlotReturn, 0);
  }
  return 1;
}

int CActionDispatcher::DoAction(int action, int pressed) {
  IActionTargets& t = m_targets;
  // The panic switch works whatever is open; under the cover nothing else but quit reaches the game (a
  // quick save there would overwrite a save unseen).
  if (action == kActionPanic) {
    if (pressed) return 0;
    t.TogglePanic();
    return 1;
  }
  if (t.PanicActive() && action != kActionQuit) return 0;
  // An open dialog holds back everything below, quit included; only the panic switch is tested
  // earlier.
  if (t.YesNoDialogActive()) return 0;
  const bool inGame = t.InGame();
  if (action == kActionHoldSkip && t.GameMainRunning() && inGame) {
    // With setting 1 skipping follows the key, on while it is down and off at release; otherwise
    // each release toggles it and presses change nothing.
    if (t.HoldToSkipSetting() == 1) {
      t.SetSkipMode(pressed != 0);
    } else if (!pressed) {
      t.SetSkipMode(!t.SkipMode());
    }
    return 0;
  }
  if (pressed) return 0;
  // In a demo scene any release that gets this far leaves the demo, whatever the action was.
  if (t.SceneType() == kSceneDemo) {
    if (t.DemoReturnActive()) {
      t.EndDemo();
    } else {
      t.ReturnToTitle();
      t.SetSceneType(0);
    }
    return 0;
  }

  switch (action) {
    case kActionDecide:
    case kActionDecide2:
      // Over a system button nothing is done here. A hidden message window is only shown again, so
      // that click does not also reach the interpreter.
      if (!t.SystemButtonUnderPointer()) {
        if (t.MessageWindowHidden())
          t.ShowMessageWindow();
        else
          t.InterpreterClick();
      }
      return 1;
    case kActionCancel:
      t.InterpreterCancel();
      return 1;
    case kActionHideWindow:
      if (inGame) {
        // Both modes are switched off whether the window is about to be hidden or shown.
        t.SetSkipMode(false);
        t.SetAutoMode(false);
        if (t.MessageWindowHidden())
          t.ShowMessageWindow();
        else
          t.HideMessageWindow();
      }
      return 1;
    case kActionFlowChart:
      if (inGame && t.SceneModeVariable() != 1) t.OpenFlowChart();
      return 1;
    case kActionMap:
      if (inGame && t.SceneType() == 0) t.EnterJumpMap("map.txt");
      return 1;
    case kActionAuto:
      if (inGame) t.SetAutoMode(!t.AutoMode());
      return 1;
    case kActionSkip:
      if (inGame) t.SetSkipMode(!t.SkipMode());
      return 1;
    case kActionSave:
      if (inGame) t.OpenSaveScreen();
      return 1;
    case kActionLoad:
      if (inGame) t.OpenLoadScreen();
      return 1;
    case kActionQuickSave:
      if (inGame && t.SceneType() == 0) t.QuickSave("save99.sav");
      return 1;
    case kActionQuickLoad:
      // Unlike quick save, loading is allowed in other scene types; the second argument tells the
      // target whether the type was 0.
      if (inGame) t.QuickLoad("save99.sav", t.SceneType() == 0);
      return 1;
    case kActionMenu:
    case kActionCloseMenu:
    case kActionBacklogDown:
    case kActionSurfaceViewer:
    case kActionSoundViewer:
    case kActionScriptViewer:
    case kActionTaskViewer:
      return 1;
    case kActionConfig:
      if (inGame) t.OpenConfig();
      return 1;
    case kActionBacklog:
    case kActionBacklogUp:
      if (inGame) t.OpenBacklog();
      return 1;
    case kActionReturnToTitle:
    case kActionReplay:
      // This only asks; the return to the title is not made here.
      t.AskYesNo(t.SceneType() == kSceneReplay ? kQuestionTitleFromReplay : kQuestionTitle);
      return 1;
    case kActionQuit:
      t.RequestQuit();
      return 1;
    case kActionPreviousChoice:
      if (t.SceneType() == 0) t.LoadSelectionSave();
      return 1;
    case kActionScreenChange:
      t.SetDisplayMode(t.IsFullScreen() ? 0 : 1, 0, 0, 1, 0);
      return 1;
    case kActionMinimize:
      t.SetWindowedOption(1);
      t.SetAutoMode(false);
      t.SetSkipMode(false);
      t.MinimizeWindow();
      return 1;
    case kActionVoiceReplay:
      t.ReplayVoices();
      return 1;
    default:
      return 0;
  }
}
