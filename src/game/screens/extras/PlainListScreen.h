// What the drama mode and the sound room share: a page picture with tabs, a close item and a list of
// entries from a plain list file, each a file that plays as music on system channel 1, as a full-screen
// movie, or as a script replayed as a story; the hovered or chosen entry's picture beside the list.
#pragma once

#include <cstdint>
#include <string>

#include "game/screens/ShellScreen.h"
#include "game/screens/extras/PlainList.h"

// The files and items of one screen.
struct PlainListScreenConfig {
  const char* definitionFile;
  int itemLimit;  // the first item number not read
  const char* pagePicture;
  const char* partsSheet;
  const char* thumbnailSheet;
  std::string listFile;  // Shift_JIS
  int maxEntries;
  int ownTab, siblingTab, closeItem;
  int firstEntry;  // entry e is item firstEntry + e
  int sceneType;   // of a replayed script
  bool loopMusic;
};

class CPlainListScreen : public CShellScreen {
 public:
  static constexpr int kMaxItems = 31;
  static constexpr int kMusicChannel = 1;
  static constexpr uint32_t kChannelFadeMs = 1000;
  // The piece of the thumbnail sheet for each entry, and where it is drawn.
  static constexpr int kThumbnailWidth = 408;
  static constexpr int kThumbnailHeight = 552;
  static constexpr int kThumbnailX = 40;
  static constexpr int kThumbnailY = 128;

  // The states.
  static constexpr int kClosed = -1;
  static constexpr int kOpening = 0;
  static constexpr int kRunning = 1;

  // The tab to the other screen closes this one and opens that one.
  void SetSibling(CPlainListScreen* sibling) { m_sibling = sibling; }

  // Refused (false) while the screen runs or without a host. Opens with no entry chosen and fades system
  // channel 0 out; the caller (the title) is where the screen goes back to.
  [[nodiscard]] bool Open(CTask& caller);
  // Ends the screen and frees its pictures (the story's return to the title).
  void Close();

  int State() const { return m_state; }
  int Hovered() const { return m_hovered; }
  // The chosen entry, -1 none.
  int Selected() const { return m_selected; }
  const CPlainList& List() const { return m_list; }
  const ItemRecord& Item(int n) const { return m_items[n]; }
  // The item's state as drawn this frame (0 idle, 1 lit, 2 pressed or playing); -1 when not drawn.
  int DrawnState(int item);

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 protected:
  CPlainListScreen(const char* name, const char* description, PlainListScreenConfig config);

 private:
  uint32_t Update();
  uint32_t Draw();
  void Compose(CDirectDrawSurface& target);
  bool IsEntry(int item) const { return item >= m_config.firstEntry && item < m_config.itemLimit; }
  bool MoviePlaying();
  void Act(int item);
  void Choose(int entry);
  // Stops the screen's channels and frees its pictures; then the title again, the sibling, or nothing.
  enum class After { kTitle, kSibling, kNothing };
  void Leave(After after);
  void FreePictures();

  PlainListScreenConfig m_config;
  CPlainListScreen* m_sibling = nullptr;
  CTask* m_caller = nullptr;
  int m_state = kClosed;
  int m_hovered = 0;
  int m_selected = -1;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_rightClicked = false;
  ItemRecord m_items[kMaxItems] = {};
  CPlainList m_list;
  CDirectDrawSurface m_backdrop;
  CDirectDrawSurface m_page;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_thumbnails;
  CDirectDrawSurface m_frame;
};
