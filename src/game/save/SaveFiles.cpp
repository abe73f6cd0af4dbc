// Save and load: a snapshot serialized whole and written through the crash-safe writer; a file read whole,
// checked, and only then applied to a game torn down for it.
#include "game/save/SaveFiles.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "game/save/GameSettings.h"
#include "graphics/DirectDrawSurface.h"
#include "graphics/PixelFormat.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "script/GameMain.h"
#include "script/ReadFlags.h"
#include "script/SceneFamily.h"
#include "script/ScriptSource.h"
#include "script/choice/ChoiceFamily.h"
#include "script/effect/EffectFamily.h"
#include "script/image/ImageFamily.h"
#include "script/message/GlyphPainter.h"
#include "script/message/WindowFamily.h"
#include "script/movie/MovieFamily.h"
#include "script/sound/SoundFamily.h"
#include "script/zoom/ZoomFamily.h"

namespace {

// Takes a snapshot of the running game into one SaveFileContents and puts such a snapshot back.
// Saving runs from WriteSaveFile through Capture, which gathers the state of the game's families,
// to serialization and the atomic write. Loading runs from LoadSaveFile through ReadLoadable,
// which parses and checks, to Apply, which restarts the script and hands the families their state
// as byte streams. The order matters: what can be refused is tested before the game is restarted,
// and the option file is written before a load and read after it. The header alone serves the
// date, thumbnail and title that a save list shows. Refusals mostly pass through Fail, which logs
// the message and keeps it for LastError.
template <size_t N>
void CopyText(char (&to)[N], std::string_view from) {
  std::memset(to, 0, N);
  // At most N - 1 bytes are copied, so the last zeroed byte stays as the terminator: 40 bytes into
  // a char[32] are cut to 31.
  std::memcpy(to, from.data(), std::min(from.size(), N - 1));
}

// The length stops at the first zero or at N, so a field filled to its last byte is still read
// within bounds. The view points into the array and must not outlive it.
template <size_t N>
std::string_view TextOf(const char (&text)[N]) {
  return std::string_view(text, strnlen(text, N));
}

// A family's state handed over as the bytes its own reader takes.
// The choices' sections of a save file, in the file's field order (which is not the family's own stream:
// the mask entry's unused byte sits after its colour there).
template <class Stream, class Mask>
void SaveMaskFields(Stream& s, Mask& e) {
  // One list serves both the writer and the reader, so the order of a saved entry and a loaded one
  // cannot drift apart. Moving a line changes the file layout.
  s.Field(e.hoverFile);
  s.Field(e.hoverX);
  s.Field(e.hoverY);
  s.Field(e.red);
  s.Field(e.green);
  s.Field(e.blue);
  s.Field(e.spare);
  s.Field(e.file);
  s.Field(e.label);
}

// Fits a stream to a section of fixed size: a shorter stream is padded with zeros, a longer one is
// cut at N. With 10 bytes and N of 16, the last 6 are zero.
template <size_t N>
void CopyBytes(const std::vector<uint8_t>& from, std::array<uint8_t, N>& to) {
  std::fill(to.begin(), to.end(), uint8_t{0});
  std::memcpy(to.data(), from.data(), std::min(from.size(), N));
}

// Each section gets its own writer, so its fields count from the start of its own array and a
// change in one does not shift the others. ChoicesOf reads the same fields in the same order; the
// two must be changed together.
void CaptureChoices(const ChoiceState& st, SaveChoiceSections& out) {
  StateWriter text;
  text.Field(st.choiceOpen);
  text.Field(st.cursor);
  for (const ChoiceEntry& e : st.entries) EntryFields(text, e);
  CopyBytes(text.Bytes(), out.text);
  StateWriter mask;
  mask.Field(st.hitMaskFile);
  for (const MaskEntry& e : st.masks) SaveMaskFields(mask, e);
  mask.Field(st.maskChoiceOpen);
  CopyBytes(mask.Bytes(), out.mask);
  StateWriter zap;
  zap.Field(st.zapOpen);
  for (const ZapEntry& e : st.zaps) EntryFields(zap, e);
  CopyBytes(zap.Bytes(), out.zap);
  StateWriter window;
  RecordField(window, st.area);
  CopyBytes(window.Bytes(), out.window);
}

// The choices as the save file holds them; what it does not hold (a countdown, the bar's animation)
// starts afresh.
ChoiceState ChoicesOf(const SaveChoiceSections& in) {
  ChoiceState st;
  StateReader text(in.text.data(), in.text.size());
  text.Field(st.choiceOpen);
  text.Field(st.cursor);
  for (ChoiceEntry& e : st.entries) EntryFields(text, e);
  StateReader mask(in.mask.data(), in.mask.size());
  mask.Field(st.hitMaskFile);
  for (MaskEntry& e : st.masks) SaveMaskFields(mask, e);
  mask.Field(st.maskChoiceOpen);
  StateReader zap(in.zap.data(), in.zap.size());
  zap.Field(st.zapOpen);
  for (ZapEntry& e : st.zaps) EntryFields(zap, e);
  StateReader window(in.window.data(), in.window.size());
  RecordField(window, st.area);
  // The file may hold any number in these flags; they are brought to 0 or 1, so a stored 5 becomes
  // 1.
  st.choiceOpen = st.choiceOpen ? 1 : 0;
  st.maskChoiceOpen = st.maskChoiceOpen ? 1 : 0;
  st.zapOpen = st.zapOpen ? 1 : 0;
  // None of the sections read above carries this flag, so it is derived from zapOpen.
  st.zap.active = st.zapOpen;
  return st;
}

// Lets a family take state through its own RestoreState instead of having its members set from
// here. The fill function must write exactly the fields that reader expects, in its order,
// including any leading count.
template <class Family, class Fill>
void RestoreFamily(Family& family, Fill fill) {
  StateWriter out;
  fill(out);
  StateReader in(out.Bytes());
  (void)family.RestoreState(in);  // the bytes are whole: made here from a checked file
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  return platform::ReadWholeFile(path, out);
}

}  // namespace

