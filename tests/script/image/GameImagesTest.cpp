// The image objects as the game-main task runs them: variables as arguments, waits, skip mode, the shared
// animating flag and letterbox, and the start and end of a game.
#include <gtest/gtest.h>

#include <fstream>

#include "ImageTestUtil.h"
#include "script/ScriptTestUtil.h"
#include "script/image/ImageFamily.h"

using scripttest::S;
using scripttest::World;

TEST(GameImagesTest, CommandsRunThroughTheInterpreter) {
  World w({{"main.txt", S(u8"<ImageLoad 1, a.bmp, 中>\r\n"
                          u8"<ImageFade 1, n, ON, ON>\r\n"
                          u8"<ImageMove 99, 30, 0, 0, ON>\r\n"
                          u8"<ImageMove 1, small, 7, 8, ON>\r\n"
                          u8"<RkoScope ON, ON>\r\n"
                          u8"<ImageMove 1, 30, 100, 200, ON>\r\n"
                          u8"<ImageVisible 2, ON>\r\n")}});
  std::ofstream(w.data.path() / "a.bmp", std::ios::binary) << imgtest::SolidBmp(100, 50, {1, 2, 3, 255});
  w.Start();
  w.Frame();
  CImageObjects& images = w.game.Get<CImageFamily>().Objects();
  EXPECT_EQ(images.Count(), 10);
  EXPECT_EQ(images.Object(1)->x, 512 - 50);
  EXPECT_EQ(images.Object(1)->y, 768 - 50);
  // "n" is 42: the fade runs 42 frames and the script waits 1400 ms.
  EXPECT_EQ(images.Object(1)->fade.duration, 42);
  EXPECT_EQ(w.game.State().timedWait.duration, 1400u);
  EXPECT_EQ(w.game.Get<CImageFamily>().State().animating, 1);
  EXPECT_EQ(images.Object(1)->move.active, 0) << "the script waits before the move";

  w.Frame(45);
  // The missing object's ImageMove went on at once; the next one waits "small" (5) frames.
  EXPECT_EQ(images.Object(1)->move.duration, 5);
  EXPECT_EQ(w.game.State().timedWait.duration, 166u);

  // Skip mode: the wait ends, and the last move lands at once and does not wait.
  w.game.EditState().skipOn = 1;
  w.Frame(2);
  EXPECT_EQ(w.game.Get<CImageFamily>().State().letterbox.level, 255);
  EXPECT_EQ(images.LetterboxLevel(), 255);
  EXPECT_EQ(images.Object(1)->x, 100);
  EXPECT_EQ(images.Object(1)->y, 200);
  EXPECT_EQ(images.Object(2)->visible, 1);

  w.game.EndGame();
  EXPECT_EQ(images.Count(), 0);
}

// A picture a command asks for that is missing or damaged is a script problem: one line per place, with
// the script's line, however often a loop passes there; the story goes on.
TEST(GameImagesTest, PicturesThatCannotBeShownAreReportedOncePerPlace) {
  World w({{"main.txt", S("[l]\r\n"
                          "<ImageLoad 0, nosuch.png>\r\n"
                          "<ImageLoad 1, bad.bmp>\r\n"
                          "<ImageLoad 2, a.bmp>\r\n"
                          "<Inc a>\r\n"
                          "<If l, a<3>\r\n")}});
  std::string bmp = imgtest::SolidBmp(100, 50, {1, 2, 3, 255});
  std::ofstream(w.data.path() / "a.bmp", std::ios::binary) << bmp;
  std::ofstream(w.data.path() / "bad.bmp", std::ios::binary) << bmp.substr(0, bmp.size() / 2);
  w.Start();
  w.RunToEnd();
  EXPECT_EQ(w.Int("a"), 3);
  std::vector<std::string> problems;
  for (const std::string& line : w.logs.errors)
    if (line.find("picture") != std::string::npos) problems.push_back(line);
  EXPECT_EQ(problems, (std::vector<std::string>{"main.txt:2: picture not found [nosuch.png]",
                                                "main.txt:3: picture damaged [bad.bmp]"}));
  EXPECT_TRUE(w.game.Get<CImageFamily>().Objects().Object(2)->surface->Picture().HasPixelMemory());
}
