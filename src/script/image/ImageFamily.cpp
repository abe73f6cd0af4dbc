// The image-object family joined to the game-main task.
#include "script/image/ImageFamily.h"

#include <algorithm>
#include <vector>

#include "graphics/DirectDrawSurface.h"
#include "platform/Sjis.h"
#include "resource/FileSystem.h"
#include "script/GameMain.h"
#include "script/choice/ChoiceFamily.h"
#include "script/image/ImageCommands.h"
#include "script/movie/MovieFamily.h"

namespace {

// The tables are optional for a game: a missing one is simply empty, not an error.
bool Present(const std::string& name) {
  return Files().FileExists(name, kKindData) != 0;
}

}  // namespace

CImageFamily::CImageFamily(CGameMain& game) : m_game(game), m_objects(this) {
  // The objects write the animating flag and the letterbox values straight into m_state through
  // these pointers, so SaveState finds the current values there without asking the objects.
  m_objects.BindState(&m_state.animating, &m_state.letterbox.target, &m_state.letterbox.level);
}

void CImageFamily::SetTables(const ImageTables& tables) {
  // A null entry leaves the earlier pointer in place. Only pointers are kept, so each table has to
  // outlive its use here.
  if (tables.aliases) m_tables.aliases = tables.aliases;
  if (tables.preload) m_tables.preload = tables.preload;
  if (tables.eventCgs) m_tables.eventCgs = tables.eventCgs;
}

void CImageFamily::EnsureTables() {
  if (m_own.loaded) return;
  // Set before loading, so the files are looked for once per family; later games reuse the result
  // even when a file was absent.
  m_own.loaded = true;
  if (!m_tables.aliases) {
    if (Present(CImageAliasTable::DefaultFileName())) m_own.aliases.Load(CImageAliasTable::DefaultFileName());
    // Set even when no file was found: the objects then get an empty table instead of null.
    m_tables.aliases = &m_own.aliases;
  }
  if (!m_tables.preload) {
    std::string name = sjis(u8"先読みアニメリスト.csv");
    if (Present(name)) m_own.preload.Load(name.c_str());
    m_tables.preload = &m_own.preload;
  }
  if (!m_tables.eventCgs) {
    if (Present(CEventCgList::DefaultFileName())) m_own.eventCgs.Load(CEventCgList::DefaultFileName());
    m_tables.eventCgs = &m_own.eventCgs;
  }
}

int CImageFamily::Execute(Command command, const ParsedTag& tag) {
  return ExecuteImageCommand(m_objects, command, tag);
}

void CImageFamily::StartGame() {
  EnsureTables();
  if (Present(CThumbnailOverlays::kFileName))
    m_overlays.Load();
  else
    m_overlays.Clear();
  m_objects.Create(CImageObjects::kInitialCount);
  // The objects are composed in the draw pass, before the message layer draws over them.
  m_game.SetCallback(CTaskNode::kDrawPass, [this] {
    // The pointer is read at each draw, so the back buffer may be set or exchanged after the game
    // has started.
    if (m_backBuffer && m_backBuffer->HasPixelMemory()) m_objects.UpdateFrame(*m_backBuffer);
    return 0u;
  });
}

void CImageFamily::SaveState(StateWriter& out) const {
  Fields(out, m_state);
  out.Field(static_cast<int32_t>(m_objects.Count()));
  for (int n = 0; n < m_objects.Count(); ++n) {
    const ImageObjectRecord record = m_objects.Record(n);
    Fields(out, record);
  }
}

bool CImageFamily::RestoreState(StateReader& in) {
  Fields(in, m_state);
  int32_t count = 0;
  in.Field(count);
  // The clamp bounds the allocation whatever the stream holds: a count of -3 gives no records, a
  // huge one gives kMaxObjects.
  std::vector<ImageObjectRecord> records(static_cast<size_t>(std::clamp(count, 0, CImageObjects::kMaxObjects)));
  for (ImageObjectRecord& record : records) Fields(in, record);
  m_state.letterbox.target = m_state.letterbox.target ? 1 : 0;
  m_state.letterbox.level = std::clamp(m_state.letterbox.level, 0, 255);
  // Restore sets the flag again for animated, rotating or scrolling objects. Moves, fades and
  // shakes are not part of a record, so they do not resume.
  m_state.animating = 0;
  // Has to follow the letterbox corrections, because Restore composes the cache and draws the
  // letterbox at the level held in m_state.
  m_objects.Restore(records);
  return in.Ok();
}

int32_t CImageFamily::IntArgument(std::string_view text) {
  return m_game.IntArgument(text);
}

void CImageFamily::SetTimedWait(uint32_t ms) {
  m_game.SetTimedWait(ms);
}

bool CImageFamily::IsSkipping() {
  return m_game.IsSkippingEffects();
}

void CImageFamily::DrawMaskChoiceHover(CDirectDrawSurface& frame) {
  m_game.Get<CChoiceFamily>().DrawMaskHover(frame);
}

bool CImageFamily::IsMoviePlaying() {
  return m_game.Get<CMovieFamily>().IsPlaying();
}

void CImageFamily::DrawMovieFrame(CDirectDrawSurface& frame) {
  m_game.Get<CMovieFamily>().DrawFrame(frame);
}

void CImageFamily::PictureProblem(PictureLoad problem, std::string_view fileName) {
  m_game.ReportAtTag(problem == PictureLoad::kDamaged ? "picture damaged" : "picture not found", fileName);
}