// Joins the parts without checking the name; the methods that open, test or remove a file call
// UsableName first.
std::filesystem::path CSaveFiles::PathOf(std::string_view name) const {
  return m_writeDir / kFolder / std::string(name);
}

// Keeps a name to a single component below the save folder: separators, a colon, "." and ".." are
// refused. The length may be 1 to 63 bytes.
bool CSaveFiles::UsableName(std::string_view name) {
  return !name.empty() && name.size() < 64 && name.find_first_of("/\\:") == std::string_view::npos && name != "." &&
         name != "..";
}

// Returns false in every case, so a caller can log, remember the message and refuse in one return
// statement.
bool CSaveFiles::Fail(std::string message) {
  m_lastError = std::move(message);
  GameErrorLog().Report(m_lastError);
  return false;
}

void CSaveFiles::Capture(SaveFileContents& c) {
  const InterpreterState& state = m_game.State();
  // Starting from a fresh value means that whatever is not filled below holds its default and
  // nothing from an earlier capture remains.
  c = SaveFileContents{};
  std::vector<uint8_t> xrgb;
  int width = 0, height = 0;
  // The buffer must hold four bytes for each pixel, so a 640 x 480 picture needs 1,228,800. With
  // no hook, a failed capture or a shorter buffer the thumbnail keeps its initial value.
  if (m_hooks.captureScreen && m_hooks.captureScreen(xrgb, width, height) &&
      xrgb.size() >= size_t(width) * size_t(height) * 4)
    MakeSaveThumbnail(xrgb.data(), width, height, c.header.thumbnail);
  c.header.date = SaveDateOf(EngineLocalTime());
  const MessageWindowsState& windows = m_game.Get<CWindowFamily>().State();
  // Only 0 to 2 index a window; a current window of -1 or 3 is saved as 0. The same number picks
  // the preview text and is what Apply sets as the current window.
  const int active = state.currentWindow >= 0 && state.currentWindow < 3 ? state.currentWindow : 0;
  MakeSavePreview(windows.windows[active], c.header.preview);
  CopyText(c.header.script, m_game.Script().Name());
  const SceneState& scene = m_game.Get<CSceneFamily>().State();
  std::memcpy(c.header.sceneTitle, scene.sceneTitle, sizeof c.header.sceneTitle);
  // The title is copied as raw bytes, so the last one is forced to zero to end the text whatever
  // the scene held.
  c.header.sceneTitle[sizeof c.header.sceneTitle - 1] = 0;

  c.position = state.position;
  c.callStack = state.callStack;
  CaptureChoices(m_game.Get<CChoiceFamily>().State(), c.choices);
  // The seam runs after the family's own capture and gets the filled sections, so it can replace
  // what was written there.
  m_seams->SaveChoices(c.choices);
  c.activeWindow = active;
  c.windows = windows;

  CImageObjects& objects = m_game.Get<CImageFamily>().Objects();
  c.images.resize(size_t(objects.Count()));
  for (int n = 0; n < objects.Count(); ++n) c.images[size_t(n)].record = objects.Record(n);
  const CZoomWindows& zooms = m_game.Get<CZoomFamily>().Windows();
  for (int n = 0; n < zooms.Count(); ++n) c.zooms.push_back(zooms.Window(n)->record);
  c.channels.assign(kSaveChannelCount, SaveChannelRecord{});
  const SoundState& sound = m_game.Get<CSoundFamily>().State();
  // Bounded by both lists: with fewer live channels than the file has places, the remaining
  // records keep their defaults.
  for (size_t n = 0; n < c.channels.size() && n < sound.channels.size(); ++n) {
    const ChannelRecord& from = sound.channels[n];
    SaveChannelRecord& to = c.channels[n];
    std::memcpy(to.file, from.fileName, sizeof to.file);
    to.playing = from.playing, to.paused = from.paused, to.loop = from.loop, to.muted = from.muted;
    to.fadedOut = from.fadedOut, to.loopPosition = from.loopPosition, to.volume = from.volume, to.pan = from.pan;
  }
  m_seams->SaveChannels(c.channels);
  // The seam receives the vector itself and could change its length; this brings it back to the
  // fixed number of channels.
  c.channels.resize(kSaveChannelCount);
  c.effects = m_game.Get<CEffectFamily>().State();
  c.ints = m_game.Vars().Ints();
  c.strings = m_game.Vars().Strings();

  c.systemIcons = scene.systemIconsOn;
  c.saveRun = scene.saveRequested;
  const MovieRecord& movie = m_game.Get<CMovieFamily>().State().record;
  c.movie.looping = movie.looping;
  c.movie.paused = movie.paused;
  std::memcpy(c.movie.path, movie.file, sizeof c.movie.path);
  std::memcpy(c.movie.picture, movie.picture, sizeof c.movie.picture);
  m_seams->SaveMovie(c.movie);
  // The file stores "usable" where the scene stores "off", so the value is inverted here and
  // inverted back in Apply: rightClickOff 1 is saved as 0.
  c.rightClickUsable = scene.rightClickOff ? 0 : 1;
  c.shortcutsUsable = scene.shortcutsOff ? 0 : 1;
  std::memcpy(c.face, scene.faceFile, sizeof c.face);
  c.face[sizeof c.face - 1] = 0;
}

