// Update: the old and the new screen, and the transition task that goes from one to the other.
#include "script/transition/TransitionFamily.h"

#include <algorithm>
#include <string>

#include "graphics/image/DataFolder.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "script/GameMain.h"
#include "script/ScriptSource.h"
#include "script/image/ImageFamily.h"

CTransitionScreen::CTransitionScreen() {
  m_name = "CTransitionScreen";
  m_description = "CTransitionScreen::" + sjis(u8"【画面転換を表示】");
  SetCallback(kDrawPass, [this] { return Draw(); });
}

void CTransitionScreen::Show(CTransitions* runner, CDirectDrawSurface* screen, CDirectDrawSurface* backBuffer) {
  m_runner = runner;
  m_screen = screen;
  m_backBuffer = backBuffer;
  // Ended earlier in this pass, it is still linked with its end flag up; lowering the flag keeps it.
  m_endFlag = 0;
  // After the game-main task and the transitions, before the message windows.
  Start(TaskPriority::kDefault + 1);
}

uint32_t CTransitionScreen::Draw() {
  // In the frame a transition ends, the game-main task draws the new screen itself.
  if (!m_runner || !m_runner->IsRunning() || !m_screen || !m_backBuffer) {
    End();
    return 0;
  }
  m_backBuffer->BitBlt(0, 0, m_screen->GetWidth(), m_screen->GetHeight(), m_screen, 0, 0, 0);
  return 0;
}

CTransitionFamily::~CTransitionFamily() {
  if (CTask::Manager().Contains(&m_presenter)) CTask::Manager().Unlink(&m_presenter);
}

int CTransitionFamily::Execute(Command command, const ParsedTag& tag) {
  if (command == Command::kUpdate) return Update(tag);
  return CommandInfoOf(command).stopCode;
}

void CTransitionFamily::EndGame() {
  if (m_running && m_running->IsActive()) {
    // Without its owner the ending task calls nobody back.
    m_running->SetOwner(nullptr);
    m_runner->Stop();
  }
  m_running = nullptr;
  if (m_presenter.IsRunning()) m_presenter.End();
}

bool CTransitionFamily::PrepareScreens(CDirectDrawSurface& composition) {
  if (!composition.HasPixelMemory()) return false;
  const int w = composition.GetWidth(), h = composition.GetHeight(), format = composition.GetPixelFormat();
  for (CDirectDrawSurface* s : {&m_oldScreen, &m_screen}) {
    if (s->HasPixelMemory() && s->GetWidth() == w && s->GetHeight() == h && s->GetPixelFormat() == format) continue;
    s->Release();
    if (s->Create(w, h, DDSCAPS_SYSTEMMEMORY, format) != 0) return false;
  }
  m_oldScreen.BitBlt(0, 0, w, h, &composition, 0, 0, 0);
  // Shown until the transition draws its first frame.
  m_screen.BitBlt(0, 0, w, h, &composition, 0, 0, 0);
  return true;
}

void CTransitionFamily::ReportPicture(std::string_view fileName) {
  // The loaders look in the picture archives, then in the data folder: a name found in either is there,
  // so it could not be read.
  CFileSystem& files = Files();
  std::string name(fileName);
  bool there = !name.empty() && (files.HasImageEntry(name) || !FindDataFile(files.BaseDirectory(), name).empty());
  m_game.ReportAtTag(there ? "picture damaged" : "picture not found", fileName);
}

