// The image objects joined to CGameMain.
#include "script/image/GameImages.h"

#include <map>
#include <memory>

#include "app/Random.h"
#include "app/frame/NVXApp.h"
#include "graphics/image/AnimePreloadList.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "script/GameMain.h"
#include "script/image/EventCgList.h"
#include "script/image/ImageCommands.h"
#include "script/image/ImageObjects.h"
#include "script/image/ThumbnailOverlays.h"

namespace {

// The start-up tables that no one else has loaded.
struct OwnTables {
  CImageAliasTable aliases;
  CAnimePreloadList preload;
  CEventCgList eventCgs;
  bool loaded = false;
};

OwnTables& Own() {
  static OwnTables tables;
  return tables;
}

ImageTables& Tables() {
  static ImageTables tables;
  return tables;
}

// The tables are optional for a game: a missing one is simply empty, not an error.
bool Present(const std::string& name) {
  return Files().FileExists(name, kKindData) != 0;
}

void EnsureTables() {
  ImageTables& t = Tables();
  OwnTables& own = Own();
  if (own.loaded) return;
  own.loaded = true;
  if (!t.aliases) {
    if (Present(CImageAliasTable::DefaultFileName())) own.aliases.Load(CImageAliasTable::DefaultFileName());
    t.aliases = &own.aliases;
  }
  if (!t.preload) {
    std::string name = sjis(u8"先読みアニメリスト.csv");
    if (Present(name)) own.preload.Load(name.c_str());
    t.preload = &own.preload;
  }
  if (!t.eventCgs) {
    if (Present(CEventCgList::DefaultFileName())) own.eventCgs.Load(CEventCgList::DefaultFileName());
    t.eventCgs = &own.eventCgs;
  }
}

class GameMainImageHost : public ImageHost {
 public:
  explicit GameMainImageHost(CGameMain& game) : m_game(game) {}

  int32_t IntArgument(std::string_view text) override { return m_game.IntArgument(text); }
  void SetTimedWait(uint32_t ms) override { m_game.SetTimedWait(ms); }
  bool IsSkipping() override { return m_game.IsSkippingEffects(); }
  // The movie player draws its frame under the objects once it exists; until then a movie never counts.
  bool IsMoviePlaying() override { return false; }
  bool AreWindowsHidden() override { return m_game.m_windowHidden != 0; }
  const char* FaceFile() override { return m_game.m_faceFile; }
  const CImageAliasTable* AliasTable() override { return Tables().aliases; }
  const CAnimePreloadList* PreloadList() override { return Tables().preload; }
  CEventCgList* EventCgs() override { return Tables().eventCgs; }

 private:
  CGameMain& m_game;
};

struct GameImageState {
  explicit GameImageState(CGameMain& game) : host(game), images(&host) {
    images.BindState(&game.m_animating, &game.m_letterbox.target, &game.m_letterbox.level);
  }
  GameMainImageHost host;
  CImageObjects images;
  CThumbnailOverlays overlays;
};

GameImageState& StateOf(CGameMain& game) {
  static std::map<const CGameMain*, std::unique_ptr<GameImageState>> states;
  auto& state = states[&game];
  if (!state) state = std::make_unique<GameImageState>(game);
  return *state;
}

}  // namespace

void SetImageTables(const ImageTables& tables) {
  ImageTables& t = Tables();
  if (tables.aliases) t.aliases = tables.aliases;
  if (tables.preload) t.preload = tables.preload;
  if (tables.eventCgs) t.eventCgs = tables.eventCgs;
}

const ImageTables& GetImageTables() {
  return Tables();
}

CEventCgList& GameEventCgs() {
  return Tables().eventCgs ? *Tables().eventCgs : Own().eventCgs;
}

CImageObjects& GameImageObjects(CGameMain& game) {
  return StateOf(game).images;
}

CThumbnailOverlays& GameThumbnailOverlays(CGameMain& game) {
  return StateOf(game).overlays;
}

int GameImageCommand(CGameMain& game, Command command, const ParsedTag& tag) {
  return ExecuteImageCommand(StateOf(game).images, command, tag);
}

void GameImageStartGame(CGameMain& game) {
  EnsureTables();
  GameImageState& state = StateOf(game);
  if (Present(CThumbnailOverlays::kFileName))
    state.overlays.Load();
  else
    state.overlays.Clear();
  state.images.Create(CImageObjects::kInitialCount);
  // The objects are composed in the draw pass, before the message layer draws over them.
  game.SetCallback(1, [&game] {
    if (CNVXApp* app = App()) {
      CDirectDrawSurface& frame = app->Draw().BackBuffer();
      if (frame.HasPixelMemory()) GameImageObjects(game).UpdateFrame(frame);
    }
    return 0u;
  });
}

void GameImageEndGame(CGameMain& game) {
  StateOf(game).images.Destroy();
}

void DrawThumbnailOverlays(CGameMain& game, CDirectDrawSurface& target) {
  GameImageState& state = StateOf(game);
  state.overlays.DrawThumbnailOverlays(target, state.images);
}