// Every return of false comes before StartGameFromMemory, so a refusal leaves the running game in
// place. After that call the order is position and call stack, then the families with their seams,
// then variables, scene, movie and effects.
bool CSaveFiles::Apply(const SaveFileContents& c) {
  const std::string script(TextOf(c.header.script));
  // The script is loaded first; the game is only torn down once it is there.
  std::string bytes;
  // When the save belongs to the script already running, its text is reused instead of loaded
  // again. The name comparison ignores case.
  if (m_game.Script().IsLoaded() && platform::SjisEqualNoCase(script, m_game.Script().Name())) {
    bytes = std::string(m_game.Script().Bytes());
  } else {
    ScriptSource probe;
    if (!probe.LoadScript(script)) return false;
    // The text is copied into the outer string because the probe is gone at the end of this block.
    bytes = std::string(probe.Bytes());
  }
  // A position equal to the size, the very end of the script, is accepted. A negative one converts
  // to a huge size_t and is refused by the same test.
  if (size_t(c.position) > bytes.size()) return false;

  m_game.StartGameFromMemory(script, bytes);
  // Set after the restart, which begins the script anew; setting the position earlier would put it
  // into the game that is being replaced.
  InterpreterState& state = m_game.EditState();
  state.position = c.position;
  state.callStack = c.callStack;
  state.currentWindow = c.activeWindow;

  {
    const ChoiceState choices = ChoicesOf(c.choices);
    RestoreFamily(m_game.Get<CChoiceFamily>(), [&](StateWriter& out) { Fields(out, choices); });
  }
  // Seams are called after the matching family is restored, so what they set is not overwritten by
  // it.
  m_seams->RestoreChoices(c.choices);
  RestoreFamily(m_game.Get<CWindowFamily>(), [&](StateWriter& out) { Fields(out, c.windows); });
  RestoreFamily(m_game.Get<CImageFamily>(), [&](StateWriter& out) {
    // The image stream begins with the family's own state, which the save does not carry; a
    // default one stands in front of the count and the records.
    const ImageFamilyState fresh;
    Fields(out, fresh);
    out.Field(static_cast<int32_t>(c.images.size()));
    for (const SaveImageEntry& e : c.images) Fields(out, e.record);
  });
  RestoreFamily(m_game.Get<CZoomFamily>(), [&](StateWriter& out) {
    // The count goes in front of the records so the reader knows how many follow; with no zoom
    // windows it is a plain 0.
    out.Field(static_cast<int32_t>(c.zooms.size()));
    for (const ZoomWindowRecord& z : c.zooms) Fields(out, z);
  });
  RestoreFamily(m_game.Get<CSoundFamily>(), [&](StateWriter& out) {
    out.Field(static_cast<int32_t>(c.channels.size()));
    for (const SaveChannelRecord& from : c.channels) {
      // The inverse of the copy in Capture. A field added to the channel record of the save has to
      // be added in both places, or it is lost on the way.
      ChannelRecord to;
      std::memcpy(to.fileName, from.file, sizeof to.fileName);
      to.playing = from.playing, to.paused = from.paused, to.loop = from.loop, to.muted = from.muted;
      to.fadedOut = from.fadedOut, to.loopPosition = from.loopPosition, to.volume = from.volume, to.pan = from.pan;
      Fields(out, to);
    }
  });
  m_seams->RestoreChannels(c.channels);

  // Variables by name, clamped to today's bounds; those the save lacks keep their definitions' values.
  // The global ones come from the option file read after the load.
  if (m_hooks.resetVariables) m_hooks.resetVariables();
  VariableStore& vars = m_game.Vars();
  for (const IntVariable& v : c.ints) {
    const std::string_view name = VariableStore::NameOf(v.name);
    // Global names are skipped although the save may list them, and so is a name with no variable
    // today, so an older save cannot create one.
    if (!VariableStore::IsGlobal(name) && vars.FindInt(name)) vars.SetInt(name, v.value);
  }
  for (const StringVariable& v : c.strings) {
    const std::string_view name = VariableStore::NameOf(v.name);
    if (!VariableStore::IsGlobal(name) && vars.FindString(name)) vars.SetString(name, TextOf(v.value));
  }

  CSceneFamily& sceneFamily = m_game.Get<CSceneFamily>();
  // Work starts from a copy of the scene as the restart left it, so the fields a save does not
  // hold keep those values when the whole state is written back.
  SceneState scene = sceneFamily.State();
  std::memcpy(scene.sceneTitle, c.header.sceneTitle, sizeof scene.sceneTitle);
  scene.systemIconsOn = c.systemIcons ? 1 : 0;
  scene.saveRequested = c.saveRun ? 1 : 0;
  scene.rightClickOff = c.rightClickUsable ? 0 : 1;
  scene.shortcutsOff = c.shortcutsUsable ? 0 : 1;
  std::memcpy(scene.faceFile, c.face, sizeof scene.faceFile);
  RestoreFamily(sceneFamily, [&](StateWriter& out) { Fields(out, scene); });
  sceneFamily.SetSystemIcons(scene.systemIconsOn != 0);

  SaveMovieRecord movie = c.movie;
  // CopyText clears its target first, so the source is taken from the contents and not from the
  // copy being changed.
  CopyText(movie.path, MovieBaseName(TextOf(c.movie.path)));
  RestoreFamily(m_game.Get<CMovieFamily>(), [&](StateWriter& out) {
    MovieState state;
    state.record.looping = movie.looping;
    state.record.paused = movie.paused;
    std::memcpy(state.record.file, movie.path, sizeof state.record.file);
    std::memcpy(state.record.picture, movie.picture, sizeof state.record.picture);
    // Only a looping movie with a file name is marked as playing. One that was played once is not
    // started again by a load.
    state.playing = movie.looping && movie.path[0] ? 1 : 0;
    Fields(out, state);
  });
  m_seams->RestoreMovie(movie);
  RestoreFamily(m_game.Get<CEffectFamily>(), [&](StateWriter& out) { Fields(out, c.effects); });

  // The restored page waits for a click unless a choice or the save screen of SaveRun holds it.
  state.clickWait = c.choices.ChoiceOpen() || c.choices.MaskChoiceOpen() || c.saveRun ? 0 : 1;
  // The read flags are moved to the restored script and position as well; without flags set,
  // nothing is told.
  if (m_readFlags) m_readFlags->SetPosition(script, c.position);
  return true;
}

