// The flow chart screen: its pages, hover and clicks, the cross-fades and the current node.
#include "game/screens/flow/Flow.h"

#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/VariableStore.h"
#include "script/choice/ChoiceFamily.h"
#include "script/movie/MovieFamily.h"

// Shows a chart of several pages whose items appear according to the story's variables. Open loads
// the pictures and the first update fades the page in; while the screen runs, window messages set
// flags that the next update turns into a page change or a close. Closing fades back to the game,
// and the fade's callback moves the state on so that a later update finishes the screen. Each
// composed frame looks the variables up again, so nothing about the nodes is cached between
// frames.
CFlow::CFlow() : CShellScreen("CFlow", ("CFlow::" + sjis(u8"【フロー】")).c_str()) {
  SetCallback(kUpdatePass, [this] { return Update(); });
  SetCallback(kDrawPass, [this] { return DrawPass(); });
}

CFlow::~CFlow() = default;

int32_t CFlow::Variable(std::string_view name) const {
  return m_host ? m_host->Game().Vars().GetInt(name) : 0;
}

bool CFlow::Open(CTask& caller, std::function<void()> onEnd, bool fresh) {
  if (!BeginOpen(caller, std::move(onEnd), kPriority)) return false;
  m_hovered = 0;
  m_pressed = m_clicked = m_closeRequested = false;
  // Must come before LoadPage, which indexes its picture tables with m_page.
  m_page = fresh ? 0 : flow::OpeningPage(Variable("flow_page"));
  ReadDefinitionFile(kDefinitionFile, m_items, flow::kItemLimit, true);
  static_cast<void>(LoadShellPicture(kIconSheet, m_icons));
  static_cast<void>(LoadShellPicture(kButtonSheet, m_buttons));
  LoadPage();
  MakeScreenSurface(m_frame);
  m_state = kFirstFrame;
  return true;
}

bool CFlow::OpenFromStory() {
  if (!m_host) return false;
  CGameMain& game = m_host->Game();
  // Refused while a choice's countdown is active or a movie holds the scene, as well as when the
  // game is not running.
  if (!game.IsRunning() || game.Get<CChoiceFamily>().State().countdown.active ||
      game.Get<CMovieFamily>().HoldsTheScene())
    return false;
  return Open(game, {}, false);
}

void CFlow::LoadPage() {
  // A missing picture is named in the game error log; the page is drawn without it.
  static_cast<void>(LoadShellPicture(kBackgrounds[m_page], m_background));
  static_cast<void>(LoadShellPicture(kLineSheets[m_page], m_lines));
}

bool CFlow::Shown(int item) const {
  return flow::ItemShown(item, [this](std::string_view name) { return Variable(name); });
}

int CFlow::CurrentItem() const {
  // 0 stands for no current node: outside the story none is marked.
  if (!m_fromStory) return 0;
  return flow::CurrentNode(Variable("flow_page"), Variable("flow_no"));
}

// The tab of the page shown is fixed at 1, hovered or not. Nodes do not react to the pointer: they
// are 2 when current and 0 otherwise, and nodes of other pages give -1.
int CFlow::DrawnState(int item) const {
  if (!Shown(item)) return -1;
  if (item >= flow::kFirstTab && item < flow::kFirstTab + flow::kPages) {
    if (item - flow::kFirstTab == m_page) return 1;
    return HoverState(item == m_hovered, m_pressed);
  }
  if (item == flow::kCloseItem) return HoverState(item == m_hovered, m_pressed);
  const flow::PageNodes& nodes = flow::kPageNodes[m_page];
  if (item < nodes.first || item > nodes.last) return -1;
  return item == CurrentItem() ? 2 : 0;
}

CDirectDrawSurface* CFlow::SheetOf(int item) {
  switch (m_items[item].value) {
    case kValueLineSheet:
      return &m_lines;
    case kValueButtonSheet:
      return &m_buttons;
    default:
      return &m_icons;
  }
}

