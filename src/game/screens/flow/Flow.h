// CFlow: the flow chart over the story, five pages of route nodes shown by the story's flags, the node
// where the story stands highlighted, page tabs and a close button.
#pragma once

#include <cstdint>
#include <functional>

#include "game/DefinitionFile.h"
#include "game/screens/ShellScreen.h"
#include "game/screens/flow/FlowRules.h"
#include "graphics/DirectDrawSurface.h"

class CFlow final : public CShellScreen {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kOverlay;  // 0x90000000
  static constexpr const char* kDefinitionFile = "system7-1.lib";
  static constexpr const char* kIconSheet = "Flow_icon.bmp";
  static constexpr const char* kButtonSheet = "Flow_button.bmp";
  static constexpr const char* kBackgrounds[flow::kPages] = {"Flow_BGa.bmp", "Flow_BGb.bmp", "Flow_BGc.bmp",
                                                             "Flow_BGd.bmp", "Flow_BGe.bmp"};
  static constexpr const char* kLineSheets[flow::kPages] = {"Flow_prologue_line.bmp", "Flow_camp_line.bmp",
                                                            "Flow_Escape_line.bmp", "Flow_Survival01_line.bmp",
                                                            "Flow_Survival02_line.bmp"};
  // An item's value picks its sheet: the page's line sheet, the button sheet, otherwise the icon sheet.
  static constexpr int32_t kValueLineSheet = 2;
  static constexpr int32_t kValueButtonSheet = 3;

  enum State : int32_t { kFirstFrame = 0, kRunning = 1, kClosing = 3, kEnding = 4 };

  CFlow();
  ~CFlow() override;

  // Opens over the caller: on page 0 when `fresh`, otherwise on the page "flow_page" names (page 0 when
  // that is out of range). False while the screen runs or without a host.
  [[nodiscard]] bool Open(CTask& caller, std::function<void()> onEnd, bool fresh);
  // The story's entry (the input action): refused while a timed choice counts down, a movie holds the
  // scene or the game-main task is not running.
  [[nodiscard]] bool OpenFromStory();
  // Stops the screen at once (the story is left): no fade, no option file.
  void Stop();

  int Page() const { return m_page; }
  int Hovered() const { return m_hovered; }
  State CurrentState() const { return m_state; }
  const ItemRecord& Item(int n) const { return m_items[n < 0 || n >= flow::kItemLimit ? 0 : n]; }
  bool Shown(int item) const;
  // The item the story marks as current, 0 when none (or the screen was not opened by the story).
  int CurrentItem() const;
  // The state item `item` is drawn in this frame, -1 when it is not drawn.
  int DrawnState(int item) const;
  // Switches to page 0..4 with a cross-fade (a tab's click).
  void ShowPage(int page);
  // The page as drawn (background, tabs, close item, nodes) onto `target`.
  void Compose(CDirectDrawSurface& target);

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t DrawPass();
  void LoadPage();
  CDirectDrawSurface* SheetOf(int item);
  void Finish();
  void Release();
  int32_t Variable(std::string_view name) const;

  State m_state = kEnding;
  int m_page = 0;
  int m_hovered = 0;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_closeRequested = false;
  ItemRecord m_items[flow::kItemLimit] = {};
  CDirectDrawSurface m_background;
  CDirectDrawSurface m_lines;
  CDirectDrawSurface m_icons;
  CDirectDrawSurface m_buttons;
  CDirectDrawSurface m_frame;
};
