// The movie player task.
#include "movie/MovieDxShow.h"

#include <algorithm>
#include <system_error>

#include "core/DebugLog.h"
#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "graphics/PixelSimd.h"
#include "graphics/SurfaceRegistry.h"
#include "graphics/image/ImageLoaders.h"
#include "platform/Backend.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "resource/Archive.h"
#include "resource/FileNames.h"
#include "resource/FileSystem.h"
#include "sound/SoundManager.h"

namespace {

// Plays one movie at a time from the movie folder. Play checks the name, opens the source, undoes
// a disguise, hands the result to the stream and starts the task. The update pass then moves the
// stream along the engine clock and converts pictures into a memory surface, which the draw pass
// or a caller of DrawFrame copies to its target. Stop closes the stream but leaves that surface
// alone, so the last picture can still be drawn.
bool EqualAsciiNoCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The entry of `dir` named `name` (UTF-8) without regard to ASCII case; empty when there is none.
std::filesystem::path FindEntry(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::path exact = dir / name;
  // The exact spelling wins when several entries differ only in case, and it saves the scan of the
  // folder.
  if (std::filesystem::exists(exact, ec)) return exact;
  // With the error code, a folder that cannot be opened gives an empty range instead of an
  // exception, and the search ends with the empty path.
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (EqualAsciiNoCase(entry.path().filename().string(), name)) return entry.path();
  return {};
}

}  // namespace

std::string CMovieDxShow::MissingText() {
  return sjis(u8"ムービーファイルが見当たりません。");
}

std::string CMovieDxShow::InitErrorText() {
  return sjis(u8"ムービー再生で初期化エラーが発生しました。");
}

CMovieDxShow::CMovieDxShow() {
  m_name = "CMovieDxShow";
  m_description = "CMovieDxShow::" + sjis(u8"【ムービー】");
  SetCallback(kUpdatePass, [this] {
    Update();
    return 0u;
  });
  SetCallback(kDrawPass, [this] {
    Draw();
    return 0u;
  });
  // What FFmpeg says of a damaged file is for the developer's log.
  platform::MovieStream::SetLogSink([](const std::string& line) { DebugLog().Printf("%s\n", line.c_str()); });
}

CMovieDxShow::~CMovieDxShow() {
  m_stream.Close();
}

void CMovieDxShow::SetKeyPicture(std::vector<uint8_t> key) {
  m_key = std::move(key);
  // Set even for an empty key, so LoadKey does not go to the archives after a key was given.
  m_keySet = true;
}

bool CMovieDxShow::LoadKey() {
  if (!m_keySet) {
    // Marked before the search, so a picture that is absent or unreadable is looked for only once;
    // later calls answer from m_key as it was left.
    m_keySet = true;
    const std::string name = sjis(u8"鍵.bmp");
    uint32_t size = 0;
    if (CArchive* archive = Files().FindImageArchive(name); archive && archive->GetSize(name, size) && size > 0) {
      m_key.resize(size);
      // A failed read empties the buffer again, or the sized but unfilled bytes would pass for a
      // key.
      if (!archive->Read(name, m_key.data(), m_key.size())) m_key.clear();
    }
  }
  return !m_key.empty();
}

std::filesystem::path CMovieDxShow::FindInFolder(const std::string& sjisName) const {
  // The folder itself is also matched without regard to case, so "Movie" is found too.
  std::filesystem::path folder = FindEntry(Files().BaseDirectory(), kFolder);
  if (folder.empty()) return {};
  return FindEntry(folder, platform::SjisToUtf8(sjisName));
}

// Logs the detail, shows the message box and gives `kind` back, so that Play can refuse in a
// single return statement.
MoviePlay CMovieDxShow::Refuse(MoviePlay kind, const std::string& name, const std::string& why) {
  const std::string shown = std::string(kFolder) + "/" + name + " (" + why + ")";
  if (kind == MoviePlay::kMissing) {
    GameErrorLog().ReportDetail(sjis(u8"[×]ムービーファイルが見当たりません"), shown);
    platform::ShowMessageBox(kMissingCaption, MissingText(), platform::MessageBoxIcon::Error);
  } else {
    GameErrorLog().ReportDetail(sjis(u8"[×]ムービーを再生できません"), shown);
    platform::ShowMessageBox(kInitErrorCaption, InitErrorText(), platform::MessageBoxIcon::Error);
  }
  return kind;
}

