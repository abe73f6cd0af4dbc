// The backlog ring: pages laid out again at size 28, the wrap at 100 slots with at most 99 pages shown
// oldest first, the voices of each page, and WinClear feeding it.
#include <gtest/gtest.h>

#include <string>

#include "script/ScriptTestUtil.h"
#include "script/message/Backlog.h"
#include "script/message/MessageRenderer.h"
#include "script/message/WindowFamily.h"

using scripttest::S;

namespace {

// A page of n wide characters in the given size, with its own number in cell 0's colour.
MessageWindowRecord Page(int number, int size = 22, int vertical = 0) {
  MessageWindowRecord r;
  MessageRenderer renderer;
  renderer.SetSize(size);
  renderer.AppendText(r, S(u8"あいう"));
  r.cells[0].red = uint8_t(number);
  r.vertical = vertical;
  r.settings.vertical = vertical;
  r.settings.align = kAlignCentre;
  r.windowX = 30;
  r.windowY = 40;
  return r;
}

}  // namespace

TEST(BacklogTest, APageIsLaidOutAgainHorizontallyAtSize28WithTheFullAdvance) {
  CBacklog ring;
  MessageWindowRecord page = Page(1, 36, 1);
  MessageRenderer renderer;
  renderer.SetSize(20);
  renderer.AppendText(page, "ab\r\nc");
  ring.AddPage(page);
  const MessageWindowRecord& e = ring.Entry(0);
  EXPECT_EQ(e.vertical, 0);
  EXPECT_EQ(e.settings.vertical, 0);
  EXPECT_EQ(e.settings.align, kAlignLeft);
  EXPECT_EQ(e.windowX, 0);
  EXPECT_EQ(e.windowY, 0);
  // Three wide characters 28 apart, then two narrow 14 apart; the written break starts line 1.
  const int expectedX[] = {0, 28, 56, 84, 98};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e.cells[i].size, 28) << i;
    EXPECT_EQ(e.cells[i].x, expectedX[i]) << i;
    EXPECT_EQ(e.cells[i].y, 0) << i;
  }
  ASSERT_EQ(e.cells[5].kind, kCellBreak);
  EXPECT_EQ(e.cells[6].line, 1);
  EXPECT_EQ(e.cells[6].x, 0);
  EXPECT_EQ(e.cells[6].y, 31) << "the first line is 28 + 3 high";
  EXPECT_EQ(page.cells[1].x, 35) << "the window's own page keeps its tight layout";
}

TEST(BacklogTest, AfterManyPagesTheRingHolds99OldestFirst) {
  CBacklog ring;
  for (int n = 0; n < 150; ++n) ring.AddPage(Page(n));
  EXPECT_EQ(ring.Count(), 99);
  EXPECT_EQ(ring.WriteIndex(), 50);
  for (int s = 0; s < 99; ++s) EXPECT_EQ(ring.Entry(ring.SlotAt(s)).cells[0].red, 51 + s) << s;
  EXPECT_EQ(ring.SlotAt(98), ring.NewestSlot());

  // Before the ring is full a scroll position is the slot itself; exactly 99 pages have not wrapped.
  CBacklog few;
  for (int n = 0; n < 99; ++n) few.AddPage(Page(n));
  EXPECT_EQ(few.Count(), 99);
  for (int s : {0, 50, 98}) EXPECT_EQ(few.Entry(few.SlotAt(s)).cells[0].red, s);
  few.AddPage(Page(99));
  EXPECT_EQ(few.WriteIndex(), 0);
  EXPECT_EQ(few.Entry(few.SlotAt(0)).cells[0].red, 1) << "page 0 is the one dropped";
  EXPECT_EQ(few.Entry(few.SlotAt(98)).cells[0].red, 99);
}

TEST(BacklogTest, VoicesAreKeptForChannels4To35OnlyAndClearedForTheNextPage) {
  CBacklog ring;
  ring.NoteVoice(4, "v_first.ogg");
  ring.NoteVoice(35, "v_last.ogg");
  for (int channel : {-1, 0, 3, 36, 37, 1000}) ring.NoteVoice(channel, "never.ogg");
  ring.NoteVoice(5, std::string(40, 'x'));
  ring.AddPage(Page(0));
  ring.ClearVoices();
  EXPECT_EQ(ring.Voice(0, 0), "v_first.ogg");
  EXPECT_EQ(ring.Voice(0, 31), "v_last.ogg");
  EXPECT_EQ(ring.Voice(0, 1), std::string(31, 'x')) << "cut to 31 bytes";
  EXPECT_TRUE(ring.HasVoices(0));
  EXPECT_FALSE(ring.HasVoices(1));
  ring.NoteVoice(6, "second.ogg");
  EXPECT_EQ(ring.Voice(1, 2), "second.ogg");
  EXPECT_EQ(ring.Voice(0, 2), "");
}

TEST(BacklogTest, WinClearOfAPageWithTextFeedsTheRingAndAGameStartEmptiesIt) {
  scripttest::World world({{"main.txt", S(u8"一頁<KW><WinClear>\r\n<WinClear>二頁<KW><WinClear>\r\n<KW>")}});
  CWindowFamily& windows = world.game.Get<CWindowFamily>();
  world.Start();
  windows.NoteVoice(4, "voice1.ogg");
  world.RunToEnd(50);
  const CBacklog& ring = windows.Backlog();
  ASSERT_EQ(ring.Count(), 2) << "an empty page does not go in";
  EXPECT_EQ(ring.Voice(0, 0), "voice1.ogg");
  EXPECT_FALSE(ring.HasVoices(1));
  EXPECT_EQ(std::string(ring.Entry(1).cells[0].ch), S(u8"二"));
  world.game.StartGame();
  EXPECT_EQ(windows.Backlog().Count(), 0);
}
