// The table of zoom windows: creating and resetting them, drawing them over the frame from the cached
// composition, advancing their moves and fades, and what a save keeps of them.
#pragma once

#include <cstdint>
#include <vector>

#include "script/zoom/ZoomWindow.h"

class CDirectDrawSurface;

class CZoomWindows {
 public:
  // The windows a game starts with, and the most a script may make.
  static constexpr int kInitialCount = 5;
  static constexpr int kMaxWindows = 32;
  static constexpr int kScreenWidth = 1024;
  static constexpr int kScreenHeight = 768;

  // Releases every window and makes `count` new ones (0..kMaxWindows): in use, hidden, the display block
  // cleared, destination (580, 430, 200, 150), source the whole screen.
  void Create(int count);
  void Destroy() { m_windows.clear(); }
  int Count() const { return static_cast<int>(m_windows.size()); }
  // Window n, or null outside the table.
  ZoomWindow* Window(int n);
  const ZoomWindow* Window(int n) const;
  // ZoomInit: in use; hidden; both rectangles, the display block and the record word 0.
  void Init(int n);

  // Every window in use that is shown or fading: the source rectangle of `composition` stretched into
  // its working picture at the destination size, negaposi and the colour bytes applied, and the picture
  // put on `target` at the destination (by the fade's alpha while it runs). Then every window's moves and
  // fade advance one step.
  void DrawAndAdvance(CDirectDrawSurface& target, CDirectDrawSurface& composition);

  // The table made anew from saved records (as Create does, then each record applied).
  void Restore(const std::vector<ZoomWindowRecord>& records);

 private:
  static void Draw(ZoomWindow& window, CDirectDrawSurface& target, CDirectDrawSurface& composition);
  static void Advance(ZoomWindow& window);

  std::vector<ZoomWindow> m_windows;
};
