// The message windows as the interpreter runs them: a decide during the reveal, the window commands with
// their stop codes and effects, WinClear and the backlog hook, the speaker line, the text log, the state
// a save keeps, the face picture and the message display task.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "MessageTestUtil.h"
#include "script/SceneFamily.h"
#include "script/ScriptTestUtil.h"
#include "script/message/SpeakerLine.h"
#include "script/message/TextLog.h"
#include "script/message/WindowFamily.h"

using scripttest::S;
using scripttest::U8;

namespace {

// Tests set speed after the Game is built and before it starts; the windows hold a pointer to this
// object, so the change reaches them.
struct TestSettings : IMessageSettings {
  int TextSpeed() const override { return speed; }
  int speed = 6;
};

// A game over its own data folder; with a target the windows draw on a 1024 x 768 frame.
struct Game {
  // The windows are handed pointers to members and callbacks that capture this, so a Game has to
  // stay where it was built and must not be copied or moved. With display false no target is set,
  // and the windows run without drawing.
  explicit Game(std::u8string_view scriptUtf8, bool display = true) : world({{"main.txt", S(scriptUtf8)}}) {
    if (display) {
      target.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888);
      Windows().SetTarget(&target);
    }
    Windows().SetSettings(&settings);
    // The callback stores the finished line and not the reference, since the record's contents
    // change as the story goes on.
    Windows().onBacklogPage = [this](const MessageWindowRecord& page) { backlog.push_back(TextLogLine(page)); };
    Windows().onPageShown = [this](const std::string& line) { shown.push_back(line); };
  }
  CWindowFamily& Windows() { return world.game.Get<CWindowFamily>(); }
  MessageWindowRecord& Record(int window = 0) { return Windows().Record(window); }
  // Binary mode keeps bitmap bytes unchanged, and the temporary stream closes at the end of the
  // statement, so the file is complete when the script asks for it.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(world.data.path() / name, std::ios::binary) << bytes;
  }
  // The page's characters as UTF-8 (line breaks as "|").
  std::string Text(int window = 0) {
    // The cells are joined as Shift-JIS and converted once at the end. An icon cell adds nothing
    // here, because its ch is empty.
    std::string sjisText;
    const MessageWindowRecord& r = Record(window);
    for (int i = 0; i < r.cellCount; ++i)
      sjisText += r.cells[i].kind == kCellBreak ? std::string("|") : std::string(r.cells[i].ch);
    return platform::SjisToUtf8(sjisText);
  }
  // Counts the cells whose own reveal step has reached kRevealShown. The record's revealed is a
  // separate number, so the two need not agree while cells are still appearing.
  int Revealed(int window = 0) {
    int n = 0;
    for (int i = 0; i < Record(window).cellCount; ++i) n += Record(window).cells[i].reveal == kRevealShown;
    return n;
  }

  scripttest::World world;
  CDirectDrawSurface target;
  TestSettings settings;
  std::vector<std::string> backlog;
  std::vector<std::string> shown;
};

}  // namespace

TEST(WindowFamilyTest, ADecideDuringTheRevealCompletesThePageAndTheNextAdvances) {
  Game game(u8"ABCDEFGHIJ<KW>\r\n<Inc a>\r\nMore<KW>\r\n");
  game.settings.speed = 0;  // one more cell every five frames
  game.world.Start();
  game.world.Frame(10);
  ASSERT_EQ(game.world.game.State().clickWait, 1);
  // Ten frames at one cell every five frames bring out two of the ten letters, so the decide that
  // follows arrives in the middle of the reveal.
  EXPECT_EQ(game.Record().revealed, 2);
  EXPECT_FALSE(game.Windows().IsRevealed(0));

  game.world.game.Decide(0);
  game.world.Frame();
  EXPECT_EQ(game.Revealed(), 10) << "the decide shows the whole page";
  EXPECT_EQ(game.world.game.State().clickWait, 1) << "and does not end the wait";
  // The extra frames show that the first decide is used up by the reveal: had it been kept for the
  // wait, the story would have reached Inc by now.
  game.world.Frame(5);
  EXPECT_EQ(game.world.Int("a"), 0);

  game.world.game.Decide(0);
  game.world.Frame(2);
  EXPECT_EQ(game.world.Int("a"), 1);
  // The two bars are the line break after KW and the one after the Inc tag. Neither tag takes the
  // break behind it away.
  EXPECT_EQ(game.Text(), "ABCDEFGHIJ||More") << "the window still holds the page: line breaks are text";
  EXPECT_FALSE(game.Windows().IsRevealed(0)) << "the page grew; its new cells start hidden";

  // At speed 9 the page is out in the frame after KW, and its last cell restarts the auto timer.
  Game fast(u8"Quick<KW>\r\n");
  fast.settings.speed = 9;
  fast.world.Start();
  fast.world.Frame();
  EXPECT_EQ(fast.Record().revealed, 5);
  EXPECT_EQ(fast.world.game.State().autoStart, fast.world.clock.Now() - 33);
}