bool CSaveFiles::WriteSaveFile(std::string_view name) {
  // Scene type 0 is the only one saved from. This is why EnterJumpMap writes its file before it
  // changes the type.
  if (m_game.State().sceneType != 0) return Fail("no save outside the story");
  if (!UsableName(name)) return Fail("unusable save file name");
  // Written whether or not the save succeeds later, since the global variables live in the option
  // file and Apply ignores those in a save.
  if (m_hooks.writeOptionFile) (void)m_hooks.writeOptionFile();  // a failure is logged there; the save goes on
  auto contents = std::make_unique<SaveFileContents>();
  Capture(*contents);
  std::error_code ec;
  // An existing folder is no error here, so this can run before each save.
  std::filesystem::create_directories(m_writeDir / kFolder, ec);  // a failure shows in the write below
  std::string error;
  const std::filesystem::path path = PathOf(name);
  if (!platform::WriteFileAtomic(path, SerializeSaveFile(*contents), &error))
    return Fail("cannot write " + path.string() + ": " + error);
  // Cleared only on success, so LastError is empty after a good save and otherwise names the
  // latest failure.
  m_lastError.clear();
  return true;
}

bool CSaveFiles::LoadSaveFile(std::string_view name) {
  if (m_game.State().sceneType != 0) return Fail("no load outside the story");
  if (!UsableName(name)) return Fail("unusable save file name");
  m_game.SetSkip(0);
  m_game.SetAuto(0);
  // The current settings and global variables go to disk first because Apply resets the variables;
  // readOptionFile fetches them again at the end. Without this write, changes since the last one
  // would be replaced by older values.
  if (m_hooks.writeOptionFile) (void)m_hooks.writeOptionFile();
  auto contents = std::make_unique<SaveFileContents>();
  // The script is checked before the game is touched: Apply fails only before its teardown.
  if (!ReadLoadable(name, *contents)) return false;
  // ReadLoadable has not looked at the script's text, so a text that fails to load or is shorter
  // than the saved position shows up only here.
  if (!Apply(*contents))
    return Fail("save file names a script that cannot be loaded or a position past its end: " + PathOf(name).string());
  // Loading any other save drops the selection save; loading the selection save itself keeps it.
  // The result is ignored because the load has already succeeded.
  if (name != kSelectionSave) (void)DeleteSaveFile(kSelectionSave);
  // Has to follow Apply, whose variable reset would otherwise wipe the globals just read.
  if (m_hooks.readOptionFile) m_hooks.readOptionFile();
  m_lastError.clear();
  return true;
}

