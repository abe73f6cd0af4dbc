// The drama mode's files and items.
#include "game/screens/extras/DramaMode.h"

#include "platform/Sjis.h"

// Only passes settings to CPlainListScreen; the nine entries start at item 4 and so take items 4
// to 12, just below the limit of 13.
CModeDrama::CModeDrama()
    : CPlainListScreen("CModeDrama", ("CModeDrama::" + sjis(u8"【ドラマモード】")).c_str(),
                       {kDefinitionFile, kItemLimit, "drama.BMP", "drama_parts.BMP", "drama_thumbnail.BMP",
                        sjis(u8"ドラマリスト.csv"), kEntries, kItemOwnTab, kItemSoundRoom, kItemClose, kFirstEntry,
                        kSceneType, false}) {}
