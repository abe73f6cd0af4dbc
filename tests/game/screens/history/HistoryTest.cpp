// The backlog screen over a running story: it does not open with an empty ring, the cross-fades in and
// out frame by frame on the virtual clock with the game-main task out of the task list meanwhile, the
// scrolling by keys, wheel and scroll bar, and a clicked row's voices replayed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/screens/history/History.h"
#include "graphics/transition/Transitions.h"
#include "platform/Messages.h"
#include "script/ScriptTestUtil.h"
#include "script/message/WindowFamily.h"

using scripttest::S;

namespace {

// Both calls are kept instead of played: the requests stay in the order they came, so a test can
// compare channels and files exactly, and the stops are merely counted.
struct Recorder : IVoiceReplay {
  void PlayVoice(int channel, std::string_view file) override { played.emplace_back(channel, std::string(file)); }
  void StopVoices() override { ++stops; }
  std::vector<std::pair<int, std::string>> played;
  int stops = 0;
};

// n pages, each ended by a click wait and cleared into the backlog.
std::string Pages(int n) {
  std::string script;
  // Pages(2) gives page 0, a wait and a clear, page 1, a wait and a clear, then one more wait.
  // That last wait holds the story with two pages in the ring; Pages(0) is the wait alone.
  for (int i = 0; i < n; ++i) script += S(u8"頁") + std::to_string(i) + "<KW><WinClear>\r\n";
  return script + "<KW>\r\n";
}

uint32_t Pixel(CDirectDrawSurface& s, int x, int y) {
  const uint8_t* p = s.Lock();
  // The surface must hold 4 bytes a pixel, while the pitch is in bytes. The mask drops the top
  // byte, so comparisons see colour alone, with red in bits 16 to 23.
  const uint32_t value = *reinterpret_cast<const uint32_t*>(p + y * s.GetPitch() + x * 4) & 0xFFFFFF;
  s.Unlock();
  return value;
}

class HistoryTest : public testing::Test {
 protected:
  explicit HistoryTest(int pages = 6) : world({{"main.txt", Pages(pages)}}) {}
  void SetUp() override {
    ASSERT_EQ(frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    history.SetTarget(&frame, &runner);
    history.SetVoiceReplay(&voices);
    // The screen asks for the pointer through this function, so assigning `mouse` is enough to
    // move it; no mouse-move message is sent.
    history.pointer = [this] { return mouse; };
  }
  CWindowFamily& Windows() { return world.game.Get<CWindowFamily>(); }
  // Plays the story up to its last click wait with `pages` pages in the backlog.
  void ReadAll() {
    world.Start();
    world.RunToEnd(200);
  }
  void Send(uint32_t message, uintptr_t wParam = 0) { history.OnWindowMessage(nullptr, message, wParam, 0); }
  // The notch travels in the high word of wParam. Going through int16_t and uint16_t keeps a
  // negative delta to 16 bits: -120 becomes 0xFF88 and wParam 0xFF880000.
  void Wheel(int delta) { Send(platform::WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(delta))) << 16); }
  // Frames until the screen is open (at most limit); the count.
  int FramesUntil(CHistory::Phase phase, int limit = 60) {
    // The phase is tested before a frame runs, so 0 means it was reached already. The result
    // `limit` means it was not seen in time, which callers must check themselves.
    for (int i = 0; i < limit; ++i) {
      if (history.CurrentPhase() == phase) return i;
      world.Frame();
    }
    return limit;
  }

  // Members are destroyed in reverse order: the screen goes before the voices, runner and frame it
  // was given pointers to, and the world goes last.
  scripttest::World world;
  CDirectDrawSurface frame;
  CTransitions runner;
  Recorder voices;
  CHistory history;
  MousePoint mouse{-1, -1};
};

}  // namespace

TEST_F(HistoryTest, ItDoesNotOpenWithAnEmptyRing) {
  world.Start();
  world.Frame();
  ASSERT_EQ(Windows().Backlog().Count(), 0);
  EXPECT_FALSE(history.Open(world.game));
  EXPECT_FALSE(history.IsRunning());
  EXPECT_TRUE(world.game.IsRunning());
}

TEST_F(HistoryTest, ItDoesNotOpenWhileAnotherScreenHoldsTheStory) {
  ReadAll();
  CTask other;
  other.Start();
  // The hand-over and the later End() are each followed by a frame, so the task list has taken the
  // change in before Open() is tried.
  world.game.HandOver(other);
  world.Frame();
  EXPECT_FALSE(history.Open(world.game));
  EXPECT_FALSE(history.IsRunning());
  other.End();
  world.Frame();
  EXPECT_TRUE(history.Open(world.game)) << "once the story has its frames again";
}

