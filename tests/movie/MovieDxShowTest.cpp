// The movie player: disguised movies played without a byte of the data folder changing (also when it is
// read-only), the played form left beside, movies switched off, the two messages, names that leave the
// movie folder, clicks that skip, looping, pausing, the picture on the frame, and the end callback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "MovieFixtures.h"
#include "TestSupport.h"
#include "core/EngineClock.h"
#include "core/GameErrorLog.h"
#include "core/Task.h"
#include "movie/MovieDxShow.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/ArchiveWriter.h"
#include "resource/FileSystem.h"
#include "resource/Keys.h"

namespace fs = std::filesystem;
using movietest::KeyPicture;
using movietest::SmallMovie;

namespace {

// Gives each test a temporary data folder, a headless backend, a virtual clock and a player joined
// to a task manager and a hook list. The engine finds most of these through process-wide pointers,
// which the constructor sets and the destructor clears so that no test inherits another's.
class MoviePlayer : public ::testing::Test {
 protected:
  // The log and backend come first so that trouble while opening the archives is caught, and the
  // closing check that errors is empty can see it.
  MoviePlayer() {
    m_log.Setup(1, nullptr, "");
    // An empty stamp keeps the recorded lines free of the time.
    m_log.stamp = [] { return std::string(); };
    m_log.observer = [this](const std::string& line) { errors.push_back(platform::SjisToUtf8(line)); };
    CGameErrorLog::SetCurrent(&m_log);
    backend.printBoxes = false;
    platform::SetCurrentBackend(&backend);
    // The archives: empty main ones, and the key picture in system.arc.
    for (const char* name : {"msg.arc", "gra.arc", "snd.arc", "dat.arc"}) Pack(name, {}, keys::kDefaultArchiveKey);
    Pack("sys.arc", {}, keys::kDefaultSystemKey);
    // The same key picture disguises the movies in PutDisguised, so the player can only undo the
    // disguise with what it reads here.
    Pack("system.arc", {{sjis(u8"鍵.bmp"), KeyPicture()}}, keys::kDefaultArchiveKey);
    m_files.SetBaseDirectory(dir.path());
    m_files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    EXPECT_TRUE(m_files.OpenArchives());
    CFileSystem::SetCurrent(&m_files);
    CTask::SetContext(&tasks, &hooks);
    SetEngineClock(&clock);
    EXPECT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    player.SetFrame(&frame);
    EXPECT_TRUE(errors.empty());
  }
  ~MoviePlayer() override {
    // The player stops while the task manager, hooks, clock and file system are still installed.
    // m_files and m_log are declared after player and so are destroyed before it, which is why
    // stopping cannot be left to the player's own destructor.
    player.Stop(false);
    tasks.RemoveAll();
    CTask::SetContext(nullptr, nullptr);
    SetEngineClock(nullptr);
    CFileSystem::SetCurrent(nullptr);
    CGameErrorLog::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
    std::error_code ec;
    // The read-only test takes away write permission, and the temporary folder can't be emptied
    // until it is back. The error_code form keeps a failure here from throwing out of a
    // destructor.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(dir / "movie", fs::perms::owner_all, fs::perm_options::add, ec);
  }