MoviePlay CMovieDxShow::Play(std::string_view file, bool toScreen, CDirectDrawSurface* target) {
  if (m_moviesOff) {
    m_toScreen = toScreen;
    // A caller that waits on IsFinished can go on at once.
    m_finished = true;
    return MoviePlay::kMoviesOff;
  }
  // The task is kept, so replacing a movie neither runs the end callback nor sets the completion
  // signal. The loop flag survives as well, so SetLoop may come before Play.
  Stop(true);
  m_toScreen = toScreen;
  // Must follow Stop, which clears the target.
  m_target = target;

  // Only files of the movie folder: the callers write "movie\NAME", and nothing else is looked at.
  std::string name(file);
  // "movie\op.bmp" becomes "op.bmp". The length test asks for at least one character after the
  // separator, so a bare "movie\" is left whole for the name check.
  if (name.size() > 6 && platform::SjisEqualNoCase(name.substr(0, 5), kFolder) && (name[5] == '\\' || name[5] == '/'))
    name = name.substr(6);
  if (!IsPlainFileName(name)) return Refuse(MoviePlay::kMissing, name, "not a file name of the movie folder");

  std::unique_ptr<platform::MovieSource> source;
  std::filesystem::path path = FindInFolder(name);
  bool disguised = HasExtension(name, "bmp") != 0;
  if (path.empty() && disguised) {
    // The played form left beside it (a run stopped while the original rewrote it in place).
    path = FindInFolder(name.substr(0, name.size() - 4) + ".mpg");
    // "op.bmp" was looked for as "op.mpg", which is already the played form, so the key step below
    // is skipped.
    disguised = false;
  }
  if (path.empty()) return Refuse(MoviePlay::kMissing, name, "no such file");
  platform::MovieSourceResult opened = platform::OpenMovieFile(path, source);
  if (opened == platform::MovieSourceResult::kMissing) return Refuse(MoviePlay::kMissing, name, "no such file");
  if (opened != platform::MovieSourceResult::kOk) return Refuse(MoviePlay::kInitFailed, name, "cannot be read");
  if (disguised) {
    // A missing key is only logged here; Undisguise still runs with the empty key and decides
    // whether the movie can be played.
    if (!LoadKey()) DebugLog().Printf("CMovieDxShow: no key picture, %s is read as it is\n", name.c_str());
    if (platform::Undisguise(source, m_key) != platform::MovieSourceResult::kOk)
      return Refuse(MoviePlay::kInitFailed, name, "not disguised with the key picture");
  }
  platform::AudioDevice* device = m_device;
  if (!device && SoundManager().IsInitialised()) device = SoundManager().Device();
  platform::MovieOpenResult result = m_stream.Open(std::move(source), device, m_limits);
  if (result != platform::MovieOpenResult::kOk)
    return Refuse(MoviePlay::kInitFailed, name, platform::MovieOpenResultText(result));
  const int format = m_frame ? m_frame->GetPixelFormat() : SurfaceRegistry().GetFormatCode();
  m_surface.Release();
  // The old picture went with the surface, so DrawFrame must answer false until a new one is
  // converted. Refusals further up leave the previous movie's last picture in place.
  m_hasPicture = false;
  if (m_surface.Create(m_stream.Width(), m_stream.Height(), DDSCAPS_SYSTEMMEMORY, format) != 0) {
    // The stream is already open here; left so, HasMovie would report a movie that Play has
    // refused.
    m_stream.Close();
    return Refuse(MoviePlay::kInitFailed, name, "no memory for its pictures");
  }
  m_surfaceCurrent = false;

  // A Stop earlier in this frame does not end the movie that starts now.
  m_endFlag = 0;
  CTask::Start(kPriority);
  m_clickAccept = 1;
  m_completed = false;
  m_paused = false;
  // Loop and mute are held in members because they can be set while no movie is open; each new
  // movie gets them before it runs.
  m_stream.SetLooping(m_loop);
  m_stream.SetMuted(m_muted);
  m_stream.SetVolume(0);
  m_stream.Run(EngineNow());
  m_file = name;
  m_finished = false;
  return MoviePlay::kStarted;
}

void CMovieDxShow::Stop(bool keepTask) {
  m_stream.Close();
  // The IsRunning test keeps a second Stop from ending the task again. Completion and loop flag
  // are settled before End, so an end callback finds them in their final state.
  if (!keepTask && IsRunning()) {
    m_completed = true;
    m_loop = false;
    End();
  }
  m_finished = true;
  m_paused = false;
  m_target = nullptr;
  m_file.clear();
  // The last picture stays for DrawFrame until the next movie: the scene shows it in the frame in which
  // the story learns of the end.
  m_surfaceCurrent = false;
}

