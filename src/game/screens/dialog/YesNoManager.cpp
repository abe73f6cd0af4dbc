// The yes/no question: its pictures, the fade, the answer by mouse and keys.
#include "game/screens/dialog/YesNoManager.h"

#include <algorithm>

#include "game/DefinitionFile.h"
#include "game/screens/ShellScreen.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"

// Runs one yes/no question at a time, stepping once in each draw pass. Open resets the state,
// loads the pictures and starts the task. OnWindowMessage only records flags and the selection;
// Frame acts on them as it fades in, takes the answer, fades out and calls Finish. The asker keeps
// the number from Open and polls AnswerTo, which reads m_active and m_selection, so the selection
// has to outlive Finish.
CYesNoManager::CYesNoManager() {
  m_name = "CYesNoManager";
  m_description = "CYesNoManager::" + sjis(u8"【YESNOを管理】");
  SetCallback(kDrawPass, [this] { return Frame(); });
}

CYesNoManager::~CYesNoManager() {
  if (Manager().Contains(this)) Manager().Unlink(this);
}

const char* CYesNoManager::PictureOf(int type) {
  switch (type) {
    case kQuit:
    case kQuitReplay:
      return "dlg_end.BMP";
    case kTitle:
    case kTitleReplay:
      return "dlg_title.BMP";
    case kLoad:
      return "dlg_load.BMP";
    case kOverwrite:
      return "dlg_update.BMP";
    case kDelete:
      return "dlg_delete.BMP";
    case kDefaults:
      // Spelled so by the games that ship it.
      return "dlg_defulte.BMP";
    // Types in the gaps, such as 4 or 6 to 8, end here, and Open then builds an empty picture for
    // them.
    default:
      return nullptr;
  }
}

uint32_t CYesNoManager::Open(int type) {
  if (m_active || IsRunning()) return 0;
  // Every question gets a number of its own, so an asker never takes another question's answer.
  if (++m_question == 0) m_question = 1;
  m_type = type;
  m_selection = kNone;
  m_pressed = m_clicked = m_mouseMoved = false;
  m_closing = false;
  m_drawnOpacity = -1;
  // The answer is already in place and m_active stays false, so AnswerTo gives yes on the very
  // first poll and no task runs.
  if (type <= kLastSkippableType && m_confirmationsOn && !m_confirmationsOn()) {
    m_selection = kYes;
    return m_question;
  }
  // Frame draws the picture only when its pixel format equals the target's, so the format is
  // settled here, with 8888 when there is no target.
  const int format = m_target ? m_target->GetPixelFormat() : 8888;
  m_picture.Release();
  // A missing or damaged picture is named in the game error log; the question is asked all the same.
  if (const char* file = PictureOf(type)) static_cast<void>(LoadShellPicture(file, m_picture));
  // A type without its picture still asks: an empty picture, with the buttons drawn on it.
  if (!m_picture.HasPixelMemory() || m_picture.GetPixelFormat() != format) {
    m_picture.Release();
    m_picture.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, format);
  }
  static_cast<void>(LoadShellPicture(kPartsFile, m_parts));
  // Both buttons are drawn into the picture itself so that they fade together with it; Frame
  // paints the live button states over them once the picture is whole.
  DrawButton(m_picture, kYesX, 0, kNormal);
  DrawButton(m_picture, kNoX, 1, kNormal);
  m_picture.ClearDirtyRect();
  m_level = 0;
  m_active = true;
  m_openedThisFrame = true;
  Start(kPriority);
  return m_question;
}

CYesNoManager::Answer CYesNoManager::AnswerTo(uint32_t question) const {
  // Zero is what a refused Open returns, so it never matches a question, not even before the first
  // one is asked.
  if (question == 0 || question != m_question) return Answer::kNotAsked;
  if (m_active) return Answer::kPending;
  return m_selection == kYes ? Answer::kYes : Answer::kNo;
}

// Copies one cell of the parts sheet: a pressed NO is column 1, state 2, so it comes from x 128, y
// 80. Without a matching sheet nothing is drawn, but the button areas still answer.
void CYesNoManager::DrawButton(CDirectDrawSurface& target, int x, int column, int state) {
  if (!m_parts.HasPixelMemory() || m_parts.GetPixelFormat() != target.GetPixelFormat()) return;
  target.BitBlt(x, kButtonY, kButtonWidth, kButtonHeight, &m_parts, column * kButtonWidth, state * kButtonHeight, 2);
}

