// The animation mode's files and items.
#include "game/screens/extras/AnimeMode.h"

#include "platform/Sjis.h"

// Only hands the shared paged screen its settings; states, drawing and the replay of a chosen
// entry all run in CPagedScreen.
CModeAnime::CModeAnime()
    : CPagedScreen({"CModeAnime", "CModeAnime::" + sjis(u8"【アニメモード】"), ExtrasScreen::kAnimeMode,
                    PagedListKind::kAnimeMode, "system6-5.lib", 18, "anime.BMP", "anime_parts.BMP",
                    "anime_thumbnail.bmp", "anime_name.bmp", 10, 0, 0, 0, kSceneType}) {}