int CTransitionFamily::Update(const ParsedTag& tag) {
  // The scene as the commands since the last Update have left it: every move, scale change and fade at
  // its end, the screen shown so far kept as the old picture, the objects composed anew as the new one.
  CImageObjects& images = m_game.Get<CImageFamily>().Objects();
  images.FinishAnimations();
  const bool frameReady = m_backBuffer && m_backBuffer->HasPixelMemory();
  if (frameReady) images.EnsureCache(m_backBuffer->GetPixelFormat());
  CDirectDrawSurface& newScreen = images.Cache();
  const bool screensReady = PrepareScreens(newScreen);
  images.RecomposeCache();
  // Skipping: the draw pass of this frame shows the new screen.
  if (m_game.IsSkippingEffects()) return StopCode::kHandedOver;

  const std::string_view kindName = tag.Arg(0);
  const std::optional<TransitionKind> kind = TransitionKindFromName(kindName);
  if (!kind) {
    m_game.ReportAtTag("unknown transition; the new screen is shown at once", kindName);
    return StopCode::kHandedOver;
  }
  if (!m_runner || !frameReady || !screensReady) return StopCode::kHandedOver;

  TransitionRequest request;
  request.kind = *kind;
  request.duration = static_cast<uint32_t>(std::max(0, m_game.IntArgument(tag.Arg(1))));
  // Pattern covers the new screen tile by tile and never reads the old one.
  request.target = {&m_screen, *kind == TransitionKind::kPattern ? nullptr : &m_oldScreen, &newScreen};
  const std::string file(tag.Arg(2));
  if (TransitionNeedsMask(*kind)) request.maskFile = file.c_str();
  if (*kind == TransitionKind::kImageCross) request.direction = TransitionDirectionFromName(tag.Arg(3));
  if (*kind == TransitionKind::kPattern) {
    request.patternFile = file.c_str();
    request.patternCount = m_game.IntArgument(tag.Arg(3));
    request.tileWidth = m_game.IntArgument(tag.Arg(4));
    request.tileHeight = m_game.IntArgument(tag.Arg(5));
    // A pattern that is not there still runs the transition: the tiles then show the new screen.
    CFileSystem& files = Files();
    if (file.empty() || (!files.HasImageEntry(file) && FindDataFile(files.BaseDirectory(), file).empty()))
      ReportPicture(file);
  }

  switch (m_runner->Start(request)) {
    case TransitionStart::kStarted:
      // The game-main task leaves the task list until the transition's end starts it again.
      m_running = &m_runner->Task(*kind, request.direction);
      m_presenter.Show(m_runner, &m_screen, m_backBuffer);
      m_game.HandOver(*m_running);
      break;
    case TransitionStart::kMaskUnreadable:
      ReportPicture(file);
      break;
    case TransitionStart::kBadArguments:
      m_game.ReportAtTag("Pattern needs n of 0 or more and tiles of at least 1 x 1; the new screen is shown",
                         std::string(tag.Arg(3)) + ", " + std::string(tag.Arg(4)) + ", " + std::string(tag.Arg(5)));
      break;
    case TransitionStart::kNoScreen:
      break;
  }
  return StopCode::kHandedOver;
}

bool CTransitionFamily::FadeInFromScreen(uint32_t ms) {
  if (!m_runner || !m_backBuffer || !m_backBuffer->HasPixelMemory()) return false;
  CImageObjects& images = m_game.Get<CImageFamily>().Objects();
  images.EnsureCache(m_backBuffer->GetPixelFormat());
  images.RecomposeCache();
  CDirectDrawSurface& newScreen = images.Cache();
  if (!PrepareScreens(newScreen)) return false;
  // The old screen is what the shell showed last (the title, a replay screen), not a composition.
  m_oldScreen.BitBlt(0, 0, kScreenWidth, kScreenHeight, m_backBuffer, 0, 0, 0);
  m_screen.BitBlt(0, 0, kScreenWidth, kScreenHeight, m_backBuffer, 0, 0, 0);
  TransitionRequest request;
  request.kind = TransitionKind::kCross;
  request.duration = ms;
  request.target = {&m_screen, &m_oldScreen, &newScreen};
  if (m_runner->Start(request) != TransitionStart::kStarted) return false;
  m_running = &m_runner->Task(TransitionKind::kCross);
  m_presenter.Show(m_runner, &m_screen, m_backBuffer);
  m_game.HandOver(*m_running);
  return true;
}
