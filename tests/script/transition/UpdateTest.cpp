// Update as the game-main task runs it: the old and the new screen, the hand-over to a transition task
// and the resumption at its end, skip mode, the kinds, and what happens when a transition cannot start.
#include <gtest/gtest.h>

#include "ScreenTestUtil.h"

using namespace screentest;
using scripttest::S;

namespace {

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kBlack = 0;

// A red and a blue screen, and a grey mask of the screen's size.
void AddPictures(ScreenWorld& w) {
  w.Picture("red.bmp", kW, kH, {255, 0, 0, 255});
  w.Picture("blue.bmp", kW, kH, {0, 0, 255, 255});
  w.Picture("mask.bmp", kW, kH, {128, 128, 128, 255});
  w.Picture("pattern.bmp", 64, 64, {0, 255, 0, 255});
}

}  // namespace

// The story waits in a Cross of 100 ms (fully new after 128 ms) away from the task list; the screen goes
// from the old composition to the new, and the end puts the task back with the input cleared.
TEST(UpdateTest, CrossHandsTheScreenOverAndTheEndResumesTheScript) {
  ScreenWorld w(
      S("<ImageLoad 0, red.bmp, 0, 0>\r\n"
        "<Update Cross, 0>\r\n"
        "<ImageLoad 0, blue.bmp, 0, 0>\r\n"
        "<Update Cross, 100>\r\n"
        "<Mov a, 1>\r\n"
        "<TW 100000>\r\n"));
  AddPictures(w);
  w.Start();
  w.Frame();
  // The first frame kept the screen as it was (black) and the story is out of the task list.
  EXPECT_FALSE(w.game.IsRunning());
  EXPECT_EQ(w.At(0, 0), kBlack);
  EXPECT_EQ(w.FramesUntilResumed(), 1) << "Cross of 0 ms (1 ms) ends in the next frame";
  EXPECT_EQ(w.At(5, 5), kRed);
  // The story goes on in the next frame: red is now the old screen, and the frame still shows it.
  w.Frame();
  EXPECT_FALSE(w.game.IsRunning());
  EXPECT_EQ(PixelAt(w.game.Get<CTransitionFamily>().OldScreen(), 100, 100), kRed);
  EXPECT_EQ(w.At(100, 100), kRed);
  EXPECT_EQ(w.runner.Task(TransitionKind::kCross).Duration(), 100u);

  w.Frame();  // 33 ms in: level 66 of 255
  uint32_t mid = w.At(512, 384);
  EXPECT_GT(mid & 0xFF, 0u);
  EXPECT_GT(mid >> 16, 0u);
  w.game.Decide(0);  // a decide while the transition runs is not kept for the story
  w.Frame(2);        // 99 ms
  EXPECT_FALSE(w.game.IsRunning());
  EXPECT_EQ(w.Int("a"), 0) << "the script waits for the transition";
  w.Frame();  // 132 ms: the end
  EXPECT_TRUE(w.game.IsRunning());
  EXPECT_FALSE(w.runner.IsRunning());
  EXPECT_EQ(w.At(512, 384), kBlue);
  EXPECT_EQ(w.game.State().inputEvent, 0);
  w.Frame();
  EXPECT_EQ(w.Int("a"), 1);
}

// Every image animation jumps to its end before the screens are taken, and the duration may be a
// variable's name.
TEST(UpdateTest, AnimationsFinishAndTheDurationMayBeAVariable) {
  ScreenWorld w(
      S("<ImageLoad 0, red.bmp, 0, 0>\r\n"
        "<ImageLoad 1, blue.bmp, 0, 0>\r\n"
        "<ImageRate 1, 10>\r\n"
        "<ImageMove 1, 30, 500, 400>\r\n"
        "<ImageFade 0, 30, ON>\r\n"
        "<Update Cross, dur>\r\n"));
  AddPictures(w);
  w.Start();
  w.Frame();
  CImageObjects& images = w.game.Get<CImageFamily>().Objects();
  EXPECT_EQ(images.Object(1)->x, 500);
  EXPECT_EQ(images.Object(1)->move.active, 0);
  EXPECT_EQ(images.Object(0)->alpha, 255);
  EXPECT_EQ(w.runner.Task(TransitionKind::kCross).Duration(), 1000u);
  // The new screen: the red background at full opacity, the small blue square where the move ended.
  EXPECT_EQ(PixelAt(images.Cache(), 10, 10), kRed);
  EXPECT_EQ(PixelAt(images.Cache(), 510, 410), kBlue);
  // Cross at 1000 ms completes after 765 ms.
  EXPECT_EQ(w.FramesUntilResumed(), 24);
}