bool CSaveFiles::SaveFileExists(std::string_view name) const {
  if (!UsableName(name)) return false;
  std::error_code ec;
  // The error_code form reports a failed query as false instead of throwing, and a folder of that
  // name does not count as a file.
  return std::filesystem::is_regular_file(PathOf(name), ec);
}

bool CSaveFiles::ReadSaveHeader(std::string_view name, SaveHeader& out) const {
  if (!UsableName(name)) return false;
  std::ifstream file(PathOf(name), std::ios::binary);
  if (!file) return false;
  std::string bytes(kSaveHeaderBytes, '\0');
  file.read(bytes.data(), std::streamsize(bytes.size()));
  // A file shorter than the header is refused before parsing, so the parser never sees the zero
  // filling of the buffer as data.
  if (size_t(file.gcount()) != bytes.size()) return false;
  return ParseSaveHeader(bytes, out);
}

CSaveFiles::Date CSaveFiles::DateOf(const SaveHeader& header) {
  Date date;
  // The stored year counts from 1900 and the month from 0: 125 and 0 become 2025 and 1. The other
  // fields are taken as they are.
  date.year = header.date.year + 1900;
  date.month = header.date.month + 1;
  date.day = header.date.day;
  date.hour = header.date.hour;
  date.minute = header.date.minute;
  date.second = header.date.second;
  return date;
}