// YES starts at x 360 and NO at 536, each 128 wide, so a pointer at x 510 lies between them and
// gives kNone.
int CYesNoManager::SelectionAt(MousePoint point) const {
  if (HitTest(point, kYesX, kButtonY, kButtonWidth, kButtonHeight)) return kYes;
  if (HitTest(point, kNoX, kButtonY, kButtonWidth, kButtonHeight)) return kNo;
  return kNone;
}

// Clearing m_active is what turns AnswerTo from pending to an answer. m_selection is left alone
// for that reason.
void CYesNoManager::Finish() {
  m_level = 0;
  m_active = false;
  m_closing = false;
  End();
  m_picture.Release();
  m_parts.Release();
}

uint32_t CYesNoManager::Frame() {
  m_openedThisFrame = false;
  CDirectDrawSurface* target = m_target;
  // Only the drawing depends on this; levels and answers advance without a usable target too, so a
  // question cannot hang on it.
  const bool canDraw = target && target->HasPixelMemory() && m_picture.GetPixelFormat() == target->GetPixelFormat();
  if (canDraw) {
    if (m_level / 4 > 0) target->ColorFade(m_level / 4, 0, 0, 0);
    target->AddDirtyRect(0, 0, target->GetWidth(), target->GetHeight());
  }
  // Fading in draws at 0, 50, 100, 150, 200 and 250, then the cap makes the level 255 and the
  // dialog starts to take answers. Fading out draws at 255, 205, 155, 105, 55 and 5; the next step
  // gives -45 and finishes.
  if (m_level < 255 || m_closing) {
    if (canDraw) target->BitBltAlpha(0, 0, kWidth, kHeight, &m_picture, 0, 0, m_level);
    m_drawnOpacity = m_level;
    if (!m_closing) {
      m_level = std::min(m_level + kLevelStep, 255);
      // A click made during the fade-in is dropped, while m_mouseMoved is kept, so the first whole
      // frame still finds the button under the pointer.
      m_clicked = false;
      return 0;
    }
    m_level -= kLevelStep;
    if (m_level < 0) Finish();
    return 0;
  }
  if (canDraw) target->BitBlt(0, 0, kWidth, kHeight, &m_picture, 0, 0, 2);
  m_drawnOpacity = 255;
  // The pointer is looked at only after a move, otherwise a resting mouse would undo a selection
  // made with the arrow keys in each frame.
  if (m_mouseMoved) {
    m_selection = SelectionAt(m_pointer ? m_pointer() : GetMousePosition());
    m_mouseMoved = false;
  }
  // A click or Enter with nothing selected leaves the question open, so closing starts only with
  // yes or no chosen.
  if (m_clicked && m_selection != kNone) m_closing = true;
  if (canDraw) {
    const int chosen = m_pressed ? kPressed : kHovered;
    DrawButton(*target, kYesX, 0, m_selection == kYes ? chosen : kNormal);
    DrawButton(*target, kNoX, 1, m_selection == kNo ? chosen : kNormal);
  }
  m_clicked = false;
  return 0;
}

intptr_t CYesNoManager::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  using namespace platform;
  if (!m_active) return 0;
  // False until the first Frame after Open; keys and buttons are swallowed meanwhile but change
  // nothing.
  const bool answerable = !m_openedThisFrame;
  switch (message) {
    case WM_KEYDOWN:
      if (!answerable) return 1;
      if (wParam == VK_RETURN) {
        m_pressed = true;
        m_clicked = false;
      } else if (wParam == VK_LEFT) {
        m_selection = kYes;
      } else if (wParam == VK_RIGHT) {
        m_selection = kNo;
      }
      return 1;
    case WM_KEYUP:
      if (!answerable) return 1;
      if (wParam == VK_RETURN) {
        m_clicked = true;
      } else if (wParam == VK_ESCAPE) {
        // Escape needs no earlier selection: it picks NO and confirms it in one go, on release.
        m_selection = kNo;
        m_clicked = true;
      }
      return 1;
    case WM_MOUSEMOVE:
      m_mouseMoved = true;
      return 0;
    case WM_LBUTTONDOWN:
      if (answerable) m_pressed = true;
      return 1;
    case WM_LBUTTONUP:
      if (answerable) {
        m_clicked = true;
        m_pressed = false;
      }
      return 1;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      return 1;
    default:
      return 0;
  }
}