TEST_F(HistoryTest, OpeningAndClosingCrossFadeOverHalfASecondWhileTheGameIsSuspended) {
  ReadAll();
  ASSERT_EQ(Windows().Backlog().Count(), 6);
  frame.Fill(200, 0, 0);  // the game screen as it was
  ASSERT_TRUE(history.Open(world.game));
  EXPECT_FALSE(history.Open(world.game)) << "already open";
  // Scroll counts pages from the oldest, so six pages give positions 0 to 5 and the screen opens
  // on the newest.
  EXPECT_EQ(history.Scroll(), 5);
  EXPECT_EQ(history.Maximum(), 5);
  EXPECT_EQ(voices.stops, 1) << "the voices stop as it opens";

  world.Frame();
  EXPECT_FALSE(world.game.IsRunning());
  EXPECT_TRUE(runner.IsRunning());
  EXPECT_EQ(history.CurrentPhase(), CHistory::kOpening);
  // Red fades towards the backdrop (black here: no objects, no pictures) frame by frame.
  uint32_t last = 200;
  int frames = 1;
  while (runner.IsRunning() && frames < 40) {
    world.Frame();
    ++frames;
    const uint32_t red = Pixel(frame, 20, 700) >> 16;
    EXPECT_LE(red, last) << frames;
    last = red;
  }
  // The cross-fade of 500 ms takes its 256 levels one a millisecond (the runner's step timing).
  EXPECT_GE(frames * 33, 255);
  EXPECT_LE(frames * 33, 600);
  EXPECT_EQ(history.CurrentPhase(), CHistory::kOpen);
  EXPECT_EQ(Pixel(frame, 20, 700), 0u);
  EXPECT_FALSE(world.game.IsRunning());
  EXPECT_FALSE(Windows().DrawTask().IsRunning()) << "the message windows stay off";

  history.Close();
  world.Frame();
  EXPECT_TRUE(runner.IsRunning());
  EXPECT_EQ(voices.stops, 2);
  // The screen's phase ends almost at once while the runner still fades, so the loop below has to
  // wait for both.
  const int closing = FramesUntil(CHistory::kEnded, 40);
  EXPECT_LE(closing, 1);
  frames = 0;
  while ((history.IsRunning() || runner.IsRunning()) && frames < 40) {
    world.Frame();
    ++frames;
  }
  // The lower bound is 220 here because a frame of the fade has run before counting starts; 7
  // frames (231) pass.
  EXPECT_GE(frames * 33, 220);
  EXPECT_LE(frames * 33, 600);
  EXPECT_EQ(Pixel(frame, 20, 700), 200u << 16) << "back to the game screen";
  world.Frame();
  EXPECT_TRUE(world.game.IsRunning());
  EXPECT_TRUE(Windows().DrawTask().IsRunning());
}

TEST_F(HistoryTest, KeysAndWheelScrollWithinTheRingAndPastTheNewestClose) {
  ReadAll();
  ASSERT_TRUE(history.Open(world.game));
  FramesUntil(CHistory::kOpen);
  ASSERT_EQ(history.CurrentPhase(), CHistory::kOpen);
  EXPECT_EQ(history.VisibleRow(0).slot, 5);
  EXPECT_FALSE(history.VisibleRow(1).shown) << "nothing after the newest";

  Send(platform::WM_KEYDOWN, platform::VK_PRIOR);
  EXPECT_EQ(history.Scroll(), 4);
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(history.Scroll(), 2);
  EXPECT_EQ(history.VisibleRow(0).slot, 2);
  EXPECT_EQ(history.VisibleRow(3).slot, 5);
  // Rows are 184 pixels apart from y = 2, so row 3 starts at 554.
  EXPECT_EQ(history.VisibleRow(3).y, 2 + 3 * 184);
  EXPECT_LT(history.VisibleRow(3).height, 184) << "the last row is cut above y = 737";
  EXPECT_EQ(history.VisibleRow(3).height, 25 + 34);
  // Two notches reach the oldest page from 2; the other three must change nothing.
  for (int i = 0; i < 5; ++i) Wheel(120);
  EXPECT_EQ(history.Scroll(), 0) << "not below the oldest";
  EXPECT_EQ(history.ThumbTop(), 44);
  Send(platform::WM_KEYDOWN, platform::VK_NEXT);
  Wheel(-120);
  EXPECT_EQ(history.Scroll(), 2);
  // The 616 pixels of travel are shared by the 5 steps in whole numbers: 2 * 616 / 5 = 246, so the
  // thumb is at 290.
  EXPECT_EQ(history.ThumbTop(), 44 + 2 * 616 / 5);
  for (int i = 0; i < 3; ++i) Send(platform::WM_KEYDOWN, platform::VK_NEXT);
  EXPECT_EQ(history.Scroll(), 5);
  EXPECT_EQ(history.CurrentPhase(), CHistory::kOpen);
  Send(platform::WM_KEYDOWN, platform::VK_NEXT);
  EXPECT_EQ(history.CurrentPhase(), CHistory::kClosing) << "Page Down past the newest closes";
  FramesUntil(CHistory::kEnded);
  // The ended phase comes before the story has its frames back, hence a second bounded wait.
  for (int i = 0; i < 40 && !world.game.IsRunning(); ++i) world.Frame();
  EXPECT_TRUE(world.game.IsRunning());
  EXPECT_FALSE(history.IsRunning());
}

