// CConfig: the configuration screen. Two pages of option buttons and sliders (system3-1.lib) over the
// dimmed game screen or the title backdrop, working on a copy of the player's settings record that
// reaches the game after every click; the option file is written when the screen closes.
#pragma once

#include <cstdint>
#include <functional>

#include "game/save/SettingsRecord.h"
#include "game/screens/ShellScreen.h"

class CConfig final : public CShellScreen {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kOverlay;
  static constexpr const char* kDefinitionFile = "system3-1.lib";
  static constexpr const char* kFirstPagePicture = "config_a.BMP";
  static constexpr const char* kSecondPagePicture = "config_b.BMP";
  static constexpr const char* kPartsFile = "config_parts.BMP";
  static constexpr int kItemLimit = 41;  // items 1 to 40
  static constexpr int kSystemChannel = 0;

  // The items.
  static constexpr int kItemFirstPage = 1;
  static constexpr int kItemSecondPage = 2;
  static constexpr int kItemReset = 3;
  static constexpr int kItemQuit = 4;
  static constexpr int kItemTitle = 5;
  static constexpr int kItemClose = 6;
  static constexpr int kFirstOption = 7;
  static constexpr int kLastOption = 27;
  static constexpr int kTextSpeedSlider = 28;
  static constexpr int kAutoSlider = 29;
  static constexpr int kOpacitySlider = 30;
  static constexpr int kMusicSlider = 31;
  static constexpr int kEffectSlider = 32;
  static constexpr int kFirstVoiceSlider = 33;
  static constexpr int kLastItem = 40;

  // Slider cells and the previews on the parts sheet.
  static constexpr int kCellWidth = 24;
  static constexpr int kCellHeight = 32;
  static constexpr int kPreviewX = 329, kPreviewY = 414, kPreviewWidth = 400, kPreviewHeight = 88;
  static constexpr int kPreviewSourceX = 0, kPreviewSourceY = 464;
  // The text of the text-speed preview, revealed over the opacity preview at the text speed.
  static constexpr int kPreviewTextSourceX = 400, kPreviewTextSourceY = 464;
  static constexpr int kPreviewColumns = 16;
  static constexpr int kPreviewPauseFrames = 30;

  enum State : int32_t { kFirstFrame = 0, kRunning = 1, kClosing = 3, kEndingStory = 4, kEndingTitle = 5 };

  CConfig();

  // Opens over the story (caller: the game-main task, which hands the screen over) or the title (its end
  // runs `onEnd` and reopens the title menu). Refused (false) while the screen runs.
  [[nodiscard]] bool Open(CTask& caller, std::function<void()> onEnd = {});

  // Ends the screen at once without starting the story again (the story is leaving, or the program).
  void Stop();

  int Page() const { return m_page; }
  int Hovered() const { return m_hovered; }
  int32_t GetState() const { return m_state; }
  int DraggedSlider() const { return m_dragging; }
  const SettingsRecord& Copy() const { return m_copy; }
  const ItemRecord& Item(int n) const { return m_items[n]; }
  // The option button's condition for being drawn as chosen.
  bool Selected(int item);
  // Item 5 goes back to the title: only over the story.
  bool Shown(int item) const { return item != kItemTitle || FromStory(); }

  // A slider's value for a drag of d pixels (held to 0..width) and its fill width from its value.
  static int SliderStep(int item) { return item <= kAutoSlider ? 24 : 22; }
  static int SliderMaximum(int item);
  static int SliderWidth(const ItemRecord& item);

  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Update();
  uint32_t Draw();
  void Compose(CDirectDrawSurface& target);
  void DrawSliders(CDirectDrawSurface& target);
  void DrawPreview(CDirectDrawSurface& target);
  int FirstSlider() const { return m_page == 0 ? kTextSpeedSlider : kMusicSlider; }
  int LastSlider() const { return m_page == 0 ? kOpacitySlider : kLastItem; }
  int SliderAt(MousePoint point) const;
  int32_t& SliderField(int item);
  int SliderValue(int item);
  void SetSliderFromMouse(int item);
  int FillWidth(int item);
  void Click(int item);
  void ApplySettings();
  void ShowPage(int page);
  void Close();
  void Finish();
  void ReleaseScreen() override;
  int AnimeSkip();

  int32_t m_state = kEndingTitle;
  int m_page = 0;
  int m_hovered = 0;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_closeRequest = false;
  bool m_resetPending = false;
  uint32_t m_resetQuestion = 0;
  int m_dragging = 0;
  int m_dragOffset = 0;
  int m_previewFrame = 0;
  SettingsRecord m_copy;
  ItemRecord m_items[kItemLimit] = {};
  CDirectDrawSurface m_pageBase;
  CDirectDrawSurface m_pages[2];
  CDirectDrawSurface m_parts;
  CDirectDrawSurface m_frame;
};