  void Pack(const std::string& file, const std::vector<ArchiveSource>& entries, std::string_view key) {
    std::string bytes, error;
    // A failed assertion returns from Pack only; the constructor carries on and meets the failure
    // again when it opens the archives.
    ASSERT_TRUE(BuildArchive(entries, 0, key, bytes, &error)) << error;
    movietest::WriteBytes(dir / file, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  void PutMovie(const std::string& name, const std::vector<uint8_t>& bytes) {
    movietest::WriteBytes(dir / "movie" / name, bytes);
  }
  void PutDisguised(const std::string& name) { PutMovie(name, moviegen::Disguise(SmallMovie(), KeyPicture())); }

  // One frame of the application: both passes, then the frame loop's 33 or 34 ms.
  void Frame(int count = 1) {
    for (int i = 0; i < count; ++i) {
      tasks.BeginFrame();
      tasks.RunPass(0);
      tasks.RunPass(1);
      tasks.EndFrame();
      // Three frames take exactly 100 ms: 33, 33, then 34. The tasks run before the clock moves,
      // so the first frame after Play sees no time gone by. m_frames is never reset within a test,
      // so the pattern continues across calls.
      clock.Advance(++m_frames % 3 == 0 ? 34 : 33);
    }
  }
  // Frames until the player has finished (at most limit).
  int PlayToEnd(int limit = 200) {
    int frames = 0;
    // The limit turns a movie that never ends into a wrong frame count instead of a hung test.
    while (!player.IsFinished() && frames < limit) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // Goes straight to the hooks, so its effect can be checked before another frame has run.
  void Message(uint32_t message, uintptr_t wParam = 0) { hooks.Dispatch(nullptr, message, wParam, 0); }
  bool Logged(std::string_view part) const {
    for (const std::string& line : errors)
      if (line.find(part) != std::string::npos) return true;
    return false;
  }

  testsupport::TempDir dir;
  platform::HeadlessBackend backend;
  std::vector<std::string> errors;
  CTaskManager tasks;
  CHookList hooks;
  platform::VirtualClock clock{1000};
  CDirectDrawSurface frame;
  CMovieDxShow player;

 private:
  CGameErrorLog m_log;
  CFileSystem m_files;
  int m_frames = 0;
};

// A u8 literal has its own character type in C++20; the bytes are taken over unchanged to compare
// with the text of the boxes.
std::string Utf8(std::u8string_view text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

// Reads a surface of four bytes per pixel and leaves out the fourth byte, so black is 0 whatever
// that byte holds. The coordinates aren't checked and must lie inside the surface.
uint32_t PixelAt(CDirectDrawSurface& surface, int x, int y) {
  uint8_t* p = surface.Lock() + ptrdiff_t(y) * surface.GetPitch() + x * 4;
  uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
  surface.Unlock();
  return v;
}

}  // namespace

TEST_F(MoviePlayer, ADisguisedMoviePlaysToItsEndAndTheDataFolderStaysAsItWas) {
  PutDisguised("op.bmp");
  // Taken after the movie is written, so any later difference comes from playing it.
  const auto before = movietest::Snapshot(dir.path());
  EXPECT_TRUE(player.IsFinished());
  ASSERT_EQ(player.Play("movie\\op.bmp", true, nullptr), MoviePlay::kStarted);
  EXPECT_FALSE(player.IsFinished());
  EXPECT_TRUE(player.IsRunning());
  EXPECT_EQ(player.File(), "op.bmp");
  EXPECT_EQ(player.m_description, "CMovieDxShow::" + sjis(u8"【ムービー】"));
  // The size is known as soon as Play returns, before a frame has run.
  EXPECT_EQ(player.VideoWidth(), 160);
  // One second of movie: its 30 pictures (from 11 ms to 1011 ms) end in the 32nd frame (at 1033 ms).
  EXPECT_EQ(PlayToEnd(), 32);
  EXPECT_TRUE(player.IsCompleted());
  // Finishing and leaving the task list are separate steps: the task is only gone after one more
  // frame.
  Frame();
  EXPECT_FALSE(player.IsRunning());
  EXPECT_EQ(movietest::Snapshot(dir.path()), before);
  // The undisguised movie must not appear on disk under its played name.
  EXPECT_FALSE(fs::exists(dir / "movie" / "op.mpg"));
  EXPECT_TRUE(errors.empty());
  EXPECT_TRUE(backend.shownBoxes.empty());
}

TEST_F(MoviePlayer, AReadOnlyDataFolderPlaysTheSame) {
  PutDisguised("op.bmp");
  // Read and execute are enough to list the folder and open its files; without write, no file can
  // be created in it.
  fs::permissions(dir / "movie", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(dir / "movie" / "op.bmp", fs::perms::owner_read);
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
  // The name differs in case from the file on disk and must still find it.
  ASSERT_EQ(player.Play("movie\\OP.BMP", false, nullptr), MoviePlay::kStarted);
  EXPECT_EQ(PlayToEnd(), 32);
  EXPECT_TRUE(errors.empty());
}

TEST_F(MoviePlayer, ThePlayedFormLeftBesideIsPlayedAsItIs) {
  PutMovie("op.mpg", SmallMovie());
  // Only op.mpg exists, yet the script's name op.bmp is asked for. The name also comes without its
  // folder here, which is accepted like "movie\op.bmp".
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  EXPECT_EQ(PlayToEnd(), 32);
  // A movie of another extension is played as it is.
  PutMovie("plain.MPG", SmallMovie());
  // Either slash separates the folder, and the case of the extension doesn't matter. The player is
  // started again without a frame in between to remove its finished task.
  EXPECT_EQ(player.Play("movie/plain.mpg", false, nullptr), MoviePlay::kStarted);
}

TEST_F(MoviePlayer, MoviesSwitchedOffPlayNothingAndSayNothing) {
  // The movie is present and playable, so the result can only come from the switch.
  PutDisguised("op.bmp");
  player.SetMoviesOff(true);
  EXPECT_EQ(player.Play("movie\\op.bmp", true, nullptr), MoviePlay::kMoviesOff);
  EXPECT_TRUE(player.IsFinished());
  EXPECT_FALSE(player.IsRunning());
  EXPECT_TRUE(backend.shownBoxes.empty());
  EXPECT_TRUE(errors.empty());
}

TEST_F(MoviePlayer, MissingDamagedAndForeignMoviesGiveTheirMessageAndPlayNothing) {
  // The fixed seed gives the same noise in each run.
  std::mt19937 random(1);
  std::vector<uint8_t> noise(4000);
  for (auto& b : noise) b = uint8_t(random());
  PutMovie("noise.mpg", noise);
  PutMovie("plain.bmp", SmallMovie());  // a ".bmp" that is not disguised
  std::vector<uint8_t> otherKey = KeyPicture();
  // One flipped bit is enough to make the disguise no longer fit the key picture in system.arc.
  otherKey[50] ^= 1;
  PutMovie("other.bmp", moviegen::Disguise(SmallMovie(), otherKey));
  // A playable movie outside the movie folder: the two names leading to it must give kMissing
  // because of where they point, not because nothing is there.
  movietest::WriteBytes(dir / "outside.mpg", SmallMovie());
  struct Case {
    const char* name;
    MoviePlay result;
  };
  const Case cases[] = {
      {"movie\\none.bmp", MoviePlay::kMissing},
      {"none.mpg", MoviePlay::kMissing},
      {"..\\outside.mpg", MoviePlay::kMissing},
      {"movie\\..\\outside.mpg", MoviePlay::kMissing},
      {"/etc/passwd", MoviePlay::kMissing},
      {"movie\\sub\\op.mpg", MoviePlay::kMissing},
      {"", MoviePlay::kMissing},
      {"movie\\noise.mpg", MoviePlay::kInitFailed},
      {"movie\\plain.bmp", MoviePlay::kInitFailed},
      {"movie\\other.bmp", MoviePlay::kInitFailed},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the sizes of 1 below mean one box and one log line per failed
    // Play.
    errors.clear();
    backend.shownBoxes.clear();
    EXPECT_EQ(player.Play(c.name, true, nullptr), c.result) << c.name;
    EXPECT_TRUE(player.IsFinished());
    EXPECT_FALSE(player.IsRunning());
    ASSERT_EQ(backend.shownBoxes.size(), 1u) << c.name;
    if (c.result == MoviePlay::kMissing)
      EXPECT_EQ(backend.shownBoxes[0], Utf8(u8"ERROR: ムービーファイルが見当たりません。"));
    else
      EXPECT_EQ(backend.shownBoxes[0], Utf8(u8"ERROR.DxShow: ムービー再生で初期化エラーが発生しました。"));
    ASSERT_EQ(errors.size(), 1u) << c.name;
  }
  errors.clear();
  static_cast<void>(player.Play("movie\\noise.mpg", true, nullptr));
  // The log names the file with a forward slash although it was asked for with a backslash, and
  // adds the reason that the box leaves out.
  EXPECT_TRUE(Logged("movie/noise.mpg (not an MPEG movie)"));
}

TEST_F(MoviePlayer, AClickOrEnterSkipsAMovieThatDoesNotLoop) {
  PutDisguised("op.bmp");
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  Frame(5);
  // Pressing the button does nothing; the release skips. The movie is finished as soon as the
  // message is handled, but its task stays until the next frame.
  Message(platform::WM_LBUTTONDOWN);
  EXPECT_FALSE(player.IsFinished());
  Message(platform::WM_LBUTTONUP);
  EXPECT_TRUE(player.IsFinished());
  Frame();
  EXPECT_FALSE(player.IsRunning());
  // A skipped movie counts as completed, just like one that ran to its end.
  EXPECT_TRUE(player.IsCompleted());

  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  Frame(2);
  Message(platform::WM_KEYUP, platform::VK_RETURN);
  EXPECT_TRUE(player.IsFinished());

  // Not while clicks are refused, a dialog is open, or the movie loops.
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  // The three conditions are tried one at a time, each lifted before the next is set, so each
  // refusal has a single cause.
  player.SetClickAccept(0);
  Message(platform::WM_LBUTTONUP);
  EXPECT_FALSE(player.IsFinished());
  player.SetClickAccept(1);
  bool dialog = true;
  player.SetDialogOpen([&] { return dialog; });
  Message(platform::WM_LBUTTONUP);
  EXPECT_FALSE(player.IsFinished());
  dialog = false;
  player.SetLoop(true);
  Message(platform::WM_LBUTTONUP);
  EXPECT_FALSE(player.IsFinished());
  player.SetLoop(false);
  // With nothing else in the way, the right button still doesn't skip; the left release after it
  // shows that the movie could be skipped.
  Message(platform::WM_RBUTTONUP);
  EXPECT_FALSE(player.IsFinished());
  Message(platform::WM_LBUTTONUP);
  EXPECT_TRUE(player.IsFinished());
}

TEST_F(MoviePlayer, ALoopingMovieNeverCompletesUntilStopped) {
  PutDisguised("op.bmp");
  player.SetLoop(true);
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  Frame(100);
  EXPECT_FALSE(player.IsFinished());
  EXPECT_FALSE(player.IsCompleted());
  // The 100th frame runs at 3300 ms, more than three rounds of the one-second movie. At 30
  // pictures a second that is about 99, so the count goes on across rounds instead of starting
  // again.
  EXPECT_GT(player.Stream().PictureCount(), 95u);
  // Stop keeping the task: finished, but the task and the loop stay.
  player.Stop(true);
  EXPECT_TRUE(player.IsFinished());
  EXPECT_TRUE(player.IsRunning());
  EXPECT_TRUE(player.IsLooping());
  EXPECT_FALSE(player.IsCompleted());
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  // Stopping without keeping the task also ends the loop and marks the movie completed, both of
  // which Stop(true) left alone.
  player.Stop(false);
  EXPECT_TRUE(player.IsCompleted());
  EXPECT_FALSE(player.IsLooping());
  Frame();
  EXPECT_FALSE(player.IsRunning());
}

TEST_F(MoviePlayer, PausingHoldsThePictureAndTheEnd) {
  PutDisguised("op.bmp");
  ASSERT_EQ(player.Play("op.bmp", false, nullptr), MoviePlay::kStarted);
  Frame(10);
  player.Pause();
  EXPECT_TRUE(player.IsPaused());
  const uint64_t shown = player.Stream().PictureCount();
  // Sixty frames are 2000 ms, twice the movie's length, so a pause that let movie time run on
  // would reach the end here.
  Frame(60);
  EXPECT_EQ(player.Stream().PictureCount(), shown);
  EXPECT_FALSE(player.IsFinished());
  player.Resume();
  // 10 frames before the pause and 22 after make the usual 32: the pause used up no movie time.
  EXPECT_EQ(PlayToEnd(), 22);
}

TEST_F(MoviePlayer, AFullScreenMovieIsCentredOnBlackInTheFrame) {
  PutDisguised("op.bmp");
  // A coloured frame shows that the black around the picture is really painted and not left over.
  frame.Fill(200, 10, 10);
  ASSERT_EQ(player.PlayFullScreen("op.bmp"), MoviePlay::kStarted);
  Frame();
  // For the 160x120 picture this gives left = 432 and top = 324.
  const int left = (1024 - 160) / 2, top = (768 - 120) / 2;
  EXPECT_EQ(PixelAt(frame, 0, 0), 0u);
  EXPECT_EQ(PixelAt(frame, left - 1, top), 0u);
  // PixelAt has to lock the surface, which a const reference doesn't allow; the pixels are only
  // read.
  CDirectDrawSurface& picture = const_cast<CDirectDrawSurface&>(player.MovieSurface());
  for (auto [x, y] : {std::pair{0, 0}, std::pair{80, 60}, std::pair{159, 119}})
    EXPECT_EQ(PixelAt(frame, left + x, top + y), PixelAt(picture, x, y));
  // Guards the comparisons above, which two black pictures would pass as well.
  EXPECT_NE(PixelAt(frame, left + 80, top + 10), 0u);
  // Drawn into a smaller target, its top left part.
  CDirectDrawSurface small;
  ASSERT_EQ(small.Create(64, 48, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  EXPECT_TRUE(player.DrawFrame(small));
  // (63, 47) is the last pixel of the small target. It matches the same position in the picture,
  // so the picture is cut off and neither scaled nor centred.
  EXPECT_EQ(PixelAt(small, 63, 47), PixelAt(picture, 63, 47));
}

TEST_F(MoviePlayer, TheEndRunsTheOwnersCallbackAsAnOpeningBeforeTheTitleWants) {
  PutDisguised("op.bmp");
  CTask title;
  int called = 0;
  player.SetOwner(&title);
  player.SetEndCallback([&] { ++called; });
  ASSERT_EQ(player.PlayFullScreen("op.bmp"), MoviePlay::kStarted);
  Frame(10);
  EXPECT_EQ(called, 0);
  Message(platform::WM_LBUTTONUP);
  Frame();
  // A skip runs the callback too, and only once.
  EXPECT_EQ(called, 1);
  EXPECT_TRUE(player.IsCompleted());
}
