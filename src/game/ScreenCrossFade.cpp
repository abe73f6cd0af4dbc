// The whole-frame cross-fade.
#include "game/ScreenCrossFade.h"

#include <algorithm>

#include "core/EngineClock.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"

CScreenCrossFade::CScreenCrossFade() {
  m_name = "CScreenCrossFade";
  m_description = "CScreenCrossFade::" + sjis(u8"【画面全体のクロスフェード】");
  SetCallback(kDrawPass, [this] { return Draw(); });
}

CScreenCrossFade::~CScreenCrossFade() {
  if (Manager().Contains(this)) Manager().Unlink(this);
}

bool CScreenCrossFade::Begin(CGameMain& game, uint32_t ms, CDirectDrawSurface* from) {
  if (!m_backBuffer || !m_backBuffer->HasPixelMemory() || ms == 0) return false;
  const int format = m_backBuffer->GetPixelFormat();
  m_old.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, format);
  m_new.Create(kWidth, kHeight, DDSCAPS_SYSTEMMEMORY, format);
  if (!m_old.HasPixelMemory() || !m_new.HasPixelMemory()) return false;
  m_old.BitBlt(0, 0, kWidth, kHeight, from && from->HasPixelMemory() ? from : m_backBuffer, 0, 0, 0);
  m_game = &game;
  m_duration = ms;
  m_captured = false;
  SetEndCallback({});
  SetOwner(nullptr);
  m_endFlag = 0;  // started again in the pass it ended in
  Start(kPriority);
  return true;
}

uint32_t CScreenCrossFade::Draw() {
  if (!m_backBuffer || !m_backBuffer->HasPixelMemory()) {
    Finish();
    return 0;
  }
  if (!m_captured) {
    // Every task has drawn the changed frame below this one: it is the picture faded to. The story
    // waits from here on, so that what is faded to stays what the player sees at the end.
    m_new.BitBlt(0, 0, kWidth, kHeight, m_backBuffer, 0, 0, 0);
    m_captured = true;
    m_start = EngineNow();
    if (m_game && m_game->IsRunning()) m_game->HandOver(*this);
    m_backBuffer->BitBlt(0, 0, kWidth, kHeight, &m_old, 0, 0, 0);
    return 0;
  }
  const uint32_t elapsed = EngineNow() - m_start;
  if (elapsed >= m_duration) {
    m_backBuffer->BitBlt(0, 0, kWidth, kHeight, &m_new, 0, 0, 0);
    Finish();
    return 0;
  }
  const int level = static_cast<int>(std::min<uint64_t>(255, uint64_t{elapsed} * 255 / m_duration));
  (void)m_backBuffer->CrossFadeBlt(&m_old, 0, 0, kWidth, kHeight, &m_new, 0, 0, level);
  return 0;
}

void CScreenCrossFade::Finish() {
  m_old.Release();
  m_new.Release();
  m_game = nullptr;
  End();
}
