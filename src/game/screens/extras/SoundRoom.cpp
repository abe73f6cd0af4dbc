// The sound room's files and items.
#include "game/screens/extras/SoundRoom.h"

#include "platform/Sjis.h"

// Only supplies the configuration: entries 0 to 26 fall on items 4 to 30, just below the limit of
// 31.
CModeSound::CModeSound()
    : CPlainListScreen("CModeSound", ("CModeSound::" + sjis(u8"【サウンドモード】")).c_str(),
                       {kDefinitionFile, kItemLimit, "sound.BMP", "sound_parts.BMP", "sound_thumbnail.BMP",
                        sjis(u8"サウンドリスト.csv"), kEntries, kItemOwnTab, kItemDrama, kItemClose, kFirstEntry,
                        kSceneType, true}) {}