TEST_F(HistoryTest, DraggingTheThumbScrollsAndTheRightButtonCloses) {
  ReadAll();
  ASSERT_TRUE(history.Open(world.game));
  FramesUntil(CHistory::kOpen);
  mouse = {960, 44};
  Send(platform::WM_LBUTTONDOWN);
  world.Frame();
  EXPECT_EQ(history.Scroll(), 0) << "the top of the track";
  // While the button is held the thumb follows the pointer from frame to frame, without further
  // messages.
  mouse = {960, 44 + 616};
  world.Frame();
  EXPECT_EQ(history.Scroll(), 5);
  // This is 308 pixels down the track: 616 * 3 / 5 = 369, less 61. 308 * 5 / 616 is exactly 2.5,
  // and the tie is expected to go to page 2.
  mouse = {960, 44 + 616 * 3 / 5 - 61};
  world.Frame();
  EXPECT_EQ(history.Scroll(), 2) << "half a thumb step rounds to the nearest page";
  Send(platform::WM_LBUTTONUP);
  world.Frame();
  mouse = {960, 600};
  world.Frame();
  EXPECT_EQ(history.Scroll(), 2) << "released: no more dragging";
  Send(platform::WM_RBUTTONUP);
  EXPECT_EQ(history.CurrentPhase(), CHistory::kClosing);
}

class HistoryOnePageTest : public HistoryTest {
 protected:
  HistoryOnePageTest() : HistoryTest(1) {}
};

TEST_F(HistoryOnePageTest, WithOnePageTheThumbStaysAtTheTopAndAClickedRowReplaysItsVoices) {
  world.Start();
  // The voices are noted before the page is cleared, so that they go into the backlog with it.
  Windows().NoteVoice(4, "v_a.ogg");
  Windows().NoteVoice(5, "v_b.ogg");
  world.RunToEnd(200);
  ASSERT_TRUE(history.Open(world.game));
  FramesUntil(CHistory::kOpen);
  // With Maximum() at 0 there is no step to divide the track by, so neither thumb nor scroll may
  // follow the pointer.
  EXPECT_EQ(history.Maximum(), 0);
  EXPECT_TRUE(history.VisibleRow(0).hasVoices);
  mouse = {960, 300};
  Send(platform::WM_LBUTTONDOWN);
  world.Frame();
  EXPECT_EQ(history.Scroll(), 0);
  EXPECT_EQ(history.ThumbTop(), 44);
  Send(platform::WM_LBUTTONUP);

  mouse = {400, 100};  // over row 0
  Send(platform::WM_LBUTTONDOWN);
  Send(platform::WM_LBUTTONUP);
  world.Frame();
  const std::vector<std::pair<int, std::string>> expected{{4, "v_a.ogg"}, {5, "v_b.ogg"}};
  EXPECT_EQ(voices.played, expected);
  world.Frame();
  EXPECT_EQ(voices.played.size(), 2u) << "the click is consumed";

  mouse = {970, 720};  // the return button
  Send(platform::WM_LBUTTONDOWN);
  Send(platform::WM_LBUTTONUP);
  world.Frame();
  EXPECT_EQ(history.CurrentPhase(), CHistory::kClosing);
}

class HistoryLongPageTest : public HistoryTest {
 protected:
  // The script leaves the ring empty; the test adds its single page by hand.
  HistoryLongPageTest() : HistoryTest(0) {}
};

// Eight lines are more than a row's 184 pixels hold: the page is cut at its own row.
TEST_F(HistoryLongPageTest, APageOfManyLinesStaysInItsOwnRow) {
  ASSERT_TRUE(Windows().LoadFont(""));
  world.Start();
  world.Frame();
  MessageWindowRecord page;
  std::string text;
  for (int line = 0; line < 8; ++line) text += S(u8"あいうえお\r\n");
  Windows().Renderer().AppendText(page, text);
  Windows().AddBacklogPage(page);
  ASSERT_TRUE(history.Open(world.game));
  FramesUntil(CHistory::kOpen);
  const CAlphaPlane& alpha = history.TextLayer().GetAlphaPlane();
  // Looks for any non-zero alpha in the rows from y0 up to but not including y1, over the full
  // width.
  auto inked = [&](int y0, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < alpha.Width(); ++x)
        if (alpha.Row(y)[x]) return true;
    return false;
  };
  // Without this check the next one would also pass on an empty layer.
  EXPECT_TRUE(inked(2, 2 + 184)) << "the page is drawn";
  EXPECT_FALSE(inked(2 + 184, 768)) << "and nothing of it below its row";
}
