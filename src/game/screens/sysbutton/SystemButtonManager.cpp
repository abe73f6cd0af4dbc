// The system buttons: hit tests, drawing, dragging and the clicks that run input actions.
#include "game/screens/sysbutton/SystemButtonManager.h"

#include <algorithm>
#include <cstdint>

#include "app/InputActionTable.h"
#include "core/GameErrorLog.h"
#include "game/DefinitionFile.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"
#include "resource/Tokenizer.h"

namespace {

// Each of these names is converted to Shift_JIS on the first call and kept for later ones. They
// are compared byte for byte with the names in the button table, so both sides need the same
// encoding.
const std::string& NameAuto() {
  static const std::string name = sjis(u8"オート");
  return name;
}
const std::string& NameSkip() {
  static const std::string name = sjis(u8"スキップ");
  return name;
}
const std::string& NameBacklog() {
  static const std::string name = sjis(u8"バックログ");
  return name;
}
const std::string& NameReplay() {
  static const std::string name = sjis(u8"リプレイ");
  return name;
}
const std::string& NameMemo() {
  static const std::string name = sjis(u8"メモ");
  return name;
}

}  // namespace

CSystemButtonManager::CSystemButtonManager() {
  m_name = "CSystemButtonManager";
  m_description = "CSystemButtonManager::" + sjis(u8"【システムボタンを管理】");
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return DrawPass(); });
}

CSystemButtonManager::~CSystemButtonManager() {
  // A manager that was never started is not linked, so the link is tested before it is undone.
  if (Manager().Contains(this)) Manager().Unlink(this);
}

void CSystemButtonManager::Start(CDirectDrawSurface* target) {
  m_target = target;
  CTask::Start(kPriority);
}

int CSystemButtonManager::ActionOfName(std::string_view name) {
  // Two names of the table are no action names: the backlog's button, and a memo that does nothing.
  if (name == NameBacklog()) return kActionBacklog;
  if (name == NameMemo()) return kActionNone;
  return CInputActionTable::ActionCodeOf(name);
}

CSystemButtonManager::LoadResult CSystemButtonManager::LoadTableFile(std::string_view name) {
  // The old table goes first, so a missing file leaves no buttons behind. The pressed button is an
  // index into that table and is reset with it.
  m_table.Clear();
  m_pictures.clear();
  m_pressedButton = -1;
  FileBuffer data;
  if (!Files().FileExists(name, kKindSystem) || !Files().LoadFile(name, kKindSystem, data)) return LoadResult::kMissing;
  // The buffer is descrambled in place, so this has to come before the text is parsed.
  DescrambleBuffer(data.data(), data.size(), LibKeySetting());
  if (LoadTable(AsText(data))) return LoadResult::kLoaded;
  GameErrorLog().ReportDetail("the system-button table ends before its last line; no system buttons are shown", name);
  return LoadResult::kDamaged;
}

bool CSystemButtonManager::LoadTable(std::string_view text) {
  m_pressedButton = -1;
  const bool read = ParseSystemButtonTable(text, m_table);
  // This runs even when parsing failed, so the pictures match whatever the table now holds.
  LoadPictures();
  return read;
}

void CSystemButtonManager::LoadPictures() {
  m_pictures.clear();
  for (const std::string& file : m_table.pictures) {
    auto picture = std::make_unique<CDirectDrawSurface>();
    // A picture that is missing draws nothing, as every picture of the shell.
    if (!file.empty()) LoadSurface(file.c_str(), picture.get());
    // An entry is added even for an empty file name: DrawState uses a state's picture number as an
    // index here, and a skipped entry would shift all later ones.
    m_pictures.push_back(std::move(picture));
  }
}

// A group is represented by one button, whose visible flag stands for the whole group. Children of
// that button follow it through Shown. An unknown group reads as hidden.
int CSystemButtonManager::IsGroupVisible(int group) const {
  if (group < 0 || group >= static_cast<int>(m_table.groups.size())) return 0;
  return m_table.buttons[static_cast<size_t>(m_table.groups[static_cast<size_t>(group)])].visible ? 1 : 0;
}

void CSystemButtonManager::SetGroupVisible(int group, int visible) {
  if (group < 0 || group >= static_cast<int>(m_table.groups.size())) return;
  m_table.buttons[static_cast<size_t>(m_table.groups[static_cast<size_t>(group)])].visible = visible != 0;
}

MousePoint CSystemButtonManager::Pointer() const {
  return m_pointer ? m_pointer() : GetMousePosition();
}