TEST(WindowFamilyTest, ThePageRevealsWithoutATargetToo) {
  Game game(u8"Text<KW>\r\n<Inc a>\r\n", false);
  game.world.Start();
  game.world.Frame(15);
  EXPECT_TRUE(game.Windows().IsRevealed(0));
  EXPECT_FALSE(game.Windows().Display().TextSurface(0).HasPixelMemory()) << "no pictures without a target";
  // front() is safe to call in the message, because it is evaluated only when the check fails, and
  // then errors is not empty.
  EXPECT_TRUE(game.world.logs.errors.empty()) << game.world.logs.errors.front();
  game.world.game.Decide(0);
  game.world.Frame(2);
  EXPECT_EQ(game.world.Int("a"), 1);
}

TEST(WindowFamilyTest, WindowCommandsReturnTheirStopCodes) {
  Game game(u8"");
  game.world.Start();
  struct Case {
    std::u8string_view tag;
    int code;
  };
  // The tags run in this order in one game, so after the first one the others act on window 1. A
  // missing picture, an icon without a table and a tag in small letters still return the usual
  // code of their command.
  const Case cases[] = {
      {u8"<WinCurrent 1>", 6},
      {u8"<WinImage none.bmp>", 0},
      {u8"<WinMsgLength OFF>", 6},
      {u8"<WinDefFontColor 1, 2, 3>", 6},
      {u8"<WinDefFontSize 20>", 6},
      {u8"<WinFrame ON, OFF>", 6},
      {u8"<WinPos 0, 0>", 6},
      {u8"<WinMsgHome 0, 0>", 6},
      {u8"<WinClear>", 0},
      {u8"<WinFontColor 1, 2, 3>", 6},
      {u8"</WinFontColor>", 6},
      {u8"<WinFontSize 30>", 6},
      {u8"</WinFontSize>", 6},
      {u8"<WinNumber n>", 0},
      {u8"<WinString t>", 0},
      {u8"<WinRubi 字, じ>", 0},
      {u8"<WinEmo 星>", 0},
      {u8"<WinAlign 中>", 0},
      {u8"<WinOn OFF>", 6},
      {u8"<WinOff OFF>", 6},
      {u8"<KW>", 1},
      {u8"<TW 10>", 1},
      {u8"<winon off>", 6},
  };
  for (const Case& c : cases) EXPECT_EQ(game.world.game.Dispatch(S(c.tag)), c.code) << U8(c.tag);
}

