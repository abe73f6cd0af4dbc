// CModeSound: the sound room of the extras, 27 tracks that loop until stopped (and movies and scripts).
#pragma once

#include "game/screens/extras/PlainListScreen.h"

class CModeSound final : public CPlainListScreen {
 public:
  static constexpr const char* kDefinitionFile = "system6-3.lib";
  static constexpr int kItemLimit = 31;  // items 1 to 30
  static constexpr int kEntries = 27;
  static constexpr int kSceneType = 5;
  // The items.
  static constexpr int kItemOwnTab = 1;
  static constexpr int kItemDrama = 2;
  static constexpr int kItemClose = 3;
  static constexpr int kFirstEntry = 4;

  CModeSound();
};
