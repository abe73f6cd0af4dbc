// CModeAnime: the animation mode. One page of eight animations; an unlocked one replays its script as a
// story of scene type 3, after which the game goes back to the title.
#pragma once

#include "game/screens/extras/PagedScreen.h"

class CModeAnime final : public CPagedScreen {
 public:
  static constexpr int kSceneType = 3;
  CModeAnime();
};
