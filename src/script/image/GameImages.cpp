// The image objects joined to CGameMain.
#include "script/image/GameImages.h"

#include <memory>

#include "core/Random.h"
#include "app/NVXApp.h"
#include "graphics/image/AnimePreloadList.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "resource/ImageAliasTable.h"
#include "script/GameMain.h"
#include "script/image/EventCgList.h"
#include "script/image/GameImageState.h"
#include "script/image/ImageCommands.h"

namespace {

// The start-up tables that no one else has loaded.
struct OwnTables {
  // The tables are held by value in a static object, so the pointers EnsureTables hands to
  // Tables() stay valid between games.
  CImageAliasTable aliases;
  CAnimePreloadList preload;
  CEventCgList eventCgs;
  // Set by the first EnsureTables, whether or not the files exist, so they are looked for only
  // once.
  bool loaded = false;
};

OwnTables& Own() {
  static OwnTables tables;
  return tables;
}

// Pointers only: each leads to a table of the application or to one in Own().
ImageTables& Tables() {
  static ImageTables tables;
  return tables;
}

// The tables are optional for a game: a missing one is simply empty, not an error.
bool Present(const std::string& name) {
  return Files().FileExists(name, kKindData) != 0;
}

// Fills only the entries the application left null. An entry gets its pointer even when the file
// is missing, so none is null afterwards.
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

}  // namespace

int32_t GameMainImageHost::IntArgument(std::string_view text) {
  return m_game.IntArgument(text);
}
void GameMainImageHost::SetTimedWait(uint32_t ms) {
  m_game.SetTimedWait(ms);
}
bool GameMainImageHost::IsSkipping() {
  return m_game.IsSkippingEffects();
}
bool GameMainImageHost::AreWindowsHidden() {
  return m_game.m_windowHidden != 0;
}
const char* GameMainImageHost::FaceFile() {
  return m_game.m_faceFile;
}
const CImageAliasTable* GameMainImageHost::AliasTable() {
  // Looked up at each call, so a table set later through SetImageTables takes effect without
  // rebuilding the host.
  return Tables().aliases;
}
const CAnimePreloadList* GameMainImageHost::PreloadList() {
  return Tables().preload;
}
CEventCgList* GameMainImageHost::EventCgs() {
  return Tables().eventCgs;
}

// The images are given a pointer to the host, so host must stay declared before images in the
// struct.
GameImageState::GameImageState(CGameMain& game) : host(game), images(&host) {
  // The objects work on the game's own fields through these pointers, so the game must outlive
  // this state.
  images.BindState(&game.m_animating, &game.m_letterbox.target, &game.m_letterbox.level);
}

GameImageState& CGameMain::ImageState() {
  if (!m_imageState) m_imageState = std::make_unique<GameImageState>(*this);
  return *m_imageState;
}

void SetImageTables(const ImageTables& tables) {
  ImageTables& t = Tables();
  // A null entry leaves the current table in place, so a table can be replaced but not removed.
  if (tables.aliases) t.aliases = tables.aliases;
  if (tables.preload) t.preload = tables.preload;
  if (tables.eventCgs) t.eventCgs = tables.eventCgs;
}

const ImageTables& GetImageTables() {
  return Tables();
}

CEventCgList& GameEventCgs() {
  // Before the first game this may be the still empty list in Own(). EnsureTables loads into that
  // same object, and loading leaves the seen flags alone, so flags restored earlier survive.
  return Tables().eventCgs ? *Tables().eventCgs : Own().eventCgs;
}

CImageObjects& GameImageObjects(CGameMain& game) {
  return game.ImageState().images;
}

CThumbnailOverlays& GameThumbnailOverlays(CGameMain& game) {
  return game.ImageState().overlays;
}

int GameImageCommand(CGameMain& game, Command command, const ParsedTag& tag) {
  return ExecuteImageCommand(game.ImageState().images, command, tag);
}

void GameImageStartGame(CGameMain& game) {
  // Comes first because the host may hand out null tables until this has run.
  EnsureTables();
  GameImageState& state = game.ImageState();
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
  // Only the objects go; the state itself stays, so references from GameImageObjects remain valid.
  game.ImageState().images.Destroy();
}

void DrawThumbnailOverlays(CGameMain& game, CDirectDrawSurface& target) {
  GameImageState& state = game.ImageState();
  state.overlays.DrawThumbnailOverlays(target, state.images);
}
