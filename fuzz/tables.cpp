// The small table readers of game data: key table, screen definitions, event CG list, animation tables,
// thumbnail overlays, eye-animation files, the system-button table, the title's items, the paged extras
// lists (CG gallery, scene replay, animation mode) and the plain list files of the drama mode and the
// sound room. The first byte picks the reader; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/InputActionTable.h"
#include "core/Random.h"
#include "game/DefinitionFile.h"
#include "game/screens/extras/PagedList.h"
#include "game/screens/extras/PlainList.h"
#include "game/screens/sysbutton/SystemButtonManager.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "script/VariableStore.h"
#include "script/image/AnimationTable.h"
#include "script/image/EventCgList.h"
#include "script/image/EyeAnimation.h"
#include "script/image/ThumbnailOverlays.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Pictures named by a table are looked up in a data folder that does not exist.
  static const bool kReady = [] {
    Files().SetBaseDirectory("/nonexistent/nvx-fuzz");
    return true;
  }();
  (void)kReady;
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 11;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (kind) {
    case 0: {
      CInputActionTable table;
      table.LoadKeyTable(data + 1, size - 1);
      for (int slot = -1; slot <= CInputActionTable::kSlotCount; ++slot) (void)table.GetAction(slot);
      break;
    }
    case 1: {
      std::vector<ItemRecord> items(64);
      ParseDefinitionText(text, items, static_cast<int>(items.size()), (size & 1) != 0);
      break;
    }
    case 2: {
      CEventCgList list;
      list.LoadFromText(text);
      for (int i = -1; i <= list.Count(); ++i) (void)list.IsSeen(i);
      break;
    }
    case 3: {
      CAnimationTable table;
      table.LoadFromText("fuzz.csv", text, 1, nullptr);
      for (int i = -1; i <= table.FrameCount(); ++i) (void)table.FrameDuration(i);
      break;
    }
    case 4: {
      CThumbnailOverlays overlays;
      overlays.LoadFromText(text);
      (void)overlays.OverlayFor("a.png");
      break;
    }
    case 5: {
      CEyeAnimation eye;
      eye.StartFromBytes("eye.dat", data + 1, size - 1, 0, 0);
      for (int i = -1; i <= CEyeAnimation::kFrames; ++i) (void)eye.FrameAt(i);
      break;
    }
    case 6: {
      // A scrambled definition file, as read from the system archive.
      std::vector<uint8_t> bytes(data + 1, data + size);
      DescrambleBuffer(bytes.data(), bytes.size(), DefaultLibKey());
      std::vector<ItemRecord> items(16);
      ParseDefinitionText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), items, 16);
      break;
    }
    case 7: {
      // "system1.lib", descrambled: every button hit-tested, drawn, grouped and clicked.
      static CDirectDrawSurface target;
      if (!target.HasPixelMemory()) (void)target.Create(64, 48, DDSCAPS_SYSTEMMEMORY, 8888);
      CSystemButtonManager buttons;
      buttons.SetPointer([] { return MousePoint{10, 10}; });
      (void)buttons.LoadTable(text);
      for (int group = -1; group <= 11; ++group) buttons.SetGroupVisible(group, group & 1);
      for (int b = -1; b <= static_cast<int>(buttons.Table().buttons.size()); ++b) {
        (void)buttons.DrawnState(b);
        (void)buttons.Position(b, b & 7);
      }
      (void)buttons.ButtonAt({10, 10});
      buttons.Draw(target);
      break;
    }
    case 8: {
      // "system4.lib" as the title reads it: items 1 to 12, scrambled.
      std::vector<uint8_t> bytes(data + 1, data + size);
      DescrambleBuffer(bytes.data(), bytes.size(), DefaultLibKey());
      ItemRecord items[13];
      ParseDefinitionText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), items, 13);
      for (const ItemRecord& item : items) (void)HitTest({10, 10}, item);
      break;
    }
    case 9: {
      // A paged extras list as each of the three screens reads it, every entry's unlock rule tested
      // against an empty variable table and an event CG list taken from the same text.
      static const VariableStore kVariables;
      CEventCgList pictures;
      pictures.LoadFromText(text);
      for (int i = 0; i < pictures.Count(); i += 7) pictures.SetSeen(i);
      for (PagedListKind kind : {PagedListKind::kCgGallery, PagedListKind::kSceneReplay, PagedListKind::kAnimeMode}) {
        CPagedList list(kind);
        list.LoadFromText(text);
        for (int page = -1; page <= list.Layout().pages; ++page)
          for (int slot = -1; slot <= list.Layout().entriesPerPage; ++slot)
            (void)IsUnlocked(list.Entry(page, slot), kVariables, pictures);
      }
      break;
    }
    case 10: {
      // "ドラマリスト.csv" or "サウンドリスト.csv": nine or 27 entries.
      CPlainList list;
      list.LoadFromText(text, (size & 1) ? 9 : 27);
      for (int i = -1; i <= list.Count(); ++i) (void)list.Name(i).size();
      break;
    }
  }
  return 0;
}
