// CModeDrama: the drama mode of the extras, nine entries of music (played once), movies and scripts.
#pragma once

#include "game/screens/extras/PlainListScreen.h"

class CModeDrama final : public CPlainListScreen {
 public:
  static constexpr const char* kDefinitionFile = "system6-4.lib";
  static constexpr int kItemLimit = 13;  // items 1 to 12
  static constexpr int kEntries = 9;
  static constexpr int kSceneType = 4;
  // The items.
  static constexpr int kItemSoundRoom = 1;
  static constexpr int kItemOwnTab = 2;
  static constexpr int kItemClose = 3;
  static constexpr int kFirstEntry = 4;

  CModeDrama();
};
