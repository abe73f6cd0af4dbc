// CSystemButtonManager: the clickable icons over the story (skip, auto, backlog, save, load, ...). They
// come from "system1.lib", are shown and hidden by groups, can be dragged, show the skip and auto modes,
// and a click on one runs the input action of its name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Mouse.h"
#include "core/Task.h"
#include "game/screens/sysbutton/SystemButtonTable.h"
#include "graphics/DirectDrawSurface.h"

// What the buttons ask of the game and what a click does.
class ISystemButtonHost {
 public:
  virtual ~ISystemButtonHost() = default;
  // The yes/no dialog is open: no button is hit, no click runs.
  virtual bool DialogOpen() = 0;
  // A text choice or a mask choice waits for its answer.
  virtual bool ChoiceWaiting() = 0;
  // The current text has not been read before.
  virtual bool TextUnread() = 0;
  // The player lets skip run over unread text.
  virtual bool SkipUnreadAllowed() = 0;
  virtual bool BacklogEmpty() = 0;
  virtual int SceneType() = 0;
  // Runs an input action as its key would (released).
  virtual void RunAction(int action) = 0;
};

class CSystemButtonManager : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kSystemButtons;
  static constexpr const char* kTableFile = "system1.lib";
  // Group 0 is the main icon bar (skip and auto only switch on while it shows); group 1 the icons the
  // story shows and hides (SystemIcon, WinOn, WinOff).
  static constexpr int kMainBar = 0;
  static constexpr int kStoryIcons = 1;
  // The states of a button.
  static constexpr int kIdle = 0;
  static constexpr int kHovered = 1;
  static constexpr int kPressed = 2;
  static constexpr int kUnavailable = 3;
  static constexpr int kHoverOverlay = 4;
  // The scene type of a scene replay.
  static constexpr int kSceneReplay = 2;
  // The left and right button states.
  static constexpr int kUp = 0;
  static constexpr int kHeld = 1;
  static constexpr int kReleased = 2;
  static constexpr int kJustPressed = 3;

  enum class LoadResult { kLoaded, kMissing, kDamaged };

  CSystemButtonManager();
  ~CSystemButtonManager() override;

  void SetHost(ISystemButtonHost* host) { m_host = host; }
  // Where the pointer is in logical coordinates; GetMousePosition while none is set.
  void SetPointer(std::function<MousePoint()> pointer) { m_pointer = std::move(pointer); }

  // Links the task for the whole game, drawing on `target`.
  void Start(CDirectDrawSurface* target);
  // "system1.lib" from the system archive, descrambled, parsed and its pictures loaded. A missing file
  // leaves no buttons (the caller says so); a damaged one is reported in the game error log.
  [[nodiscard]] LoadResult LoadTableFile(std::string_view name = kTableFile);
  // The same from the file's descrambled contents; false when it ends before its last line.
  [[nodiscard]] bool LoadTable(std::string_view text);

  // The visible flag of the button at that place of the group list; 0 for a group that is not there.
  int IsGroupVisible(int group) const;
  void SetGroupVisible(int group, int visible);
  // The topmost button that can be clicked at the point, or -1 (also while the dialog is open).
  int ButtonAt(MousePoint point) const;
  // Draws every shown button, then the hover overlay of the one under the pointer.
  void Draw(CDirectDrawSurface& target);
  void SetSkipIndicator(int on) { m_skipOn = on != 0; }
  void SetAutoIndicator(int on) { m_autoOn = on != 0; }

  // The input action a button's name runs; 0 for none. "バックログ" is the backlog; "メモ" runs nothing.
  static int ActionOfName(std::string_view name);

  const SystemButtonTable& Table() const { return m_table; }
  // The state a button is drawn in this frame, or -1 when it is not drawn.
  int DrawnState(int button) const;
  // Where a button is in a state (its parent's place added).
  MousePoint Position(int button, int state) const;

  // Button presses and releases (Enter acts as the left button); a press on a button stops there.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t DrawPass();
  MousePoint Pointer() const;
  // Not button 0, a parent that exists and is not button 0, and shown.
  bool Shown(int button) const;
  bool Hittable(int button, int sceneType) const;
  int StateOf(int button, int hovered) const;
  void DrawState(CDirectDrawSurface& target, int button, int state, MousePoint at);
  void LoadPictures();

  ISystemButtonHost* m_host = nullptr;
  std::function<MousePoint()> m_pointer;
  CDirectDrawSurface* m_target = nullptr;
  SystemButtonTable m_table;
  std::vector<std::unique_ptr<CDirectDrawSurface>> m_pictures;
  int m_pressedButton = -1;
  int m_left = kUp;
  int m_right = kUp;
  MousePoint m_dragOrigin;
  bool m_skipOn = false;
  bool m_autoOn = false;
};