// Button 0 never shows. A child button takes the visible flag of its parent and its own is not
// consulted; only one level is followed, so a grandparent has no effect.
bool CSystemButtonManager::Shown(int button) const {
  const int count = static_cast<int>(m_table.buttons.size());
  if (button <= 0 || button >= count) return false;
  const SystemButton& b = m_table.buttons[static_cast<size_t>(button)];
  if (b.parent == SystemButton::kAbsolute) return b.visible;
  // Outside data: a parent that does not exist, or the button itself, leaves the button out.
  if (b.parent <= 0 || b.parent >= count || b.parent == button) return false;
  return m_table.buttons[static_cast<size_t>(b.parent)].visible;
}

// A child's coordinates are an offset from its parent's in the same state: a parent at x = 600 and
// a child at x = 20 give 620. The sum is made in 64 bits and then held to the 32-bit range, so
// extreme table values cannot overflow.
MousePoint CSystemButtonManager::Position(int button, int state) const {
  const int count = static_cast<int>(m_table.buttons.size());
  if (button < 0 || button >= count || state < 0 || state >= SystemButton::kStates) return {};
  const SystemButton& b = m_table.buttons[static_cast<size_t>(button)];
  int64_t x = b.states[state].x, y = b.states[state].y;
  if (b.parent >= 0 && b.parent < count && b.parent != button) {
    x += m_table.buttons[static_cast<size_t>(b.parent)].states[state].x;
    y += m_table.buttons[static_cast<size_t>(b.parent)].states[state].y;
  }
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {clamp(x), clamp(y)};
}

// The memo button takes no clicks in a replay scene, and the replay button takes them only there.
bool CSystemButtonManager::Hittable(int button, int sceneType) const {
  if (!Shown(button)) return false;
  const SystemButton& b = m_table.buttons[static_cast<size_t>(button)];
  if (!b.clickable) return false;
  if (b.name == NameMemo() && sceneType == kSceneReplay) return false;
  if (b.name == NameReplay() && sceneType != kSceneReplay) return false;
  return true;
}

int CSystemButtonManager::ButtonAt(MousePoint point) const {
  if (m_host && m_host->DialogOpen()) return -1;
  const int sceneType = m_host ? m_host->SceneType() : 0;
  // Draw paints upwards from button 1, so searching downwards finds the topmost button where two
  // overlap.
  for (int button = static_cast<int>(m_table.buttons.size()) - 1; button >= 1; --button) {
    if (!Hittable(button, sceneType)) continue;
    // The idle rectangle is tested whatever state is drawn, so the clickable area does not change
    // with the picture.
    const SystemButtonState& s = m_table.buttons[static_cast<size_t>(button)].states[kIdle];
    const MousePoint at = Position(button, kIdle);
    if (HitTest(point, at.x, at.y, s.width, s.height)) return button;
  }
  return -1;
}

int CSystemButtonManager::DrawnState(int button) const {
  return StateOf(button, ButtonAt(Pointer()));
}

// The hovered button is passed in so that Draw does one hit test for the whole pass. The result is
// -1 for a button that is not drawn at all.
int CSystemButtonManager::StateOf(int button, int hovered) const {
  if (!Shown(button)) return -1;
  const SystemButton& b = m_table.buttons[static_cast<size_t>(button)];
  const int sceneType = m_host ? m_host->SceneType() : 0;
  if (b.name == NameReplay() && sceneType != kSceneReplay) return -1;
  int state = kUnavailable;
  if (b.clickable) {
    state = kIdle;
    if (button == hovered) {
      state = kHovered;
      // The pressed look needs the pointer still on the button: sliding off while holding shows it
      // idle again.
      if (button == m_pressedButton && (m_left == kJustPressed || m_left == kHeld)) state = kPressed;
    }
  }
  // The order matters: a mode that is on lights its button, but a waiting choice overrides that
  // with the unavailable look. Only the picture is decided here; Hittable does not consult it.
  const bool choice = m_host && m_host->ChoiceWaiting();
  if (b.name == NameAuto()) {
    if (m_autoOn) state = kPressed;
    if (choice) state = kUnavailable;
  } else if (b.name == NameSkip()) {
    if (m_skipOn) state = kPressed;
    if (choice || (m_host && m_host->TextUnread() && !m_host->SkipUnreadAllowed())) state = kUnavailable;
  } else if (b.name == NameBacklog()) {
    if (m_host && m_host->BacklogEmpty()) state = kUnavailable;
  }
  return state;
}

void CSystemButtonManager::DrawState(CDirectDrawSurface& target, int button, int state, MousePoint at) {
  const SystemButtonState& s = m_table.buttons[static_cast<size_t>(button)].states[state];
  // Outside data: a picture index that names no loaded picture draws nothing.
  if (s.picture < 0 || s.picture >= static_cast<int>(m_pictures.size())) return;
  CDirectDrawSurface& picture = *m_pictures[static_cast<size_t>(s.picture)];
  if (!picture.HasPixelMemory() || picture.GetPixelFormat() != target.GetPixelFormat()) return;
  target.BitBlt(at.x, at.y, s.width, s.height, &picture, s.sourceX, s.sourceY, 2);
}