void CMovieDxShow::Pause() {
  // A repeated Pause is ignored, so the stream is not given a second, later pause time.
  if (!m_stream.IsOpen() || m_paused) return;
  m_paused = true;
  m_stream.Pause(EngineNow());
}

void CMovieDxShow::Resume() {
  if (!m_stream.IsOpen() || !m_paused) return;
  m_paused = false;
  m_stream.Run(EngineNow());
}

void CMovieDxShow::SetLoop(bool loop) {
  m_loop = loop;
  m_stream.SetLooping(loop);
}

void CMovieDxShow::SetPicture(std::string_view name) {
  m_picture.Release();
  m_pictureName = std::string(name);
  if (!m_pictureName.empty()) LoadSurface(m_pictureName.c_str(), &m_picture);
}

void CMovieDxShow::SetMuted(bool muted) {
  m_muted = muted;
  m_stream.SetMuted(muted);
}

void CMovieDxShow::ConvertPicture() {
  if (!m_stream.HasPicture()) return;
  uint8_t* pixels = m_surface.Lock();
  // Without a picture or a lock, m_surfaceCurrent stays as it was; while it is false, Update tries
  // again in its next pass.
  if (!pixels) return;
  m_surfaceCurrent =
      m_stream.ConvertPicture(pixels, m_surface.GetPitch(), m_surface.GetPixelFormat(), pixel::SimdEnabled());
  // Once true it stays true for this movie: a later conversion that fails does not take the
  // picture away from DrawFrame.
  m_hasPicture = m_hasPicture || m_surfaceCurrent;
  m_surface.Unlock();
}

void CMovieDxShow::ShowFrameNow() {
  if (!m_stream.IsOpen()) return;
  // Unlike Update this also works on a paused movie, and it converts whether or not the stream
  // reports a new picture.
  m_stream.Update(EngineNow());
  ConvertPicture();
}

void CMovieDxShow::Update() {
  if (!m_stream.IsOpen() || m_paused) return;
  if (m_stream.Update(EngineNow())) m_surfaceCurrent = false;
  if (!m_surfaceCurrent) ConvertPicture();
  // Tested after the conversion, so the last picture reaches the surface before Stop closes the
  // stream.
  if (m_stream.IsEnded() && !m_loop) Stop(false);
}

void CMovieDxShow::Draw() {
  if (!m_toScreen || !m_stream.IsOpen()) return;
  CDirectDrawSurface* target = m_target ? m_target : m_frame;
  if (!target || !target->HasPixelMemory()) return;
  // A full-screen movie covers the screen from its first frame, black until its first picture.
  if (!DrawFrame(*target)) target->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 0, 0);
}

bool CMovieDxShow::DrawFrame(CDirectDrawSurface& target) {
  if (!m_hasPicture || !target.HasPixelMemory()) return false;
  // On a target 1280 wide only the left 1024 columns are used, and the centring below is worked
  // out within them.
  const int tw = std::min(target.GetWidth(), kScreenWidth), th = std::min(target.GetHeight(), kScreenHeight);
  const int vw = m_surface.GetWidth(), vh = m_surface.GetHeight();
  if (vw < tw || vh < th) target.FillRect(0, 0, tw, th, 0, 0, 0);
  // A 640 x 480 video on a 1024 x 768 target starts at (192, 144), with the fill above supplying
  // the black border.
  const int dx = vw < tw ? (tw - vw) / 2 : 0, dy = vh < th ? (th - vh) / 2 : 0;
  return target.BitBlt(dx, dy, std::min(vw, tw), std::min(vh, th), &m_surface, 0, 0, 0) == 0;
}

intptr_t CMovieDxShow::OnWindowMessage(platform::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool release =
      message == platform::WM_LBUTTONUP || (message == platform::WM_KEYUP && wParam == platform::VK_RETURN);
  // m_finished lets only the first release through; later ones, and those made during a loop or an
  // open dialog, go on to the base class.
  if (release && m_clickAccept && !m_loop && m_stream.IsOpen() && !m_finished && !(m_dialogOpen && m_dialogOpen())) {
    // The stream is told to finish but stays open: the task is ended by Update, through Stop, once
    // the stream reports its end. IsFinished is already true before that.
    m_stream.Finish();
    m_finished = true;
    return 1;
  }
  return CTask::OnWindowMessage(window, message, wParam, lParam);
}
