// The image objects of the game-main task: where they live, the interpreter's side of their host, the
// start-up tables they read, and the calls the interpreter's image-object family handler makes.
#pragma once

#include "script/CommandTable.h"

class CAnimePreloadList;
class CDirectDrawSurface;
class CEventCgList;
class CGameMain;
class CImageAliasTable;
class CImageObjects;
class CThumbnailOverlays;
struct ParsedTag;

// The tables loaded at start-up (alias table, animation pre-load list, event CG list). The application
// sets those it has loaded; any left null is loaded here when the first game starts.
struct ImageTables {
  const CImageAliasTable* aliases = nullptr;
  const CAnimePreloadList* preload = nullptr;
  CEventCgList* eventCgs = nullptr;
};
void SetImageTables(const ImageTables& tables);
// The tables in use (after the first game start every entry is set).
const ImageTables& GetImageTables();
// The event CG list and its CG-seen flags, for the option file and the extras: the application's when it
// has set one, else the list the first game start loads.
CEventCgList& GameEventCgs();

// The image objects of `game` (created on first use, bound to its animating flag and letterbox).
CImageObjects& GameImageObjects(CGameMain& game);
// "highlight.csv" as loaded when the last game started.
CThumbnailOverlays& GameThumbnailOverlays(CGameMain& game);

// The family handler: one image command; returns its stop code.
int GameImageCommand(CGameMain& game, Command command, const ParsedTag& tag);
// A game starts: 10 objects, "highlight.csv", and the draw callback that composes the objects into the
// presentation's back buffer every frame.
void GameImageStartGame(CGameMain& game);
// The game ends: every object released and the table emptied.
void GameImageEndGame(CGameMain& game);
// The overlays of "highlight.csv" for the objects shown now, over a save thumbnail.
void DrawThumbnailOverlays(CGameMain& game, CDirectDrawSurface& target);