TEST(WindowFamilyTest, WindowCommandsChangeTheCurrentWindow) {
  Game game(u8"");
  game.world.Start();
  CGameMain& g = game.world.game;
  auto run = [&](std::u8string_view tag) { return g.Dispatch(S(tag)); };
  // This reference is kept through all the commands below: they change the record in place, so
  // each check sees the newest values.
  MessageWindowRecord& w1 = game.Record(1);
  run(u8"<WinCurrent 1>");
  EXPECT_EQ(g.State().currentWindow, 1);
  // There are three windows, 0 to 2, so 3 is the first number out of range.
  run(u8"<WinCurrent 3>");
  EXPECT_EQ(g.State().currentWindow, 1) << "a window out of range changes nothing";

  run(u8"<WinPos 100, 200>");
  // A dash leaves the coordinate as it is: x stays 100 while y goes from 200 to 250.
  run(u8"<WinPos -, 250>");
  EXPECT_EQ(w1.windowX, 100);
  EXPECT_EQ(w1.windowY, 250);
  run(u8"<WinMsgHome 12, n>");  // n is 42
  EXPECT_EQ(w1.settings.originX, 12);
  EXPECT_EQ(w1.settings.originY, 42);

  run(u8"<WinDefFontColor 10, 20, 300>");
  // In a colour the dash does not bring in the default: the middle component ends as 255 and not
  // as the 20 set just before. The default itself had its 300 limited to 255.
  run(u8"<WinFontColor 1, -, 3>");
  EXPECT_EQ(w1.settings.defaultColour, (TextColour{10, 20, 255}));
  EXPECT_EQ(w1.settings.colour, (TextColour{1, 255, 3}));
  run(u8"</WinFontColor>");
  EXPECT_EQ(w1.settings.colour, (TextColour{10, 20, 255}));

  // The default size also becomes the current one, and both are limited: 5000 to kMaxFontSize, and
  // below -4 to kMinFontSize. The closing tag then goes back to the default, which is why
  // kMaxFontSize returns.
  run(u8"<WinDefFontSize 5000>");
  EXPECT_EQ(w1.settings.fontSize, kMaxFontSize);
  EXPECT_EQ(w1.settings.defaultFontSize2, kMaxFontSize);
  run(u8"<WinFontSize -4>");
  EXPECT_EQ(w1.settings.fontSize, kMinFontSize);
  EXPECT_EQ(w1.settings.fontSize2, kMinFontSize);
  run(u8"</WinFontSize>");
  EXPECT_EQ(w1.settings.fontSize, kMaxFontSize);

  run(u8"<WinAlign 右>");
  EXPECT_EQ(w1.settings.align, kAlignRight);
  EXPECT_EQ(game.Windows().Renderer().Geometry().align, kAlignRight) << "the text area is re-applied";
  // This word is not taken as an alignment, so the earlier one stays in force.
  run(u8"<WinAlign 上>");
  EXPECT_EQ(w1.settings.align, kAlignRight);
  // The flag is kept twice, in the settings and in the page. Clearing a page zeroes only the
  // page's copy, so both are checked.
  run(u8"<WinMsgLength ON>");
  EXPECT_EQ(w1.settings.vertical, 1);
  EXPECT_EQ(w1.vertical, 1);

  // Shown and hidden with the system buttons; the fade only when asked for and not while skipping.
  run(u8"<WinFrame ON, ON>");
  EXPECT_EQ(w1.settings.hidden, 0);
  EXPECT_EQ(w1.settings.fadeStep, 255);
  run(u8"<WinOff OFF>");
  EXPECT_EQ(w1.settings.hidden, 1);
  EXPECT_EQ(w1.settings.fadeStep, 0);
  EXPECT_EQ(g.Get<CSceneFamily>().State().systemIconsOn, 0);
  // The ON below asks for a fade, but with skipOn set fadeStep stays 0 and the window still
  // becomes visible. The flag is taken back afterwards so that it does not affect the commands
  // that follow.
  g.EditState().skipOn = 1;
  run(u8"<WinOn ON>");
  EXPECT_EQ(w1.settings.hidden, 0);
  EXPECT_EQ(w1.settings.fadeStep, 0);
  EXPECT_EQ(g.Get<CSceneFamily>().State().systemIconsOn, 1);
  g.EditState().skipOn = 0;

  // Text from variables, ruby and icons go to the current window.
  game.Windows().Renderer().Icons().LoadFromText(S(u8"n,name,file\r\n0,星,star.bmp\r\n"));
  run(u8"<WinNumber big, Full, Comma>");  // big is 0
  g.Vars().SetInt("big", -1234567);
  run(u8"<WinNumber big, full, comma>");
  run(u8"<WinNumber nosuch>");
  run(u8"<WinString n>");
  run(u8"<WinString t>");
  run(u8"<WinString nosuch>");
  run(u8"<WinRubi 星空, ほしぞら>");
  run(u8"<WinEmo 星>");
  run(u8"<WinEmo 月>");
  // Piece by piece: big as 0, then big as -1234567 with the options in small letters, n as 42, t
  // as abc, and the base of the ruby. The two commands naming an unknown variable add nothing.
  EXPECT_EQ(game.Text(1), U8(u8"０－１，２３４，５６７42abc星空"));
  EXPECT_EQ(w1.rubyCount, 1);
  // Both WinEmo commands added a cell, so the known icon is second from the end and the unknown
  // one is last.
  EXPECT_EQ(w1.cells[w1.cellCount - 2].kind, kCellIcon);
  EXPECT_EQ(w1.cells[w1.cellCount - 2].icon, 0);
  EXPECT_EQ(w1.cells[w1.cellCount - 1].icon, -1) << "an icon not in the table only takes its space";
  EXPECT_EQ(game.Record(0).cellCount, 0);
}