// Skipping, a kind that is none of the table's and a mask that is not there: no task, the new screen in
// the same frame, and the step loop still stops there. The two problems are script problems, reported
// once at their place however often a loop passes there.
TEST(UpdateTest, NoTransitionShowsTheNewScreenAtOnceAndStopsTheFrame) {
  struct Case {
    const char* update;
    bool skip;
    const char* logged;  // nothing for none
  };
  const Case cases[] = {
      {"<Update Cross, 1000>", true, nullptr},
      {"<Update MaskCross, 1000, missing.bmp>", true, nullptr},
      {"<Update Swirl, 1000>", false, "main.txt:3: unknown transition; the new screen is shown at once [Swirl]"},
      {"<Update MaskCross, 1000, missing.bmp>", false, "main.txt:3: picture not found [missing.bmp]"},
      {"<Update ImageBlind, 1000, bad.bmp>", false, "main.txt:3: picture damaged [bad.bmp]"},
      {"<Update Pattern, 1000, pattern.bmp, -1, 64, 64>", false,
       "main.txt:3: Pattern needs n of 0 or more and tiles of at least 1 x 1; the new screen is shown [-1, 64, 64]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    ScreenWorld w(S(std::string("[loop]\r\n"
                                "<ImageLoad 0, red.bmp, 0, 0>\r\n") +
                    c.update +
                    "\r\n"
                    "<Inc a>\r\n"
                    "<If loop, a<3>\r\n"));
    AddPictures(w);
    std::ofstream(w.data.path() / "bad.bmp", std::ios::binary)
        << imgtest::SolidBmp(64, 64, {1, 2, 3, 255}).substr(0, 100);
    w.Start();
    w.game.EditState().skipOn = c.skip ? 1 : 0;
    w.Frame();
    EXPECT_TRUE(w.game.IsRunning());
    EXPECT_FALSE(w.runner.IsRunning());
    EXPECT_EQ(w.At(300, 300), kRed);
    EXPECT_EQ(w.Int("a"), 0) << "the step loop stopped at Update";
    w.Frame(4);
    EXPECT_EQ(w.Int("a"), 3);
    std::vector<std::string> script;
    for (const std::string& line : w.logs.errors)
      if (line.rfind("main.txt:", 0) == 0) script.push_back(line);
    EXPECT_EQ(script, c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
  }
}

