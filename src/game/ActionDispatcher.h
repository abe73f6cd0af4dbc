// The action dispatcher: performs the action of an input slot or a system button, normally on release.
#pragma once

#include "app/InputActionTable.h"
#include "game/ActionTargets.h"

class CActionDispatcher : public IActionDispatcher {
 public:
  static constexpr int kQuestionTitle = 2;
  static constexpr int kQuestionTitleFromReplay = 3;
  static constexpr int kSceneReplay = 2;
  static constexpr int kSceneDemo = 6;

  CActionDispatcher(IActionTargets& targets, CInputActionTable& table) : m_targets(targets), m_table(table) {}

  // 1 when the action was taken as handled.
  int DoAction(int action, int pressed) override;
  bool ShortcutsSwitchedOff() const override { return m_targets.ShortcutsSwitchedOff(); }
  // Up dispatches slot 0, down slot 4 (not while a choice is shown), both as releases, only while the
  // game-main task runs, the wheel switch is on and shortcuts are not off. 1 when handled.
  int OnMouseWheel(int delta) override;

 private:
  IActionTargets& m_targets;
  CInputActionTable& m_table;
};
