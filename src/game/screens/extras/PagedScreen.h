// What the paged extras screens share (the CG gallery, the scene replay and the animation mode): a page
// picture with the page's entries copied in (a thumbnail when unlocked, the locked picture otherwise),
// tabs to the sibling screens, a close item, page tabs, the hovered entry's lit thumbnail, the name
// plates of the unlocked entries, and the replay of an entry as a story of the screen's scene type.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/screens/ShellScreen.h"
#include "game/screens/extras/PagedList.h"

class CEventCgList;
class VariableStore;

// The paged screens, numbered as their tabs (items 1 to 3 of every paged screen).
enum class ExtrasScreen : int { kCgGallery = 1, kSceneReplay = 2, kAnimeMode = 3 };

// One screen's files and items.
struct PagedScreenSetup {
  const char* name;
  std::string description;
  ExtrasScreen screen;
  PagedListKind list;
  const char* definitionFile;
  int itemLimit;  // the first item number not accepted
  const char* pagePicture;
  const char* partsSheet;
  const char* thumbnailSheet;
  const char* nameSheet;
  int firstEntryItem;
  int firstPageTab;      // 0: none
  int nextPageItem;      // 0: none
  int previousPageItem;  // 0: none
  int sceneType;         // of a replay started here
};

class CPagedScreen : public CShellScreen {
 public:
  static constexpr int kItemCgTab = 1;
  static constexpr int kItemSceneTab = 2;
  static constexpr int kItemAnimeTab = 3;
  static constexpr int kItemClose = 4;
  static constexpr int kMusicChannel = 1;
  static constexpr const char* kMusicFile = "title.ogg";
  static constexpr uint32_t kChannelFadeMs = 1000;
  // The locked picture on the parts sheet; the name plates on the name sheet and over an entry.
  static constexpr int kLockedX = 0, kLockedY = 120;
  static constexpr int kNameWidth = 160, kNameHeight = 24, kNameDx = 16, kNameDy = 148;
  // The list group of every screen.
  static constexpr int kListGroup = 1;

  enum State : int { kOpening = 0, kOpen = 1, kViewer = 2, kClosing = 3 };

  // A tab's sibling opened with the caller of this screen, on its first page; false when it could not
  // open.
  using SiblingOpener = std::function<bool(ExtrasScreen, CTask& caller)>;
  void SetSiblingOpener(SiblingOpener opener) { m_openSibling = std::move(opener); }
  // Where the unlock rules look: the story's variables and the CG-seen flags.
  void SetUnlockSources(const VariableStore* variables, const CEventCgList* eventCgs) {
    m_variables = variables;
    m_eventCgs = eventCgs;
  }

  // Opens the screen (refused while it runs): on page 0 when fresh, otherwise on the page shown last.
  [[nodiscard]] bool Open(CTask& caller, std::function<void()> onEnd, bool fresh);
  // Ends the screen at once and frees its pictures (the return to the title).
  void Close();

  int CurrentState() const { return m_state; }
  int Page() const { return m_page; }
  int Hovered() const { return m_hovered; }
  // The entry (0-based slot of the page) chosen last.
  int ChosenEntry() const { return m_chosen; }
  const CPagedList& List() const { return m_list; }
  bool EntryUnlocked(int slot) const;

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 protected:
  explicit CPagedScreen(PagedScreenSetup setup);

  // An unlocked entry was clicked.
  virtual void ChooseEntry(int slot);
  // The viewer's frame (the CG gallery); state 2 of the others never happens.
  virtual void UpdateViewer() {}
  virtual void DrawViewer(CDirectDrawSurface& /*target*/) {}
  // A right click: closes the screen (the CG gallery leaves its viewer first).
  virtual void RightClick() { BeginClose(); }
  // The end of the screen (after its pictures were freed), before the title opens.
  virtual void OnClosed() {}

  // LaunchStory with the entry's target, then the scene type; the screen ends. False when the script
  // could not be loaded (the screen stays).
  bool Replay(int slot);
  void BeginClose();
  // Back to state 0: the page read again and cross-faded in.
  void Restart() { m_state = kOpening; }
  int EntryItem(int slot) const { return m_setup.firstEntryItem + slot; }
  int EntryCount() const { return m_list.Layout().entriesPerPage; }
  const PagedEntry& EntryOf(int slot) const { return m_list.Entry(m_page, slot); }
  CDirectDrawSurface* Target() { return m_host ? m_host->BackBuffer() : nullptr; }
  ISystemSound* Sound();
  const CEventCgList* EventCgs() const { return m_eventCgs; }

  PagedScreenSetup m_setup;
  int m_state = kOpening;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_rightClicked = false;
  bool m_mouseMoved = false;
  CDirectDrawSurface m_frame;

 private:
  uint32_t Update();
  uint32_t DrawPass();
  void Opening();
  void HandleInput();
  void ChooseItem(int item);
  void SwitchTo(ExtrasScreen sibling);
  void ShowPage(int page);
  // The page picture read again with the entries copied in, and the list read again.
  void RenderPage();
  void ComposeFrame(CDirectDrawSurface& target, bool interactive);
  void DrawTab(CDirectDrawSurface& target, int item, int state);
  void ReleasePictures();
  int PageCount() const { return m_list.Layout().pages; }
  int LastHoverItem() const { return m_setup.itemLimit - 1; }
  // The row n of a sheet of rows of height h: false when n is not a row of it.
  static bool RowFits(const CDirectDrawSurface& sheet, int n, int x, int width, int height);

  SiblingOpener m_openSibling;
  const VariableStore* m_variables = nullptr;
  const CEventCgList* m_eventCgs = nullptr;
  CTask* m_caller = nullptr;
  std::vector<ItemRecord> m_items;
  CPagedList m_list;
  int m_page = 0;
  int m_hovered = 0;
  int m_chosen = 0;
  bool m_listReported = false;
  CDirectDrawSurface m_backdrop;
  CDirectDrawSurface m_pagePicture;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_thumbnails;
  CDirectDrawSurface m_names;
};
