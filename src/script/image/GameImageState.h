// What the game-main task keeps for its image objects: the objects, their host, and the thumbnail
// overlays of the game in progress.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/image/ImageHost.h"
#include "script/image/ImageObjects.h"
#include "script/image/ThumbnailOverlays.h"

class CGameMain;

// The interpreter's side of the image objects' host.
class GameMainImageHost : public ImageHost {
 public:
  explicit GameMainImageHost(CGameMain& game) : m_game(game) {}

  int32_t IntArgument(std::string_view text) override;
  void SetTimedWait(uint32_t ms) override;
  bool IsSkipping() override;
  // The movie player draws its frame under the objects once it exists; until then a movie never counts.
  bool IsMoviePlaying() override { return false; }
  bool AreWindowsHidden() override;
  const char* FaceFile() override;
  const CImageAliasTable* AliasTable() override;
  const CAnimePreloadList* PreloadList() override;
  CEventCgList* EventCgs() override;

 private:
  CGameMain& m_game;
};

struct GameImageState {
  explicit GameImageState(CGameMain& game);
  GameMainImageHost host;
  CImageObjects images;
  CThumbnailOverlays overlays;
};
