// The message display task.
#include "script/message/DrawMessage.h"

#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"

// Hooks DrawFrame into the draw pass and runs the parts in a fixed order, later ones painting over
// earlier ones. Without a target that has pixel memory, only the windows part runs, and it
// receives null.
CDrawMessage::CDrawMessage() {
  m_name = "CDrawMessage";
  m_description = "CDrawMessage::" + sjis(u8"【メッセージ表示を管理】");
  SetCallback(kDrawPass, [this] {
    DrawFrame();
    return 0u;
  });
}

void CDrawMessage::DrawFrame() {
  CDirectDrawSurface* target = m_target && m_target->HasPixelMemory() ? m_target : nullptr;
  if (target && eyeAnimations) eyeAnimations(*target);
  if (target && zoomWindows) zoomWindows(*target);
  if (windows) windows(target);
  if (target && choice) choice(*target);
  if (target && zapBar) zapBar(*target);
}