TEST(WindowFamilyTest, KwKeepsTheVoiceAndTheVerticalFlag) {
  Game game(u8"<WinMsgLength ON>\r\n<WinClear>\r\nA<KW>\r\n");
  game.Windows().voicePlaying = [] { return true; };
  game.world.Start();
  game.world.Frame();
  EXPECT_EQ(game.world.game.State().voiceAtClickWait, 1);
  EXPECT_EQ(game.Record().vertical, 1) << "WinClear cleared the page's flag; KW copies it from the settings";
}

TEST(WindowFamilyTest, WinClearHandsOnlyAPageWithCellsToTheBacklog) {
  Game game(
      u8"<WinPos 5, 6>\r\n<WinClear>\r\n【ミナ】\r\nText<KW>\r\n<WinClear>\r\n<WinClear 1>\r\n<WinClear "
      u8"7>\r\n<KW>\r\n");
  game.world.Start();
  game.world.Frame();
  EXPECT_TRUE(game.backlog.empty());
  // Two decides are given because the first may be spent on completing the reveal. The story then
  // runs through the three clears to the last KW.
  game.world.game.Decide(0);
  game.world.Frame(3);
  game.world.game.Decide(0);
  game.world.Frame(2);
  // One entry is left from four clears: the first met an empty page, window 1 never had text, and
  // window 7 does not exist.
  EXPECT_EQ(game.backlog, (std::vector<std::string>{U8(u8"ミナ: Text")}));
  // Zeroed up to the window position: the page and its speaker go, position and settings stay.
  EXPECT_EQ(game.Record().cellCount, 0);
  EXPECT_EQ(game.Record().speaker[0], 0);
  EXPECT_EQ(game.Record().windowX, 5);
  EXPECT_EQ(game.Record().windowY, 6);
  EXPECT_EQ(game.Record().settings.fontSize, 22);
}

TEST(WindowFamilyTest, TheSpeakerLine) {
  Game game(u8"【ミナ】\r\n「こんにちは」<TW 10>\r\n<WinClear>\r\n【ミナ「閉じない<TW 10>\r\n");
  // The font file may be absent on a machine. The checks on the record run either way, and the
  // pixel count below is made only under the same condition.
  if (msgtest::HaveFont()) {
    ASSERT_TRUE(game.Windows().LoadFont(msgtest::kFontFile));
  }
  game.world.Start();
  game.world.Frame();
  EXPECT_EQ(std::string(game.Record().speaker), S(u8"ミナ"));
  EXPECT_EQ(game.Text(), U8(u8"「こんにちは」")) << "the line break after the name is not text";
  if (msgtest::HaveFont()) {
    int drawn = 0;
    CDirectDrawSurface& name = game.Windows().Display().NameSurface();
    for (int y = 0; y < name.GetHeight(); ++y)
      for (int x = 0; x < 60; ++x) drawn += msgtest::AlphaAt(name, x, y) > 0;
    EXPECT_GT(drawn, 50) << "the name is drawn into the name surface";
  }
  // In these frames the wait ends, WinClear removes the first speaker and the unclosed line
  // arrives. The empty speaker therefore also proves that no name was taken from that line.
  game.world.Frame(2);
  EXPECT_EQ(game.Record().speaker[0], 0);
  EXPECT_EQ(game.Text(), U8(u8"【ミナ「閉じない")) << "without its closing bracket the line is plain text";

  // A name longer than the record's 63 bytes is cut at a character boundary.
  std::u8string longName;
  for (int i = 0; i < 40; ++i) longName += u8"あ";
  Game cut(u8"【" + longName + u8"】x<TW 10>\r\n");
  cut.world.Start();
  cut.world.Frame();
  // Forty characters are 80 bytes in Shift-JIS. The 63rd byte would be the first half of the 32nd
  // character, so 31 characters, 62 bytes, are kept.
  EXPECT_EQ(std::strlen(cut.Record().speaker), 62u);
}

