// CModeCg: the CG gallery. Five pages of ten event pictures; an unlocked picture entry opens the picture
// viewer (its pictures one after another, cross-faded, panned with the mouse when larger than the
// screen), an unlocked flag entry replays its script.
#pragma once

#include "game/screens/extras/PagedScreen.h"

class CModeCg final : public CPagedScreen {
 public:
  static constexpr int kSceneType = 1;
  static constexpr int kMaxPanSpeed = 20;
  static constexpr int kVoiceChannel = 4;
  static constexpr uint32_t kVoiceFadeMs = 500;

  CModeCg();

  // The viewer: the entry it shows, its position in the entry's names, the picture's offset.
  int ViewerPosition() const { return m_position; }
  int OffsetX() const { return m_offset[0]; }
  int OffsetY() const { return m_offset[1]; }
  const CDirectDrawSurface& ViewerPicture() const { return m_picture; }

  // The pan target of one axis: pointer x (S - V) / V, held to 0..S - V; 0 when the picture is not
  // larger than the screen.
  static int PanTarget(int pointer, int pictureSize, int screenSize);

 private:
  void ChooseEntry(int slot) override;
  void UpdateViewer() override;
  void DrawViewer(CDirectDrawSurface& target) override;
  void OnClosed() override;
  // The next picture of the entry, cross-faded in; the end of the list leaves the viewer.
  void ShowNext();
  void LeaveViewer();
  void Pan();
  void DrawPicture(CDirectDrawSurface& target);

  int m_slot = 0;
  int m_position = 0;
  int m_offset[2] = {0, 0};
  int m_speed[2] = {0, 0};
  bool m_panning = false;
  CDirectDrawSurface m_picture;
};