CSaveFiles::Date CSaveFiles::ReadSaveDate(std::string_view name) const {
  auto header = std::make_unique<SaveHeader>();
  if (!ReadSaveHeader(name, *header)) return Date{};
  return DateOf(*header);
}

bool CSaveFiles::SaveFileLoadable(std::string_view name) {
  if (!UsableName(name)) return Fail("unusable save file name");
  auto contents = std::make_unique<SaveFileContents>();
  return ReadLoadable(name, *contents);
}

// Checks in order that the file can be read, that it parses, and that its script exists. The
// contents may be partly filled after a failure, so callers use them only on true. The position is
// left to Apply, which has the script's text.
bool CSaveFiles::ReadLoadable(std::string_view name, SaveFileContents& contents) {
  const std::filesystem::path path = PathOf(name);
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return Fail("save file not found: " + path.string());
  const SaveParse parsed = ParseSaveFile(bytes, contents);
  if (parsed != SaveParse::kOk) return Fail(std::string(SaveParseMessage(parsed)) + ": " + path.string());
  const std::string_view script = TextOf(contents.header.script);
  // Without the hook this check is skipped, and a missing script is noticed when Apply tries to
  // load it.
  if (m_hooks.scriptExists && !m_hooks.scriptExists(script))
    return Fail("save file names a script that does not exist: " + path.string() + " [" + std::string(script) + "]");
  return true;
}

bool CSaveFiles::DrawSaveThumbnail(std::string_view name, CDirectDrawSurface& target, int x, int y, int width,
                                   int height) const {
  auto header = std::make_unique<SaveHeader>();
  return ReadSaveHeader(name, *header) && DrawSaveThumbnail(*header, target, x, y, width, height);
}

