// CSaveLoad: the save and load screen. A hundred slots on ten pages of ten, each slot with the save's
// thumbnail, date and scene title; saving, loading and deleting with the yes/no dialog's confirmations;
// the save and load faces switched on a screen opened from the story, the load face alone from the title.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/screens/ShellScreen.h"

class CSaveFiles;
struct SaveHeader;

class CSaveLoad : public CShellScreen {
 public:
  static constexpr const char* kDefinitionFile = "system5-1.lib";
  static constexpr int kItemLimit = 37;  // items 1 to 36
  static constexpr int kPages = 10;
  static constexpr int kSlots = 10;
  static constexpr int kSlotWidth = 528;
  static constexpr int kSlotHeight = 96;
  // A second click on the chosen slot within this many frames activates it; the counter stops at 30.
  static constexpr int kDoubleClickFrames = 20;
  static constexpr int kCounterMax = 30;

  enum Face { kSave = 0, kLoad = 1 };
  // What the open dialog's "yes" does.
  enum Pending { kNone = 0, kLoadSlot = 1, kSaveSlot = 2, kDeleteSlot = 3 };
  // The states: the first frame, running, closing, and the two ends (4 reopens the title's menu).
  static constexpr int kFirstFrame = 0;
  static constexpr int kRunning = 1;
  static constexpr int kClosing = 2;
  static constexpr int kEnd = 3;
  static constexpr int kEndToTitle = 4;

  // The items of system5-1.lib.
  static constexpr int kItemQuit = 1;
  static constexpr int kItemClose = 2;
  static constexpr int kItemSaveFace = 3;
  static constexpr int kItemLoadFace = 4;
  static constexpr int kItemPrevious = 5;
  static constexpr int kItemNext = 6;
  static constexpr int kItemFirstSlot = 7;
  static constexpr int kItemFirstDelete = 17;
  static constexpr int kItemFirstTab = 27;

  // Where the characters that are not items lie on the parts sheet.
  static constexpr int kFrameWidth = 456, kFrameHeight = 104;
  static constexpr int kEmptyX = 240, kEmptyY = 432;
  static constexpr int kLabelX = 168, kLabelY = 744, kLabelWidth = 50, kLabelHeight = 24;
  static constexpr int kCharX = 168, kDigitY = 432, kSlashY = 672, kColonY = 696, kCharSize = 24;
  // The slot picture lies at (8, 4) in its frame, whose rim is 3 wide; the scene title starts at x = 138
  // of the picture in 24-pixel characters and ends a few pixels inside the rim.
  static constexpr int kPictureX = 8, kPictureY = 4, kFrameRim = 3;
  static constexpr int kTitleX = 128, kTitleY = 32, kTitleLeft = kTitleX + 10, kTitleSize = 24;
  static constexpr int kTitleRight = kFrameWidth - kPictureX - kFrameRim - 5;

  CSaveLoad();
  ~CSaveLoad() override;

  // The save-file operations the screen calls.
  void SetSaveFiles(CSaveFiles* files) { m_files = files; }

  // Opens the screen in a face with its caller (the story's game-main task, or the title) and the
  // callback that runs on the caller when it ends; false while it runs already.
  bool Open(Face face, CTask& caller, std::function<void()> onEnd = {});
  // For the title: the save a confirmed load chose, into `buffer` (cleared first, cut to length - 1);
  // 1 then, 0 when no load was confirmed.
  int GetLoadRequest(char* buffer, size_t length) const;
  // The same as a string, and the request taken (empty: none).
  std::string TakeLoadRequest();
  // The ten slot pictures of a page, from the headers of its files.
  void RenderPage(int page);

  // The game screen as it was when the screen opened from the story (the thumbnail of a save), or null.
  const CDirectDrawSurface* KeptGameScreen() const;

  int CurrentFace() const { return m_face; }
  int Page() const { return m_page; }
  int SelectedSlot() const { return m_selected; }
  int Hovered() const { return m_hovered; }
  int State() const { return m_state; }
  int PendingAction() const { return m_pending; }
  const ItemRecord& Item(int n) const { return m_items[n]; }
  CDirectDrawSurface& SlotPicture(int k) { return m_slotPictures[k]; }
  // "save%d.sav" of page p, slot k (slot -1: the quick save).
  static std::string SlotFileName(int page, int slot);
  // A Shift_JIS scene title as it fits between kTitleLeft and kTitleRight: whole characters, ended with
  // "…" where it was cut.
  static std::string FitSceneTitle(std::string_view title);

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t Draw();
  void LoadFacePictures();
  void SetPage(int page);
  void SetFace(Face face);
  void DrawFrame(CDirectDrawSurface& target, bool interactive);
  void DrawDate(CDirectDrawSurface& slot, const SaveHeader& header);
  void CopyChar(CDirectDrawSurface& slot, int x, int y, int sourceY);
  void HandleClick();
  void ActOnDialog();
  void Ask(int type, Pending pending);
  void Activate(int slot);
  void Finish(int state);
  void ReleaseScreen() override;
  bool ItemShown(int n) const;

  CSaveFiles* m_files = nullptr;
  Face m_face = kSave;
  int m_page = 0;
  int m_selected = -1;
  int m_hovered = 0;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_closeRequest = false;
  Pending m_pending = kNone;
  uint32_t m_question = 0;
  bool m_loadRequested = false;
  std::string m_loadName;
  int m_counter = kCounterMax;
  int m_state = kFirstFrame;
  ItemRecord m_items[kItemLimit] = {};
  CDirectDrawSurface m_backdrop;
  CDirectDrawSurface m_background;
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_frame;
  CDirectDrawSurface m_slotPictures[kSlots];
  // The slot's header could be read (a save to show and to load).
  bool m_slotShown[kSlots] = {};
  // A load from the story has replaced the game: there is no old screen to fade back to.
  bool m_loadedInStory = false;
};