// The kind table: the task each name starts (any case), with its inputs.
TEST(UpdateTest, EachKindStartsItsTask) {
  struct Case {
    const char* update;
    TransitionKind kind;
    int direction;
    uint32_t duration;
  };
  const Case cases[] = {
      {"Cross, 500", TransitionKind::kCross, -1, 500},
      {"MASKCROSS, 500, mask.bmp", TransitionKind::kMaskCross, -1, 500},
      {"MaskCrossR, 500, mask.bmp", TransitionKind::kMaskCrossReverse, -1, 500},
      {"Waip, 500", TransitionKind::kWaip, -1, 500},
      {"circle, 500", TransitionKind::kCircle, -1, 500},
      {"Blind, 500", TransitionKind::kBlind, -1, 500},
      {"Water, 500", TransitionKind::kWater, -1, 3000},
      {"NoiseC, 500", TransitionKind::kNoise, -1, 500},
      {"ImageCross, 500, mask.bmp", TransitionKind::kImageCross, -1, 500},
      {"ImageCross, 500, mask.bmp, Left", TransitionKind::kImageCross, 0, 500},
      {"ImageCross, 500, mask.bmp, bottom", TransitionKind::kImageCross, 3, 500},
      {"ImageBlind, 500, mask.bmp", TransitionKind::kImageBlind, -1, 500},
      {"Pattern, 500, pattern.bmp, 0, 64, 64", TransitionKind::kPattern, -1, 500},
      // A pattern that is not there still runs (reported): the tiles show the new screen.
      {"Pattern, 500, nosuch.bmp, 3, 32, 32", TransitionKind::kPattern, -1, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.update);
    ScreenWorld w(S(std::string("<ImageLoad 0, blue.bmp, 0, 0>\r\n<Update ") + c.update + ">\r\n<Mov a, 1>\r\n"));
    AddPictures(w);
    w.Start();
    w.Frame();
    CUpdateTransition& task = w.runner.Task(c.kind, c.direction);
    EXPECT_TRUE(task.IsActive());
    EXPECT_EQ(task.Duration(), c.duration);
    EXPECT_FALSE(w.game.IsRunning());
    const bool pattern = c.kind == TransitionKind::kPattern;
    EXPECT_EQ(task.Target().oldPicture, pattern ? nullptr : &w.game.Get<CTransitionFamily>().OldScreen())
        << "Pattern never reads the old screen";
    EXPECT_EQ(task.Target().newPicture, &w.game.Get<CImageFamily>().Objects().Cache());
    EXPECT_EQ(w.logs.errors.size(), std::string(c.update).find("nosuch") != std::string::npos ? 1u : 0u);
    EXPECT_GT(w.FramesUntilResumed(), 0);
    EXPECT_EQ(w.At(700, 700), kBlue);
    w.Frame();
    EXPECT_EQ(w.Int("a"), 1);
  }
}

// The back buffer of the wide full screen is 1360 wide with the picture in its left 1024 columns: the
// transitions work on that picture (Waip opens at its centre) and leave the rest alone.
TEST(UpdateTest, AWiderBackBufferGetsTheTransitionInItsPicture) {
  ScreenWorld w(S("<ImageLoad 0, red.bmp, 0, 0>\r\n"
                  "<Update Cross, 0>\r\n"
                  "<ImageLoad 0, blue.bmp, 0, 0>\r\n"
                  "<Update Waip, 1000>\r\n"
                  "<Mov a, 1>\r\n"),
                1360);
  AddPictures(w);
  w.frame.FillRect(1024, 0, 336, kH, 0, 255, 0);
  w.Start();
  w.Frame(3);
  ASSERT_TRUE(w.runner.Task(TransitionKind::kWaip).IsActive());
  w.Frame();  // 33 ms: the centre has opened, the corners are old
  const uint32_t centre = w.At(512, 384);
  EXPECT_GT(centre & 0xFF, 0x80u);
  EXPECT_EQ(w.At(20, 20), kRed);
  EXPECT_EQ(w.At(1100, 384), 0x00FF00u);
  EXPECT_GT(w.FramesUntilResumed(), 0);
  EXPECT_EQ(w.At(20, 20), kBlue);
  EXPECT_EQ(w.At(1100, 384), 0x00FF00u);
}

// Water lasts 3000 ms whatever the script says (its steps end it at 2805 ms).
TEST(UpdateTest, WaterIgnoresTheDuration) {
  ScreenWorld w(S("<ImageLoad 0, red.bmp, 0, 0>\r\n<Update Water, 500>\r\n<Mov a, 1>\r\n"));
  AddPictures(w);
  w.Start();
  w.Frame();
  // 33 ms a frame: the 85th frame after the start is at 2805 ms.
  EXPECT_EQ(w.FramesUntilResumed(), 85);
}

// The end of the game while a transition runs ends the transition and leaves the task out of the list.
TEST(UpdateTest, EndingTheGameEndsTheTransition) {
  ScreenWorld w(S("<ImageLoad 0, red.bmp, 0, 0>\r\n<Update Blind, 1000>\r\n<Mov a, 1>\r\n"));
  AddPictures(w);
  w.Start();
  w.Frame(3);
  ASSERT_TRUE(w.runner.IsRunning());
  w.game.EndGame();
  EXPECT_FALSE(w.runner.IsRunning());
  w.Frame();
  EXPECT_FALSE(w.game.IsRunning());
  EXPECT_EQ(w.Int("a"), 0);
}
