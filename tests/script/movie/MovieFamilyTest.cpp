// The movie commands: the story waits a movie's length (or until a click), a looping movie plays on under
// the image objects, pause and stop, the record, long names, and a save during a looping movie.
#include <gtest/gtest.h>

#include "MovieFixtures.h"
#include "movie/MovieDxShow.h"
#include "platform/Messages.h"
#include "script/ScriptTestUtil.h"
#include "script/image/ImageFamily.h"
#include "script/movie/MovieFamily.h"

using namespace scripttest;

namespace {

// A world whose data folder holds the disguised movie "op.bmp", with a player wired to the story.
struct MovieWorld {
  explicit MovieWorld(const std::string& script) : world({{"main.txt", S(script)}}) {
    movietest::WriteBytes(world.data.path() / "movie" / "op.bmp",
                          moviegen::Disguise(movietest::SmallMovie(), movietest::KeyPicture()));
    player.SetKeyPicture(movietest::KeyPicture());
    Family().SetPlayer(&player);
  }
  ~MovieWorld() { player.Stop(false); }
  CMovieFamily& Family() { return world.game.Get<CMovieFamily>(); }
  // Frames until the variable is set (at most limit); the count.
  int FramesUntil(std::string_view variable, int value = 1, int limit = 200) {
    int frames = 0;
    while (world.Int(variable) != value && frames < limit) {
      world.Frame();
      ++frames;
    }
    return frames;
  }
  void Click() {
    world.hooks.Dispatch(nullptr, platform::WM_LBUTTONDOWN, 0, 0);
    world.hooks.Dispatch(nullptr, platform::WM_LBUTTONUP, 0, 0);
  }

  CMovieDxShow player;  // before the world, whose task list it is linked into
  World world;
};

}  // namespace

TEST(MovieCommands, TheStoryWaitsForAMovieThatDoesNotLoop) {
  MovieWorld w("<ImageMovieLoad op.bmp, Once>\r\n<Mov a, 1>\r\n");
  w.world.Start();
  // Frame 1 starts the movie; it ends in the 32nd frame of its own, and the story goes on one frame later.
  EXPECT_EQ(w.FramesUntil("a"), 34);
  EXPECT_TRUE(w.player.IsFinished());
  EXPECT_EQ(w.Family().State().playing, 0);
  EXPECT_TRUE(w.world.logs.Boxes().empty());
}

TEST(MovieCommands, AClickEndsItEarlyUnlessTheScriptSaysNotToSkip) {
  MovieWorld skip("<ImageMovieLoad op.bmp>\r\n<Mov a, 1>\r\n");
  skip.world.Start();
  skip.world.Frame(5);
  EXPECT_TRUE(skip.Family().HoldsTheScene());
  skip.Click();
  EXPECT_EQ(skip.FramesUntil("a"), 2);

  MovieWorld keep(U8(u8"<ImageMovieLoad op.bmp, スキップしない>\r\n<Mov a, 1>\r\n"));
  keep.world.Start();
  keep.world.Frame(5);
  keep.Click();
  EXPECT_EQ(keep.FramesUntil("a"), 29);
}

TEST(MovieCommands, ALoopingMoviePlaysOnUnderTheObjectsWhileTheStoryGoesOn) {
  MovieWorld w(
      "<ImageMovieLoad op.bmp, Loop, pic.bmp>\r\n<Mov a, 1>\r\n<TW 4000>\r\n"
      "<ImageMoviePause ON>\r\n<Mov b, 1>\r\n<TW 100>\r\n<ImageMovieStop>\r\n<Mov n, 1>\r\n");
  ASSERT_EQ(w.world.Int("n"), 42);
  CDirectDrawSurface frame;
  ASSERT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
  w.player.SetFrame(&frame);
  w.world.game.Get<CImageFamily>().SetBackBuffer(&frame);
  w.world.Start();
  EXPECT_EQ(w.FramesUntil("a"), 2);
  const MovieRecord& record = w.Family().State().record;
  EXPECT_EQ(record.looping, 1);
  EXPECT_STREQ(record.file, "movie\\op.bmp");
  EXPECT_STREQ(record.picture, "pic.bmp");
  EXPECT_EQ(w.player.PictureName(), "pic.bmp");
  EXPECT_FALSE(w.Family().HoldsTheScene());
  // The movie's picture lies under the (absent) objects, centred on black.
  w.world.Frame(50);
  EXPECT_TRUE(w.Family().IsPlaying());
  EXPECT_FALSE(w.player.IsFinished());
  uint8_t* centre = frame.Lock() + 384 * frame.GetPitch() + 512 * 4;
  uint8_t* corner = frame.Lock();
  EXPECT_NE(centre[0] | centre[1] | centre[2], 0);
  EXPECT_EQ(corner[0] | corner[1] | corner[2], 0);
  frame.Unlock();
  frame.Unlock();

  EXPECT_GT(w.FramesUntil("b"), 60);
  EXPECT_TRUE(w.player.IsPaused());
  EXPECT_EQ(record.paused, 1);
  EXPECT_EQ(w.FramesUntil("n"), 4);
  EXPECT_TRUE(w.player.IsFinished());
  EXPECT_EQ(record.looping, 0);
  EXPECT_EQ(record.file[0], 0);
  w.world.Frame();
  EXPECT_EQ(w.Family().State().playing, 0);
  EXPECT_FALSE(w.Family().IsPlaying());
}