TEST(WindowFamilyTest, TextLogLines) {
  Game game(
      u8"【ミナ】\r\n今日は<WinRubi 星空, ほしぞら>が\r\nきれい<KW>\r\nね。<KW>\r\n<WinClear>\r\n"
      u8"<WinCurrent 1>\r\nNext<TW 10>\r\n<TW 10>\r\n<WinClear 1>\r\n<TW 10>\r\n");
  game.world.Start();
  game.world.RunToEnd();
  // The second KW logs only the text added since the first, with the speaker put in front again
  // and without a space for the line break between them. "Next" has no speaker, because the name
  // belongs to window 0's page.
  EXPECT_EQ(game.shown,
            (std::vector<std::string>{U8(u8"ミナ: 今日は星空(ほしぞら)が きれい"), U8(u8"ミナ: ね。"), "Next"}))
      << "a grown page logs what it gained; a page shown again or an empty one logs nothing";

  testsupport::TempDir dir;
  CTextLog log;
  ASSERT_TRUE(log.Open((dir / "text.log").string()));
  log.Write(U8(u8"ミナ: こんにちは"));
  // Control characters are written out as text, ESC as \x1b and the newline as \x0a, so one Write
  // stays one line of the file.
  log.Write("evil\x1b[2Jline\nforged");
  log.Close();
  log.Write("not written");
  EXPECT_EQ(scripttest::ReadText(dir / "text.log"), U8(u8"ミナ: こんにちは\n") + "evil\\x1b[2Jline\\x0aforged\n");
  // Open does not create missing folders; it returns false.
  EXPECT_FALSE(log.Open((dir / "no" / "such" / "folder" / "x.log").string()));
}

TEST(WindowFamilyTest, TheStateOfTheWindowsRoundTrips) {
  Game game(
      u8"<WinCurrent 1>\r\n<WinPos 30, 40>\r\n<WinFontColor 1, 2, 3>\r\n【ユウ】\r\n今日は<WinRubi 星空, ほしぞら>\r\n"
      u8"<WinImage frame.bmp>\r\n<KW>\r\n");
  game.WriteFile("frame.bmp", msgtest::MakeBmp32(200, 100, [](int, int) { return msgtest::Rgba{9, 9, 9, 255}; }));
  if (msgtest::HaveFont()) {
    ASSERT_TRUE(game.Windows().LoadFont(msgtest::kFontFile));
  }
  game.world.Start();
  game.world.Frame(20);
  StateWriter out;
  game.Windows().SaveState(out);
  ASSERT_EQ(out.Bytes().size(), 3 * kMessageWindowRecordSize);

  // A new game empties everything; the restore brings the pages, their frames and their text back.
  game.world.game.StartGameFromMemory("main.txt", "");
  // The lines logged while the page was first shown are dropped, so that the check further down
  // sees only what the restore itself reports.
  game.shown.clear();
  ASSERT_FALSE(game.Windows().Display().Frame(1).HasPixelMemory());
  StateReader in(out.Bytes());
  ASSERT_TRUE(game.Windows().RestoreState(in));
  StateWriter again;
  game.Windows().SaveState(again);
  // Equal bytes mean that the restore brought back the whole record of each window, the reveal
  // steps included, and did not start the page over.
  EXPECT_EQ(again.Bytes(), out.Bytes());
  EXPECT_EQ(game.Record(1).windowX, 30);
  EXPECT_EQ(game.Windows().Display().Frame(1).GetWidth(), 200);
  EXPECT_EQ(game.shown, (std::vector<std::string>{U8(u8"ユウ: 今日は星空(ほしぞら)")}));
  if (msgtest::HaveFont()) {
    int drawn = 0;
    CDirectDrawSurface& text = game.Windows().Display().TextSurface(1);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x) drawn += msgtest::AlphaAt(text, x, y) > 0;
    EXPECT_GT(drawn, 50) << "the restored page is rendered again";
  }

  // Short or damaged bytes: false, and the windows are still safe to use.
  std::vector<uint8_t> damaged(out.Bytes().begin(), out.Bytes().begin() + 30000);
  std::memset(damaged.data() + 14400, 0xFF, 4);  // window 0's cell count
  StateReader shortIn(damaged);
  EXPECT_FALSE(game.Windows().RestoreState(shortIn));
  EXPECT_EQ(game.Record(0).cellCount, 0);
  game.world.Frame(3);
}