void CSystemButtonManager::Draw(CDirectDrawSurface& target) {
  const int count = static_cast<int>(m_table.buttons.size());
  const int hovered = ButtonAt(Pointer());
  for (int button = 1; button < count; ++button) {
    const int state = StateOf(button, hovered);
    // Every state is drawn at the idle position, in line with the hit test in ButtonAt.
    if (state >= 0) DrawState(target, button, state, Position(button, kIdle));
  }
  // The overlay comes after all the buttons so that none of them covers it, and it uses its own
  // position.
  if (hovered >= 0) DrawState(target, hovered, kHoverOverlay, Position(hovered, kHoverOverlay));
}

// A click is a press and a release on the same button. This pass reads the transient states that
// OnWindowMessage sets, and DrawPass then moves them on, so each is acted on once.
uint32_t CSystemButtonManager::Update() {
  const MousePoint point = Pointer();
  if (m_left == kJustPressed) {
    // For the Return key this is where the pressed button is found, as its message sets only
    // m_left.
    m_pressedButton = ButtonAt(point);
    m_dragOrigin = point;
  } else if (m_left == kReleased) {
    // A release outside every button is no click, even where no button was pressed either.
    const bool clicked = m_pressedButton >= 0 && ButtonAt(point) == m_pressedButton;
    if (clicked && !(m_host && m_host->DialogOpen())) {
      const int action = ActionOfName(m_table.buttons[static_cast<size_t>(m_pressedButton)].name);
      if (action != kActionNone && m_host) m_host->RunAction(action);
    }
    m_pressedButton = -1;
  }
  return 0;
}

uint32_t CSystemButtonManager::DrawPass() {
  if (!m_target) return 0;
  if (m_left == kHeld && m_pressedButton >= 0 && m_pressedButton < static_cast<int>(m_table.buttons.size()) &&
      m_table.buttons[static_cast<size_t>(m_pressedButton)].draggable) {
    // The button moves by the distance since the last pass: from an origin of (100, 50) to a
    // pointer at (107, 48) it shifts by 7 and -2. The origin then becomes (107, 48), so the next
    // pass adds only new movement. Children follow, as Position adds their parent's coordinates.
    const MousePoint point = Pointer();
    const int dx = point.x - m_dragOrigin.x, dy = point.y - m_dragOrigin.y;
    // The hover overlay (state 4) stays where it was.
    for (int s = 0; s < kHoverOverlay; ++s) {
      m_table.buttons[static_cast<size_t>(m_pressedButton)].states[s].x += dx;
      m_table.buttons[static_cast<size_t>(m_pressedButton)].states[s].y += dy;
    }
    m_dragOrigin = point;
  }
  // Drawing after the drag step shows the button at its new place in the same frame.
  if (m_target->HasPixelMemory()) Draw(*m_target);
  // The transient states end here, after Update and the drawing have seen them. A drag can
  // therefore start only in the pass after the press, when Update has set m_dragOrigin.
  if (m_left == kReleased) m_left = kUp;
  if (m_left == kJustPressed) m_left = kHeld;
  if (m_right == kReleased) m_right = kUp;
  if (m_right == kJustPressed) m_right = kHeld;
  return 0;
}

intptr_t CSystemButtonManager::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t wParam, intptr_t) {
  using namespace platform;
  switch (message) {
    case WM_LBUTTONDOWN:
      // The button is found at once because the return value depends on it, and so that a press
      // and release arriving between two updates still count as a click.
      m_pressedButton = ButtonAt(Pointer());
      m_left = kJustPressed;
      return m_pressedButton >= 0 ? 1 : 0;
    case WM_LBUTTONUP:
      m_left = kReleased;
      // m_pressedButton is left for Update, which compares it with the button under the pointer. A
      // release is claimed whenever its press was, even if the pointer has left the button.
      return m_pressedButton >= 0 ? 1 : 0;
    case WM_RBUTTONDOWN:
      m_right = kJustPressed;
      return 0;
    case WM_RBUTTONUP:
      m_right = kReleased;
      return 0;
    case WM_KEYDOWN:
      // Return works as the left button at the pointer's position, but the message is not claimed.
      if (wParam == VK_RETURN) m_left = kJustPressed;
      return 0;
    case WM_KEYUP:
      if (wParam == VK_RETURN) m_left = kReleased;
      return 0;
    default:
      return 0;
  }
}