void CFlow::Compose(CDirectDrawSurface& target) {
  if (!target.HasPixelMemory()) return;
  if (m_background.HasPixelMemory())
    target.BitBlt(0, 0, kWidth, kHeight, &m_background, 0, 0, 0);
  else
    target.FillRect(0, 0, kWidth, kHeight, 0, 0, 0);
  // Looked up once here, as each call may read two variables.
  const int current = CurrentItem();
  auto draw = [&](int item, int state) {
    CDirectDrawSurface* sheet = SheetOf(item);
    if (!sheet->HasPixelMemory()) return;
    const ItemRecord::State& s = m_items[item].states[state];
    // Sheets without an alpha of their own are copied; the others blended.
    const int mode = sheet->GetAlphaPlane().IsOpaque() ? 0 : 2;
    target.BitBlt(s.x, s.y, s.width, s.height, sheet, s.sourceX, s.sourceY, mode);
  };
  // The rules are read once a frame: every item's variables are looked up a single time.
  for (int item = flow::kFirstTab; item <= flow::kCloseItem; ++item)
    if (int state = DrawnState(item); state >= 0) draw(item, state);
  // Nodes are drawn after the tabs and the close item, and without DrawnState, which would repeat
  // the lookups of Shown and CurrentItem for every node.
  const flow::PageNodes& nodes = flow::kPageNodes[m_page];
  for (int item = nodes.first; item <= nodes.last; ++item)
    if (Shown(item)) draw(item, item == current ? 2 : 0);
}

// Only the background and line sheet change with the page; icons and buttons stay loaded. The
// story's flow_page is not written, so the current node still follows the story and not the page
// being viewed.
void CFlow::ShowPage(int page) {
  if (page < 0 || page >= flow::kPages || m_state != kRunning) return;
  m_page = page;
  LoadPage();
  Compose(m_frame);
  static_cast<void>(CrossFadeTo(m_frame, {}));  // without a fade the next frame shows the page at once
}

uint32_t CFlow::Update() {
  switch (m_state) {
    case kFirstFrame:
      Compose(m_frame);
      m_state = kRunning;
      FadeIn(m_frame, {});
      break;
    case kRunning: {
      if (HandleReturnToTitle()) {
        Release();
        return 0;
      }
      const bool dialog = DialogOpen();
      if (!dialog)
        m_hovered =
            ItemAt(Pointer(), m_items, flow::kFirstTab, flow::kCloseItem, [this](int item) { return Shown(item); });
      // Taken before the dialog check, so a click is dropped, not kept, while a dialog is open; a
      // close request is dropped there too.
      const bool clicked = m_clicked;
      m_clicked = false;
      if (dialog) {
        m_closeRequested = false;
        break;
      }
      // A tab click is handled before a close request of the same frame, which stays set for a
      // later update. Clicking the tab of the page already shown does nothing.
      if (clicked && m_hovered >= flow::kFirstTab && m_hovered < flow::kFirstTab + flow::kPages &&
          m_hovered - flow::kFirstTab != m_page) {
        ShowPage(m_hovered - flow::kFirstTab);
      } else if ((clicked && m_hovered == flow::kCloseItem) || m_closeRequested) {
        m_closeRequested = false;
        m_pressed = false;
        // This state has no case in the switch and the draw pass skips it, so the screen waits
        // here for the fade.
        m_state = kClosing;
        // The closing frame shows no hover.
        m_hovered = 0;
        Compose(m_frame);
        // The callback only sets the state; the pictures are released by a later update, not from
        // within the fade.
        FadeBackToGame([this] { m_state = kEnding; });
      }
      break;
    }
    case kEnding:
      Finish();
      break;
    default:
      break;
  }
  return 0;
}

uint32_t CFlow::DrawPass() {
  if (m_state != kRunning || !m_host) return 0;
  if (CDirectDrawSurface* back = m_host->BackBuffer()) Compose(*back);
  return 0;
}

// Writes the options, then frees the pictures; the title opens again only when the screen was not
// entered from the story.
void CFlow::Finish() {
  if (m_host) static_cast<void>(m_host->WriteOptions());  // a failure is in the game error log
  Release();
  EndScreen(!m_fromStory);
}

// The end callback and owner are cleared before EndScreen, so the opener is not called back.
// Unlike Finish, this writes no options and does not open the title.
void CFlow::Stop() {
  if (!IsRunning()) return;
  SetEndCallback({});
  SetOwner(nullptr);
  Release();
  EndScreen(false);
}

void CFlow::Release() {
  // Leaving kRunning also stops drawing and message handling, which would otherwise go on with
  // released surfaces.
  m_state = kEnding;
  for (CDirectDrawSurface* s : {&m_background, &m_lines, &m_icons, &m_buttons, &m_frame}) s->Release();
}

intptr_t CFlow::OnWindowMessage(platform::Window*, uint32_t message, uintptr_t, intptr_t) {
  using namespace platform;
  if (m_state != kRunning || DialogOpen()) return 0;
  switch (message) {
    case WM_LBUTTONDOWN:
      m_pressed = true;
      break;
    case WM_LBUTTONUP:
      m_pressed = false;
      m_clicked = true;
      break;
    case WM_RBUTTONUP:
      // A right click asks for the same close as the close item, wherever the pointer is.
      m_closeRequested = true;
      break;
    default:
      break;
  }
  return 0;
}
