// Text choices, mask choices and the zap bar: the commands SltAdd … ZapEnd, the player's input while one
// is open, and their drawing (the text choice and the zap bar after the message windows, the mask choice's
// hover picture after the image objects).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "graphics/DIB.h"
#include "graphics/DirectDrawSurface.h"
#include "script/CommandFamily.h"
#include "script/choice/ChoiceState.h"

// Where the pointer is, in logical coordinates, and whether the left button is held.
struct ChoicePointer {
  int32_t x = -1;
  int32_t y = -1;
  bool leftDown = false;
};

class CChoiceFamily final : public ICommandFamily {
 public:
  static constexpr CommandFamily kFamily = CommandFamily::kChoice;

  // Rows of the five entries, the button's left edge, and the text strips.
  static constexpr std::array<int, ChoiceState::kEntries> kRowY{176, 232, 288, 344, 448};
  static constexpr int kButtonX = 40;
  static constexpr int kStripHeight = 56;
  static constexpr int kTextSize = 28;
  static constexpr int kChosenSize = 24;
  static constexpr TextColour kChosenColour{0, 0, 128};
  static constexpr uint32_t kShortCountdown = 3000;
  static constexpr uint32_t kLongCountdown = 5000;
  static constexpr int kCountdownSheets = 5;
  static constexpr int kCountdownX = 256;
  static constexpr int kCountdownY = 416;
  static constexpr int kCountdownCellWidth = 512;
  static constexpr int kCountdownCellHeight = 96;
  static constexpr int kZapX = 768;
  static constexpr std::array<int, ZapBar::kButtons> kZapY{258, 332, 406};
  static constexpr int kZapButtonWidth = 256;
  static constexpr int kZapButtonHeight = 64;

  explicit CChoiceFamily(CGameMain& game);

  // ---- Wiring
  // The pointer (the application's mouse); without one the pointer is nowhere.
  std::function<ChoicePointer()> pointer;
  // A choice was made: the choice text area as it was (the backlog has been given it already).
  std::function<void(const MessageWindowRecord& rows)> onBacklogChoice;

  // ---- The family
  int Execute(Command command, const ParsedTag& tag) override;
  void StartGame() override;
  void EndGame() override;
  void SaveState(StateWriter& out) const override { Fields(out, m_state); }
  [[nodiscard]] bool RestoreState(StateReader& in) override;
  // Each frame before the script: the zap bar, the mask choice's decide and the text choice's input.
  // True while a text or mask choice waits for its answer.
  [[nodiscard]] bool HoldsStory() override;

  const ChoiceState& State() const { return m_state; }
  ChoiceState& EditState() { return m_state; }
  // A text or mask choice is open.
  bool IsOpen() const { return m_state.choiceOpen || m_state.maskChoiceOpen; }

  // ---- Drawing (public for tests and the hooks)
  void DrawChoice(CDirectDrawSurface& target);
  void DrawZapBar(CDirectDrawSurface& target);
  void DrawMaskHover(CDirectDrawSurface& target);
  // The mask entry whose colour is under (x, y) in the hit mask, -1 none.
  int MaskEntryAt(int x, int y) const;
  // The used entry whose button holds (x, y), -1 none.
  int RowAt(int x, int y) const;
  // The countdown sheet (0..4) and frame (0..29) for the time remaining (> 0).
  static void CountdownFrame(uint32_t remaining, int& sheet, int& frame);

 private:
  bool HasDisplay() const;
  ChoicePointer Pointer() const { return pointer ? pointer() : ChoicePointer{}; }
  // Out-of-range entry numbers have no room: reported, then ignored.
  bool EntryIndex(const ParsedTag& tag, int count, int32_t& n);
  int SltAdd(const ParsedTag& tag);
  void SltDel(const ParsedTag& tag);
  int OpenTextChoice();
  void MaskAdd(const ParsedTag& tag);
  void ClearMask(int n);
  void ZapAdd(const ParsedTag& tag);
  void TextChoiceInput();
  // The choice closes after its jump: windows cleared, rows to the backlog, skip resumed.
  void CloseTextChoice();
  void UpdateZapBar();
  int ZapButtonAt(const ChoicePointer& p);
  void EnsureCountdownSheets();
  void EnsureZapPicture();
  void EnsureButtonPicture();

  CGameMain& m_game;
  ChoiceState m_state;
  int32_t m_lastX = -1, m_lastY = -1;
  CDirectDrawSurface m_button;  // "command.bmp"
  bool m_buttonTried = false;
  CDirectDrawSurface m_text;     // the rows' normal copies
  CDirectDrawSurface m_pressed;  // the rows' pressed copies (a surface of their own)
  std::array<CDirectDrawSurface, kCountdownSheets> m_sheets;
  bool m_sheetsTried = false;
  CDirectDrawSurface m_zapPicture;
  bool m_zapTried = false;
  CDIB m_hitMask;
  std::array<CDirectDrawSurface, ChoiceState::kMaskEntries> m_hover;
};