TEST(MovieCommands, ASaveDuringALoopingMovieRestoresIt) {
  MovieWorld w("<ImageMovieLoad op.bmp, Loop, pic.bmp>\r\n<ImageMoviePause ON>\r\n<TW 60000>\r\n");
  w.world.Start();
  w.world.Frame(3);
  ASSERT_TRUE(w.player.IsPaused());
  StateWriter out;
  w.Family().SaveState(out);
  const std::vector<uint8_t> saved = out.Bytes();
  EXPECT_EQ(saved.size(), 76u);  // the 72-byte record and the playing flag

  w.world.game.EndGame();
  EXPECT_TRUE(w.player.IsFinished());
  StateReader in(saved);
  ASSERT_TRUE(w.Family().RestoreState(in));
  EXPECT_FALSE(w.player.IsFinished());
  EXPECT_TRUE(w.player.IsLooping());
  EXPECT_TRUE(w.player.IsPaused());
  EXPECT_EQ(w.player.File(), "op.bmp");
  EXPECT_EQ(w.player.PictureName(), "pic.bmp");
  EXPECT_TRUE(w.player.Stream().HasPicture());  // shown at once
  EXPECT_EQ(w.Family().State().playing, 1);
  StateWriter again;
  w.Family().SaveState(again);
  EXPECT_EQ(again.Bytes(), saved);

  // A save without a looping movie stops the one that plays.
  StateWriter none;
  const MovieState empty;
  Fields(none, empty);
  StateReader noneIn(none.Bytes());
  ASSERT_TRUE(w.Family().RestoreState(noneIn));
  EXPECT_TRUE(w.player.IsFinished());
  EXPECT_EQ(w.Family().State().playing, 0);
  // A short record is reported as such.
  std::vector<uint8_t> cut(saved.begin(), saved.begin() + 40);
  StateReader cutIn(cut);
  EXPECT_FALSE(w.Family().RestoreState(cutIn));
}

TEST(MovieCommands, LongNamesAndMissingMoviesLetTheStoryGoOn) {
  MovieWorld w(
      "<ImageMovieLoad abcdefghijklmnopqrstuvwxyz.bmp>\r\n<Mov a, 1>\r\n"
      "<ImageMovieLoad none.bmp>\r\n<Mov b, 1>\r\n");
  // Each takes the frame it stops the story in and the frame in which its end is seen.
  w.world.Start();
  EXPECT_EQ(w.FramesUntil("a"), 3);
  EXPECT_TRUE(w.world.logs.Logged("movie name longer than the 25 bytes a save keeps"));
  EXPECT_EQ(w.FramesUntil("b"), 2);
  ASSERT_EQ(w.world.logs.Boxes().size(), 1u);
  EXPECT_EQ(w.world.logs.Boxes()[0], U8(u8"ERROR: ムービーファイルが見当たりません。"));
  EXPECT_TRUE(w.world.logs.Logged("movie/none.bmp"));
  EXPECT_EQ(w.Family().State().record.file[0], 0);
}

TEST(MovieCommands, WithoutAPlayerAMovieEndsAtOnce) {
  World world(
      {{"main.txt", S("<ImageMovieLoad op.bmp, Loop>\r\n<Mov a, 1>\r\n<ImageMovieLoad op.bmp>\r\n<Mov b, 1>\r\n")}});
  world.Start();
  world.Frame(3);
  EXPECT_EQ(world.Int("a"), 1);
  EXPECT_EQ(world.Int("b"), 0);
  world.Frame(2);
  EXPECT_EQ(world.Int("b"), 1);
}
