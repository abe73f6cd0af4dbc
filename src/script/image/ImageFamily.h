// The image-object family: ImageCreate … ImageScroll on the game's image objects, the start-up tables they
// read, their composition into the presentation's back buffer in the draw pass, and the thumbnail overlays.
#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/image/AnimePreloadList.h"
#include "resource/ImageAliasTable.h"
#include "script/CommandFamily.h"
#include "script/image/EventCgList.h"
#include "script/image/ImageHost.h"
#include "script/image/ImageObjects.h"
#include "script/image/ThumbnailOverlays.h"

class CDirectDrawSurface;

// The tables loaded at start-up (alias table, animation pre-load list, event CG list).
struct ImageTables {
  const CImageAliasTable* aliases = nullptr;
  const CAnimePreloadList* preload = nullptr;
  CEventCgList* eventCgs = nullptr;
};

struct LetterboxState {
  int32_t target = 0;  // 1 on, 0 off
  int32_t level = 0;   // 0..255
};

// What the family keeps beside the objects; the objects go into a save as ImageObjectRecords.
struct ImageFamilyState {
  int32_t animating = 0;  // something moves: the frame is composed anew instead of copied from the cache
  LetterboxState letterbox;
};

template <class Stream, StateOf<ImageFamilyState> State>
void Fields(Stream& s, State& state) {
  s.Field(state.animating);
  s.Field(state.letterbox.target);
  s.Field(state.letterbox.level);
}

class CImageFamily final : public ICommandFamily, private ImageHost {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kImage;

  explicit CImageFamily(CGameMain& game);

  // The tables the application has loaded; any left null is loaded from the data archive (when there)
  // as the first game starts.
  void SetTables(const ImageTables& tables);
  // The tables in use (after the first game start every entry is set).
  const ImageTables& Tables() const { return m_tables; }
  // The event CG list and its CG-seen flags: the application's when it has set one, else the family's own.
  CEventCgList& EventCgList() { return m_tables.eventCgs ? *m_tables.eventCgs : m_own.eventCgs; }
  // Where the draw pass composes the objects (the presentation's back buffer); null draws nothing.
  void SetBackBuffer(CDirectDrawSurface* frame) { m_backBuffer = frame; }

  int Execute(Command command, const ParsedTag& tag) override;
  // 10 objects, "highlight.csv", and the draw callback that composes the objects every frame.
  void StartGame() override;
  // Every object released and the table emptied.
  void EndGame() override { m_objects.Destroy(); }
  void SaveState(StateWriter& out) const override;
  [[nodiscard]] bool RestoreState(StateReader& in) override;

  const ImageFamilyState& State() const { return m_state; }
  CImageObjects& Objects() { return m_objects; }
  // "highlight.csv" as loaded when the last game started.
  CThumbnailOverlays& Overlays() { return m_overlays; }
  // The overlays of "highlight.csv" for the objects shown now, over a save thumbnail.
  void DrawThumbnailOverlays(CDirectDrawSurface& target) { m_overlays.DrawThumbnailOverlays(target, m_objects); }

 private:
  // The start-up tables that no one else has loaded.
  struct OwnTables {
    CImageAliasTable aliases;
    CAnimePreloadList preload;
    CEventCgList eventCgs;
    bool loaded = false;
  };
  void EnsureTables();

  // ImageHost: the interpreter's side of the objects.
  int32_t IntArgument(std::string_view text) override;
  void SetTimedWait(uint32_t ms) override;
  bool IsSkipping() override;
  // The script's movie lies under the objects (the movie family's).
  bool IsMoviePlaying() override;
  void DrawMovieFrame(CDirectDrawSurface& frame) override;
  const CImageAliasTable* AliasTable() override { return m_tables.aliases; }
  const CAnimePreloadList* PreloadList() override { return m_tables.preload; }
  CEventCgList* EventCgs() override { return m_tables.eventCgs; }
  void PictureProblem(PictureLoad problem, std::string_view fileName) override;
  void DrawMaskChoiceHover(CDirectDrawSurface& frame) override;

  CGameMain& m_game;
  ImageFamilyState m_state;
  ImageTables m_tables;
  OwnTables m_own;
  CDirectDrawSurface* m_backBuffer = nullptr;
  CImageObjects m_objects;
  CThumbnailOverlays m_overlays;
};
