// The scene and system commands.
#include "script/SceneFamily.h"

#include <cstring>
#include <string>

#include "core/TextLimits.h"
#include "platform/OpenUrl.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/GameShell.h"
#include "script/VariableStore.h"
#include "script/image/ImageFamily.h"

namespace {

// Zeroes the whole field before copying at most size - 1 bytes, so a terminator remains and
// nothing of a longer earlier value is left behind: the 64-byte scene title takes up to 63 bytes.
// The size must be at least 1.
void CopyCut(char* dest, size_t size, std::string_view text) {
  std::string cut = CutSjis(text, size - 1);
  std::memset(dest, 0, size);
  std::memcpy(dest, cut.data(), cut.size());
}

}  // namespace

// Fields go straight into m_state and the reader is asked only afterwards, so a false result does
// not mean the old state was kept. The WebJump timing is not part of it.
bool CSceneFamily::RestoreState(StateReader& in) {
  Fields(in, m_state);
  return in.Ok();
}

void CSceneFamily::SetSystemIcons(bool on) {
  m_state.systemIconsOn = on ? 1 : 0;
  m_game.Shell().SetGroupVisible(1, m_state.systemIconsOn);
}

void CSceneFamily::DemoEnd() {
  // Without a kept return point nothing happens, so a second call after the demo has ended is
  // harmless.
  if (!m_state.demoReturn.active) return;
  // Copied before the clear because the jump below still needs both names.
  DemoReturn demo = m_state.demoReturn;
  m_state.demoReturn = {};
  // The lengths are bounded by the arrays, so a restored field without a zero byte is not read
  // past its end. An empty file name means the resident script.
  m_game.JumpTo(std::string_view(demo.file, strnlen(demo.file, sizeof demo.file)),
                std::string_view(demo.label, strnlen(demo.label, sizeof demo.label)), false);
  // The jump's result is not looked at: the earlier scene type comes back even when the label is
  // missing.
  m_game.SetSceneType(demo.sceneTypeBefore);
}

int CSceneFamily::WebJump(std::string_view address) {
  // The address is what follows the scheme prefix; blanks, control bytes and a leading '-' are never
  // passed on, and neither is anything that parses to another scheme or to no host.
  bool plain = !address.empty() && address.front() != '-';
  for (size_t i = 0; plain && i < address.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(address[i]);
    if (c <= 0x20 || c == 0x7F) plain = false;
    // A two-byte character is stepped over whole, so its second byte is not tested as a character;
    // the pair 81 40, the full-width blank, is refused.
    if (platform::IsSjisLead(c) && i + 1 < address.size()) {
      if (c == 0x81 && static_cast<uint8_t>(address[i + 1]) == 0x40) plain = false;
      ++i;
    }
  }
  std::string url = "http://" + std::string(address);
  std::string canonical;
  if (!plain || !platform::CanonicalWebAddress(url, canonical)) {
    m_game.ReportAtTag("WebJump: address refused", address);
    return StopCode::kContinue;
  }
  uint32_t now = m_game.Now();
  // Unsigned subtraction stays right when the clock wraps. After an address at 5000, one at 6500
  // is ignored (1500 < 2000) and one at 7000 goes through; m_webJumped lets the first one pass at
  // any clock value.
  if (m_webJumped && now - m_lastWebJump < kWebJumpInterval) {
    m_game.ReportAtTag("WebJump: ignored, another address was opened just now", canonical);
    return StopCode::kContinue;
  }
  m_webJumped = true;
  // Noted before the opening is tried, so a failed attempt also starts the interval.
  m_lastWebJump = now;
  if (!platform::OpenUrl(canonical)) m_game.ReportAtTag("WebJump: the address could not be opened", canonical);
  return StopCode::kContinue;
}

int CSceneFamily::Execute(Command command, const ParsedTag& tag) {
  CGameMain& game = m_game;
  IGameShell& shell = game.Shell();
  // A reference into the interpreter's state: assigning it in DemoRun changes the scene type
  // directly.
  int32_t& sceneType = game.EditState().sceneType;
  switch (command) {
    case Command::kSceneSet:
      CopyCut(m_state.sceneTitle, sizeof m_state.sceneTitle, tag.Arg(0));
      return StopCode::kContinue;
    case Command::kTitleReturn:
      if (sceneType == 7) {
        game.SetSceneType(0);
        shell.ReturnFromSideTrip();
      } else {
        game.ReturnToTitle();
      }
      return StopCode::kHandedOver;
    case Command::kSystemIcon:
      SetSystemIcons(CGameMain::IsOn(tag.Arg(0)));
      return StopCode::kHandedOver;
    case Command::kDemoRun: {
      // One argument is a label of the resident script; two are a file and a label. Only the
      // return point is kept here, no jump is made.
      bool withFile = !tag.Arg(1).empty();
      DemoReturn& demo = m_state.demoReturn;
      demo = {};
      demo.active = 1;
      demo.kind = 2;
      // Must be read before the scene type becomes 6 below, or DemoEnd would go back to 6.
      demo.sceneTypeBefore = sceneType;
      CopyCut(demo.file, sizeof demo.file, withFile ? tag.Arg(0) : std::string_view());
      CopyCut(demo.label, sizeof demo.label, withFile ? tag.Arg(1) : tag.Arg(0));
      VariableStore& vars = game.Vars();
      vars.SetInt("g_scene_page", 0);
      vars.SetInt("g_scene_no", 0);
      vars.SetInt("g_scene_mode", 1);
      sceneType = 6;
      return StopCode::kContinue;
    }
    case Command::kDemoEnd:
      DemoEnd();
      return StopCode::kContinue;
    case Command::kRkoScope:
      // The letterbox is drawn with the image objects, which keep its state.
      game.Get<CImageFamily>().Objects().RkoScope(CGameMain::IsOn(tag.Arg(0)), CGameMain::IsOn(tag.Arg(1)));
      return StopCode::kContinue;
    case Command::kFace:
      if (platform::SjisEqualNoCase(tag.Arg(0), "OFF"))
        m_state.faceFile[0] = 0;
      else
        CopyCut(m_state.faceFile, sizeof m_state.faceFile, tag.Arg(0));
      return StopCode::kContinue;
    case Command::kSaveRun:
      m_state.saveRequested = 1;
      // The screen opens only from a running story of type 0, and a null task leaves the screen
      // where it is; the stop code is the same either way.
      if (sceneType == 0 && game.IsRunning())
        if (CTask* screen = shell.OpenSaveScreen()) game.HandOver(*screen);
      return StopCode::kChoiceOpen;
    case Command::kWebJump:
      return WebJump(tag.Arg(0));
    case Command::kSystemR:
      // The flag is stored inverted: ON gives 0, which is also the starting value.
      m_state.rightClickOff = CGameMain::IsOn(tag.Arg(0)) ? 0 : 1;
      return StopCode::kContinue;
    case Command::kSystemUseCut:
      if (tag.Arg(0) == sjis(u8"ショートカット"))
        m_state.shortcutsOff = CGameMain::IsOn(tag.Arg(1)) ? 0 : 1;
      else
        m_state.rightClickOff = CGameMain::IsOn(tag.Arg(1)) ? 0 : 1;
      return StopCode::kContinue;
    default:
      return StopCode::kContinue;
  }
}
