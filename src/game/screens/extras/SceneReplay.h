// CModeScene: the scene replay. Two pages of six scenes; an unlocked scene replays its script as a story
// of scene type 2, and the return to the title brings the player back to this screen on its page.
#pragma once

#include "game/screens/extras/PagedScreen.h"

class CModeScene final : public CPagedScreen {
 public:
  static constexpr int kSceneType = 2;
  CModeScene();
};