bool CSaveFiles::DrawSaveThumbnail(const SaveHeader& header, CDirectDrawSurface& target, int x, int y, int width,
                                   int height) {
  if (!target.HasPixelMemory() || width <= 0 || height <= 0) return false;
  // The picture is made in the target's own pixel format, so the copy below needs no conversion; a
  // format of 0 is taken as 8888.
  const int format = target.GetPixelFormat() ? target.GetPixelFormat() : pixel::kFormat8888;
  CDirectDrawSurface picture;
  if (picture.Create(kSaveThumbnailWidth, kSaveThumbnailHeight, DDSCAPS_SYSTEMMEMORY, format) != 0) return false;
  uint8_t* pixels = picture.Lock();
  if (!pixels) return false;
  const int pitch = picture.GetPitch();
  const bool known = pixel::WithFormat(format, 0, [&](auto fmt) {
                       using F = decltype(fmt);
                       for (int row = 0; row < kSaveThumbnailHeight; ++row) {
                         // Thumbnail rows are packed at three bytes per pixel with no padding,
                         // while the surface's rows are a pitch apart, so the two offsets are
                         // computed separately.
                         const uint8_t* from = header.thumbnail.data() + size_t(row) * kSaveThumbnailWidth * 3;
                         uint8_t* to = pixels + ptrdiff_t(row) * pitch;
                         for (int col = 0; col < kSaveThumbnailWidth; ++col)
                           F::Store(to + col * F::kBytes, F::FromBgr(from + col * 3));
                       }
                       return 1;
                     }) != 0;
  // Unlocked before the format result is tested, so the early return for an unknown format does
  // not leave the surface locked.
  picture.Unlock();
  if (!known) return false;
  // At the thumbnail's own size a plain copy is enough; any other size is stretched.
  if (width == kSaveThumbnailWidth && height == kSaveThumbnailHeight)
    target.BitBlt(x, y, width, height, &picture, 0, 0, 0);
  else
    target.StretchBlt(x, y, width, height, &picture, 0, 0, kSaveThumbnailWidth, kSaveThumbnailHeight);
  CAlphaPlane& alpha = target.GetAlphaPlane();
  // The opaque area is clipped to the alpha plane. With x = -10 and width 100, columns 0 to 89 are
  // set; a rectangle wholly outside gives x0 >= x1 and writes nothing.
  const int x0 = std::max(x, 0), x1 = std::min(x + width, alpha.Width());
  for (int row = std::max(y, 0); row < std::min(y + height, alpha.Height()) && x0 < x1; ++row)
    std::memset(alpha.Row(row) + x0, 255, size_t(x1 - x0));
  return true;
}

bool CSaveFiles::DrawSaveTitle(std::string_view name, CDirectDrawSurface& target, int x, int y) {
  auto header = std::make_unique<SaveHeader>();
  if (!ReadSaveHeader(name, *header)) {
    // Clearing on failure removes the title of a previously shown slot.
    if (target.HasPixelMemory()) ClearToTransparentBlack(target);
    return false;
  }
  DrawSaveTitle(*header, target, x, y);
  return true;
}

void CSaveFiles::DrawSaveTitle(const SaveHeader& header, CDirectDrawSurface& target, int x, int y) {
  if (!target.HasPixelMemory()) return;
  ClearToTransparentBlack(target);
  m_game.Get<CWindowFamily>().Renderer().DrawString(target, x + 10, y + 10, TextOf(header.sceneTitle), 24,
                                                    TextColour{255, 255, 255});
}

bool CSaveFiles::DeleteSaveFile(std::string_view name) {
  if (!UsableName(name)) return false;
  std::error_code ec;
  std::filesystem::remove(PathOf(name), ec);
  // Removing a file that is not there sets no error and counts as success; an unusable name was
  // refused above.
  return !ec;
}

void CSaveFiles::SetLastSavedSlot(GameSettings& settings, int page, int slot) {
  // Page 12 with slot -5 is stored as page 9, slot -1. These are the ranges BringSettingsIntoRange
  // accepts for the two fields.
  settings.SetLastSaved(std::clamp(page, 0, 9), std::clamp(slot, -1, 9));
}

bool CSaveFiles::EnterJumpMap(std::string_view script) {
  // The story is kept first: WriteSaveFile refuses any scene type but 0, and after StartAt there
  // would be no story left to save. On failure this message replaces the more exact one in
  // LastError, which is already in the log.
  if (!WriteSaveFile(kJumpMapSave)) return Fail("the jump map is not entered: the story could not be kept");
  m_game.SetSceneType(7);
  static_cast<void>(m_game.StartAt(std::string(script) + ":top"));  // a missing label is logged
  return true;
}

void CSaveFiles::ReturnFromSideTrip() {
  // An ordinary load, so scene type must be 0 again by now, and a success also deletes the
  // selection save.
  if (LoadSaveFile(kJumpMapSave)) return;
  GameErrorLog().Report("the story kept before the jump map could not be loaded: back to the title");
  m_game.ReturnToTitle();
}
