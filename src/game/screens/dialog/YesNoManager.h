// CYesNoManager: the shell's yes/no question. A full-screen picture with a YES and a NO button fades in
// over the darkened game, takes the answer by mouse or keys, fades out, and leaves the answer for the
// task that asked to read in a later frame.
#pragma once

#include <cstdint>
#include <functional>

#include "app/Mouse.h"
#include "core/Task.h"
#include "graphics/DirectDrawSurface.h"

class CYesNoManager : public CTask {
 public:
  static constexpr uint32_t kPriority = TaskPriority::kDialog;

  // Question types: the picture each shows and who asks it.
  static constexpr int kQuit = 0;         // quitting the game
  static constexpr int kQuitReplay = 1;   // the same during a scene replay or in the sound room
  static constexpr int kTitle = 2;        // returning to the title
  static constexpr int kTitleReplay = 3;  // the same during a scene replay
  static constexpr int kLoad = 5;         // loading a slot
  static constexpr int kOverwrite = 9;    // saving over a slot
  static constexpr int kDelete = 10;      // deleting a slot
  static constexpr int kDefaults = 11;    // the configuration back to its defaults
  // With confirmations switched off, the types up to this one are answered yes without a picture.
  static constexpr int kLastSkippableType = 11;

  // The selection, which is also the answer once the dialog has closed.
  static constexpr int kNone = 0;
  static constexpr int kYes = 1;
  static constexpr int kNo = 3;

  // The fade: the opacity rises and falls by this much a frame.
  static constexpr int kLevelStep = 50;
  // The layout every type shares: the picture whole at (0, 0), the two buttons on it.
  static constexpr int kWidth = 1024;
  static constexpr int kHeight = 768;
  static constexpr int kYesX = 360;
  static constexpr int kNoX = 536;
  static constexpr int kButtonY = 304;
  static constexpr int kButtonWidth = 128;
  static constexpr int kButtonHeight = 40;
  // On the parts sheet: YES at x 0, NO at x 128; normal, hovered and pressed one below the other.
  static constexpr const char* kPartsFile = "dlg_parts.BMP";
  static constexpr int kNormal = 0;
  static constexpr int kHovered = 1;
  static constexpr int kPressed = 2;

  // How a question stands for the task that asked it.
  enum class Answer {
    kPending,  // still open (fading in, shown or fading out)
    kYes,
    kNo,
    kNotAsked,  // the number is not that of the last question: another question has been asked since
  };

  CYesNoManager();
  ~CYesNoManager() override;

  // The surface it darkens and draws on (the back buffer).
  void SetTarget(CDirectDrawSurface* target) { m_target = target; }
  // The player's "confirmations" option, asked at every Open; on while none is set.
  void SetConfirmationsOption(std::function<bool()> on) { m_confirmationsOn = std::move(on); }
  // Where the pointer is in logical coordinates; GetMousePosition while none is set.
  void SetPointer(std::function<MousePoint()> pointer) { m_pointer = std::move(pointer); }

  // The picture of a type, or null for a type that has none.
  static const char* PictureOf(int type);

  // Asks the question of `type`. 0 when refused because a question is open; otherwise the question's
  // number, which the asker keeps and reads its answer with. With confirmations off a type up to 11 is
  // answered yes at once and nothing is shown.
  [[nodiscard]] uint32_t Open(int type);
  [[nodiscard]] Answer AnswerTo(uint32_t question) const;

  // Open from Open to the end of the fade-out.
  bool IsActive() const { return m_active; }
  bool IsClosing() const { return m_closing; }
  int Selection() const { return m_selection; }
  int Type() const { return m_type; }
  int Level() const { return m_level; }
  // The opacity the picture was drawn at in the last frame (255 when drawn whole), -1 before any.
  int DrawnOpacity() const { return m_drawnOpacity; }

  // Keys and buttons stop here while the dialog is open; mouse moves go on to the other tasks.
  intptr_t OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

 private:
  uint32_t Frame();
  void DrawButton(CDirectDrawSurface& target, int x, int column, int state);
  // Which button the pointer is over: kYes, kNo or kNone (both edges of each button included).
  int SelectionAt(MousePoint point) const;
  void Finish();

  CDirectDrawSurface* m_target = nullptr;
  std::function<bool()> m_confirmationsOn;
  std::function<MousePoint()> m_pointer;
  CDirectDrawSurface m_picture;
  CDirectDrawSurface m_parts;
  int m_type = 0;
  int m_level = 0;
  int m_selection = kNone;
  bool m_pressed = false;
  bool m_clicked = false;
  bool m_mouseMoved = false;
  bool m_active = false;
  bool m_closing = false;
  // The message during which Open ran (the key that asked) is not an answer.
  bool m_openedThisFrame = false;
  int m_drawnOpacity = -1;
  uint32_t m_question = 0;
};