TEST(WindowFamilyTest, TheFaceIsDrawnWithTheWindowsBottomAtY600) {
  Game game(u8"<Face face.bmp>\r\n<KW>\r\n<Face OFF>\r\n<Face gone.bmp>\r\n<KW>\r\n");
  // The picture is 4 wide and 10 high, so with its bottom at 600 it covers rows 590 to 599 and
  // columns 0 to 3. The checks take the first and last rows and the rows just outside.
  game.WriteFile("face.bmp", msgtest::MakeBmp32(4, 10, [](int, int) { return msgtest::Rgba{0, 255, 0, 255}; }));
  game.world.Start();
  game.world.Frame();
  EXPECT_EQ(msgtest::PixelAt(game.target, 0, 590), msgtest::Rgb(0, 255, 0));
  EXPECT_EQ(msgtest::PixelAt(game.target, 3, 599), msgtest::Rgb(0, 255, 0));
  EXPECT_EQ(msgtest::PixelAt(game.target, 0, 589), 0u);
  EXPECT_EQ(msgtest::PixelAt(game.target, 0, 600), 0u);
  // Hidden by the player, the face goes with the windows.
  game.target.Fill(0, 0, 0);
  game.world.game.ToggleWindowHidden();
  game.world.Frame();
  EXPECT_EQ(msgtest::PixelAt(game.target, 0, 590), 0u);
  game.world.game.Decide(0);  // shows the windows again
  game.world.Frame();
  game.world.game.Decide(0);
  game.world.Frame(3);
  EXPECT_FALSE(game.Windows().Face().Picture().HasPixelMemory());
  std::vector<std::string> faces;
  // Only lines naming the missing file are counted, so other errors do not matter. Several frames
  // have passed, so a retry in each frame would give more than one.
  for (const std::string& line : game.world.logs.errors)
    if (line.find("gone.bmp") != std::string::npos) faces.push_back(line);
  EXPECT_EQ(faces.size(), 1u) << "a face that cannot be read is reported once";
}

TEST(WindowFamilyTest, TheMessageDisplayTaskDrawsItsPartsInOrder) {
  Game game(u8"A<KW>\r\n");
  game.world.Start();
  CDrawMessage& task = game.Windows().DrawTask();
  EXPECT_TRUE(task.IsRunning());
  EXPECT_EQ(task.m_priority, 0x90000000u);
  EXPECT_EQ(task.m_name, "CDrawMessage");
  EXPECT_EQ(task.m_description, "CDrawMessage::" + S(u8"【メッセージ表示を管理】"));
  std::vector<std::string> order;
  // The original callback is copied before it is replaced, so that the wrapper can record the call
  // and still run the real drawing. Calling task.windows from inside the wrapper would call the
  // wrapper itself again.
  auto windows = task.windows;
  task.eyeAnimations = [&](CDirectDrawSurface&) { order.push_back("eyes"); };
  task.zoomWindows = [&](CDirectDrawSurface&) { order.push_back("zoom"); };
  task.windows = [&](CDirectDrawSurface* target) {
    order.push_back(target ? "windows" : "windows without a target");
    windows(target);
  };
  task.choice = [&](CDirectDrawSurface&) { order.push_back("choice"); };
  task.zapBar = [&](CDirectDrawSurface&) { order.push_back("zap"); };
  game.world.Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"eyes", "zoom", "windows", "choice", "zap"}));
  order.clear();
  // Without a target only the windows part runs, and it gets a null pointer; the other parts take
  // a reference and so need a real surface. The call is still needed, as pages go on revealing
  // without a picture.
  game.Windows().SetTarget(nullptr);
  game.world.Frame();
  EXPECT_EQ(order, (std::vector<std::string>{"windows without a target"}));

  game.world.game.EndGame();
  // The task is checked after one more frame, once the task list has had a turn following the end
  // of the game.
  game.world.Frame();
  EXPECT_FALSE(task.IsRunning());
}
