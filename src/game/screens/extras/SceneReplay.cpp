// The scene replay's files and items.
#include "game/screens/extras/SceneReplay.h"

#include "platform/Sjis.h"

// Only supplies the setup: items 9 to 14 are the six entries, below the item limit of 15.
CModeScene::CModeScene()
    : CPagedScreen({"CModeScene", "CModeScene::" + sjis(u8"【回想モード】"), ExtrasScreen::kSceneReplay,
                    PagedListKind::kSceneReplay, "system6-2.lib", 15, "replay.BMP", "replay_parts.BMP",
                    "replay_thumbnail.bmp", "replay_name.bmp", 9, 7, 5, 6, kSceneType}) {}
