// Text choices, countdowns, mask choices and the zap bar, driven headless frame by frame.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <vector>

#include "../ScriptTestUtil.h"
#include "script/GameShell.h"
#include "script/ReadFlags.h"
#include "script/choice/ChoiceFamily.h"

using namespace scripttest;

namespace {

// Read flags that remember the choices taken; choice ids in `chosen` count as taken before.
class ChoiceFlags : public IReadFlags {
 public:
  void SetPosition(std::string_view, int32_t) override {}
  int IsPageRead() override { return 1; }
  void MarkPageRead() override {}
  void NextPage() override {}
  void Save() override {}
  // The question carries no id; the answer depends on how often NextChoice has run. With chosen =
  // {2} it is 1 while counter stands at 2.
  int IsChoiceChosen() override { return chosen.count(counter) ? 1 : 0; }
  void NextChoice() override { ++counter; }
  void MarkChoiceChosen(int32_t id) override { marked.push_back(id); }

  std::set<int> chosen;
  int counter = 0;
  std::vector<int32_t> marked;
};

// The game keeps a pointer to this object, so a test can change the two fields between frames and
// the next query sees it.
class Shell : public IGameShell {
 public:
  bool StopSkipAtChoice() override { return stopSkip; }
  bool IsDialogOpen() override { return dialog; }
  bool stopSkip = true;
  bool dialog = false;
};

// A script with labels that record which branch ran in the variable a.
std::string Branches(std::string_view head) {
  // Each long TW parks the script inside its branch. Without it, branch one would run on through
  // the labels below and a would end as 9 whichever entry was taken. A value of 0 in a means that
  // no branch has run.
  return S(std::string(head) +
           "\r\n[one]\r\n<Mov a, 1>\r\n<TW 100000>\r\n"
           "[two]\r\n<Mov a, 2>\r\n<TW 100000>\r\n"
           "[three]\r\n<Mov a, 3>\r\n<TW 100000>\r\n"
           "[timeout]\r\n<Mov a, 9>\r\n<TW 100000>\r\n");
}

struct ChoiceWorld : World {
  explicit ChoiceWorld(std::string_view head) : World({{"main.txt", Branches(head)}}) {
    game.SetReadFlags(&flags);
    game.SetShell(&shell);
    // The callback reads the member at each call, so assigning w.pointer moves the mouse for the
    // next frame. It captures this, so the world must stay where it was built.
    Choices().pointer = [this] { return pointer; };
  }
  CChoiceFamily& Choices() { return game.Get<CChoiceFamily>(); }
  const ChoiceState& Choice() { return Choices().State(); }
  // One call is one key press seen by one frame, which moves the cursor by one usable row.
  void Key(int direction) {
    game.EditState().directionKey = direction;
    Frame();
  }
  // Two frames are needed: the first lets the hover put the cursor on the entry under the new
  // position, the second handles the decide. The branch jumped to has also run by then, so a can
  // be read straight afterwards.
  void DecideAt(int x, int y) {
    pointer = {x, y, false};
    Frame();
    game.Decide(0);
    Frame();
  }

  ChoiceFlags flags;
  Shell shell;
  ChoicePointer pointer;
};

constexpr int kUp = 3, kDown = 4;

TEST(TextChoice, TwoRowsTheDownKeyWrapsAndDecideJumps) {
  ChoiceWorld w("<SltAdd 0, one, A><SltAdd 1, two, B><SltRun>");
  w.Start();
  w.Frame();
  ASSERT_EQ(w.Choice().choiceOpen, 1);
  // -1 stands for no row; the first key press moves on from there.
  EXPECT_EQ(w.Choice().cursor, -1);
  // Rows at y 176 and 232; rows 2..4 are not there.
  EXPECT_EQ(w.Choices().RowAt(100, 176), 0);
  // Rows start 56 pixels apart, and 232 + 47 = 279 still belongs to row 1. Row 2 would start at
  // 176 + 2 × 56 = 288, but it has no entry, so the point there gives -1.
  EXPECT_EQ(w.Choices().RowAt(100, 232 + 47), 1);
  EXPECT_EQ(w.Choices().RowAt(100, 288), -1);
  EXPECT_EQ(w.Choices().RowAt(39, 180), -1);
  w.Key(kDown);
  EXPECT_EQ(w.Choice().cursor, 0);
  w.Key(kDown);
  EXPECT_EQ(w.Choice().cursor, 1);
  w.Key(kDown);
  EXPECT_EQ(w.Choice().cursor, 0);  // from row 1 over the unused 2..4 to row 0
  w.Key(kUp);
  EXPECT_EQ(w.Choice().cursor, 1);  // and back up, wrapping from 0
  w.Frame(5);
  EXPECT_EQ(w.Int("a"), 0);  // the story waits
  w.game.Decide(0);
  w.Frame(2);
  EXPECT_EQ(w.Choice().choiceOpen, 0);
  EXPECT_EQ(w.Int("a"), 2);
  // What is marked is the id of the SltAdd tag, counted from 0 in the script, not the label or the
  // text.
  EXPECT_EQ(w.flags.marked, std::vector<int32_t>{1});
}

TEST(TextChoice, TheMouseHoversAndClicksARow) {
  ChoiceWorld w("<SltAdd 0, one, A><SltAdd 1, two, B><SltRun>");
  // Set before the start, so that the choice opens with the mouse already over row 1, whose range
  // begins at y 232.
  w.pointer = {500, 240, false};
  w.Start();
  w.Frame();
  EXPECT_EQ(w.Choice().cursor, 1);  // the row under the mouse when it opens
  w.pointer = {500, 200, false};
  w.Frame();
  EXPECT_EQ(w.Choice().cursor, 0);
  // A yes/no dialog takes the hover away.
  w.shell.dialog = true;
  w.pointer = {501, 200, false};
  w.Frame();
  EXPECT_EQ(w.Choice().cursor, -1);
  w.game.Decide(0);
  w.Frame();
  EXPECT_EQ(w.Choice().choiceOpen, 1);  // a decide without a row does nothing
  w.shell.dialog = false;
  w.DecideAt(500, 190);
  EXPECT_EQ(w.Int("a"), 1);
}

// With the window hidden the down key leaves the cursor at -1, where it would otherwise select row
// 0.
TEST(TextChoice, HiddenWindowsTakeNoInput) {
  ChoiceWorld w("<SltAdd 0, one, A><SltRun>");
  w.Start();
  w.Frame();
  w.game.ToggleWindowHidden();
  w.Key(kDown);
  EXPECT_EQ(w.Choice().cursor, -1);
}

TEST(TextChoice, IdsCountTheTagsAndChosenChoicesAreNavyInTheBacklog) {
  // The first SltAdd has id 0 however often it runs; chosenBefore comes from the choice counter.
  ChoiceWorld w("<SltAdd 4, three, C><SltDel><SltAdd 0, one, First><SltAdd 2, two, Second><SltRun>");
  // This is the id of the third SltAdd. Ids go 0, 1, 2 in tag order, whatever entry numbers the
  // tags name, and the deleted entry 4 has used up id 0.
  w.flags.chosen = {2};
  std::vector<MessageWindowRecord> backlog;
  w.Choices().onBacklogChoice = [&](const MessageWindowRecord& rows) { backlog.push_back(rows); };
  w.Start();
  w.Frame();
  EXPECT_EQ(w.Choice().entries[4].used, 0);  // SltDel
  EXPECT_EQ(w.Choice().entries[0].id, 1);
  EXPECT_EQ(w.Choice().entries[2].id, 2);
  EXPECT_EQ(w.Choice().entries[0].chosenBefore, 0);
  EXPECT_EQ(w.Choice().entries[2].chosenBefore, 1);
  // Entries 0 and 2: row 1 is a gap, row 2 is clickable at its own place.
  EXPECT_EQ(w.Choices().RowAt(100, 240), -1);
  // Entry 2 keeps the place of row 2, from y 288 on, and does not move up into the gap.
  EXPECT_EQ(w.Choices().RowAt(100, 300), 2);
  w.DecideAt(100, 300);
  EXPECT_EQ(w.Int("a"), 2);
  EXPECT_EQ(w.flags.marked, std::vector<int32_t>{2});
  ASSERT_EQ(backlog.size(), 1u);
  const MessageWindowRecord& rows = backlog[0];
  // In the backlog record the gaps are closed: entry 2 is choices[1]. Its first field is the index
  // of its first cell in the shared cells array. "Second" was both chosen before and taken now, so
  // this test does not tell the two cases apart.
  ASSERT_TRUE(rows.choices[0].active && rows.choices[1].active);
  const MessageCell& plain = rows.cells[rows.choices[0].first];
  const MessageCell& chosen = rows.cells[rows.choices[1].first];
  EXPECT_STREQ(rows.choices[1].text, "Second");
  EXPECT_EQ(chosen.size, 24);
  EXPECT_EQ((TextColour{chosen.red, chosen.green, chosen.blue}), (TextColour{0, 0, 128}));
  EXPECT_NE(plain.size, 24);
  EXPECT_FALSE(HasCells(w.Choice().area));  // emptied after it went to the backlog
}

TEST(TextChoice, SkipComesBackAfterTheChoiceUnlessTheOptionStopsIt) {
  for (bool stop : {false, true}) {
    ChoiceWorld w("<SltAdd 0, one, A><SltRun>");
    w.shell.stopSkip = stop;
    w.Start();
    // Skipping is switched on before the frame that opens the choice, so the choice has something
    // to suspend. While it is open skipOn is 0 in both runs; the option decides whether the answer
    // brings it back.
    w.game.EditState().skipOn = 1;
    w.Frame();
    ASSERT_EQ(w.Choice().choiceOpen, 1);
    EXPECT_EQ(w.game.State().skipOn, 0) << "the choice stops skipping meanwhile";
    w.DecideAt(100, 180);
    EXPECT_EQ(w.Int("a"), 1);
    EXPECT_EQ(w.game.State().skipOn, stop ? 0 : 1) << "stop at choices: " << stop;
  }
}

TEST(TextChoice, EmptySltRunOpensNothingAndBadEntriesAreLogged) {
  // Valid entry numbers are 0 to 4, so 5 and -1 lie just past either end. Both are refused, which
  // leaves SltRun with no entries; it does not wait, and the script reaches the Mov in the same
  // frame.
  ChoiceWorld w("<SltAdd 5, one, A><SltAdd -1, one, A><SltRun><Mov b, 7>");
  w.Start();
  w.Frame();
  EXPECT_EQ(w.Choice().choiceOpen, 0);
  EXPECT_EQ(w.Int("b"), 7);
  EXPECT_TRUE(w.logs.Logged("entry number out of range"));
}

TEST(Countdown, TheDefaultIsTakenAfterThreeSeconds) {
  ChoiceWorld w("<SltAdd 0, one, A><SltRunCD3 timeout>");
  w.Start();
  w.Frame();
  ASSERT_EQ(w.Choice().countdown.active, 1);
  const uint32_t opened = w.clock.Now();
  while (w.clock.Now() - opened < 3000 - 33) w.Frame();
  EXPECT_EQ(w.Choice().choiceOpen, 1);
  EXPECT_EQ(w.Int("a"), 0);
  w.Frame(3);
  EXPECT_EQ(w.Choice().choiceOpen, 0);
  EXPECT_EQ(w.Choice().countdown.active, 0);
  EXPECT_EQ(w.Int("a"), 9);
  EXPECT_TRUE(w.flags.marked.empty());  // the default is no choice taken
}

TEST(Countdown, AnAnswerClearsItAndTheFileFormTakesTwoArguments) {
  ChoiceWorld w("<SltAdd 0, one, A><SltRunCD5 main.txt, timeout>");
  w.Start();
  w.Frame();
  // With two arguments the first is the file and the second the label; with one, as in the test
  // above, it is the label.
  EXPECT_STREQ(w.Choice().countdown.file, "main.txt");
  EXPECT_STREQ(w.Choice().countdown.label, "timeout");
  w.DecideAt(100, 180);
  EXPECT_EQ(w.Int("a"), 1);
  EXPECT_EQ(w.Choice().countdown.active, 0);
  // A countdown that outlived the answer would jump to timeout and turn a into 9.
  w.Frame(200);
  EXPECT_EQ(w.Int("a"), 1);
}

TEST(Countdown, SheetAndFrameForTheTimeRemaining) {
  struct {
    // A sheet covers one second, its upper end included: sheet 2 holds 3000 down to 2001 ms. Its
    // 30 frames advance as the time falls. At 2500 ms, 500 ms of the sheet have passed, and 500 ×
    // 30 / 1000 gives frame 15; at 1001 ms, 999 × 30 / 1000 is cut to 29.
    uint32_t remaining;
    int sheet, frame;
  } cases[] = {{5000, 4, 0}, {4001, 4, 29}, {3000, 2, 0}, {2500, 2, 15}, {1001, 1, 29}, {1000, 0, 0}, {1, 0, 29}};
  for (auto c : cases) {
    // Both start at -1, which no case expects, so an output left unwritten fails the test.
    int sheet = -1, frame = -1;
    CChoiceFamily::CountdownFrame(c.remaining, sheet, frame);
    EXPECT_EQ(sheet, c.sheet) << c.remaining;
    EXPECT_EQ(frame, c.frame) << c.remaining;
  }
}

// A 24-bit BMP of 64 x 32: red on the left half, green on the right.
void WriteHitMask(const std::filesystem::path& path) {
  // BMP rows are padded to a multiple of 4 bytes. 64 × 3 = 192 already is one, so no padding is
  // written; another width could need it.
  const int w = 64, h = 32, pitch = 64 * 3;
  // The pixels follow a 14-byte file header and a 40-byte info header, 54 bytes together. Fields
  // not set below stay 0, which also supplies the high bytes of the two 16-bit fields at 26 and
  // 28.
  std::string out(54 + size_t(pitch) * h, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<char>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, uint32_t(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, w);
  put32(22, h);
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // A pixel is stored as blue, green, red, so + 1 is green and + 2 is red. A positive height
      // means that rows are stored from the bottom up, which makes no difference here because all
      // rows are alike.
      size_t at = 54 + size_t(y) * pitch + size_t(x) * 3;
      out[at + 1] = x >= 32 ? char(255) : 0;
      out[at + 2] = x < 32 ? char(255) : 0;
    }
  // The stream is a temporary, so the file is flushed and closed when this statement ends and can
  // be read as soon as the function returns.
  std::ofstream(path, std::ios::binary).write(out.data(), std::streamsize(out.size()));
}

TEST(MaskChoice, TheColourUnderThePointerPicksTheEntry) {
  ChoiceWorld w(
      "<SltMaskHitSet hit.bmp><SltMaskOverSet 0, hit.bmp><SltMaskAdd 0, one, 255, 0, 0>"
      "<SltMaskAdd 1, main.txt, two, 0, 0, 255><SltMaskRun>");
  // The data folder exists once the world is built, and the picture must be there before the
  // script runs the mask commands.
  WriteHitMask(w.data.path() / "hit.bmp");
  w.Start();
  w.Frame();
  ASSERT_EQ(w.Choice().maskChoiceOpen, 1);
  EXPECT_STREQ(w.Choice().hitMaskFile, "hit.bmp");
  // SltMaskOverSet before SltMaskAdd: the add cleared the hover picture.
  EXPECT_STREQ(w.Choice().masks[0].hoverFile, "");
  EXPECT_STREQ(w.Choice().masks[1].file, "main.txt");
  // Entry 1 waits for pure blue, a colour the picture does not contain, so no point of it picks
  // this entry.
  EXPECT_EQ(w.Choice().masks[1].blue, 255);
  EXPECT_EQ(w.Choices().MaskEntryAt(5, 5), 0);
  EXPECT_EQ(w.Choices().MaskEntryAt(40, 5), -1);   // green: no entry has it
  EXPECT_EQ(w.Choices().MaskEntryAt(500, 5), -1);  // outside reads black, and no entry without a target matches
  // Green and the area outside are both decided on, and the choice stays open. If black matched an
  // unused entry, whose colour is 0, 0, 0, the jump to its empty label would be logged.
  w.DecideAt(40, 5);
  w.DecideAt(500, 500);
  EXPECT_EQ(w.Choice().maskChoiceOpen, 1);
  EXPECT_EQ(w.Int("a"), 0);
  EXPECT_FALSE(w.logs.Logged("label not found"));
  w.DecideAt(5, 5);
  EXPECT_EQ(w.Choice().maskChoiceOpen, 0);
  EXPECT_EQ(w.Int("a"), 1);
}

TEST(MaskChoice, OverSetAfterAddKeepsTheHoverAndDelClearsIt) {
  ChoiceWorld w(
      "<SltMaskAdd 3, one, 1, 2, 3><SltMaskOverSet 3, hit.bmp><Mov b, 1><TW 100>"
      "<SltMaskDel 3><Mov b, 2><TW 100000>");
  WriteHitMask(w.data.path() / "hit.bmp");
  w.Start();
  w.Frame();
  // The script stands in the short TW here, between the hover picture being set and SltMaskDel.
  // The ten frames further down take it past the delete.
  EXPECT_STREQ(w.Choice().masks[3].hoverFile, "hit.bmp");
  EXPECT_EQ(w.Choice().masks[3].green, 2);
  w.Frame(10);
  ASSERT_EQ(w.Int("b"), 2);
  EXPECT_STREQ(w.Choice().masks[3].hoverFile, "");
  EXPECT_STREQ(w.Choice().masks[3].label, "");
}

TEST(ZapBar, SlidesInAtSeventySixtyEightPlusTheSquareAndDecides) {
  ChoiceWorld w("<ZapAdd 0, 0, ON, one><ZapAdd 1, 1, OFF, two><ZapRun><TW 100000>");
  w.Start();
  w.Frame();
  ASSERT_EQ(w.Choice().zapOpen, 1);
  EXPECT_EQ(w.Choice().zap.fade, 0);
  // The slide counts down from 20 to 0, and the button stands at 768 plus its square: 1168 at the
  // start, 768 at rest.
  EXPECT_EQ(w.Choice().zap.slide[0], 20);
  w.Frame(19);
  EXPECT_EQ(w.Choice().zap.fade, 19);
  EXPECT_EQ(w.Choice().zap.slide[0], 20);  // no slide before the fade reaches 20
  w.Frame(5);
  EXPECT_EQ(w.Choice().zap.fade, 24);
  const int c = w.Choice().zap.slide[0];
  // The fade went from 19 to 24, and the slide took a step in each of those five frames, the one
  // reaching 20 included: 20 - 5 = 15.
  EXPECT_EQ(c, 15);
  // Each frame the slide moves first, then button 0 is at x = 768 + c²: a decide just left of where it
  // will be does nothing.
  w.pointer = {768 + (c - 1) * (c - 1) - 1, 260, false};
  w.game.Decide(0);
  w.Frame();
  EXPECT_EQ(w.Int("a"), 0);
  // The disabled button 1 is no target.
  w.pointer = {1000, 340, false};
  w.game.Decide(0);
  w.Frame();
  EXPECT_EQ(w.Int("a"), 0);
  // Two frames have passed since c was read, so the slide is 13 now and 12 when the decide is
  // handled. The pointer is set on the edge itself, 768 + 144 = 912, which counts as a hit.
  const int next = w.Choice().zap.slide[0] - 1;
  w.pointer = {768 + next * next, 260, false};
  w.game.Decide(0);
  w.Frame();
  EXPECT_EQ(w.Int("a"), 1);
  EXPECT_EQ(w.Choice().zapOpen, 0);
  EXPECT_EQ(w.Choice().zap.active, 0);
}

TEST(ZapBar, ZapEndSlidesOutAndFades) {
  ChoiceWorld w("<ZapAdd 2, 0, ON, one><ZapRun><TW 1500><ZapEnd><TW 100000>");
  w.Start();
  w.Frame(45);
  // The fade is 0 after the first frame and grows by 1 a frame, so it would be 44 here if it did
  // not stop at 40.
  EXPECT_EQ(w.Choice().zap.fade, 40);
  EXPECT_EQ(w.Choice().zap.slide[2], 0);
  w.Frame(10);
  // ZapEnd closes the bar at once, while fade and slide still run back over the following frames
  // to their starting values, 0 and 20.
  ASSERT_EQ(w.Choice().zapOpen, 0);
  EXPECT_LT(w.Choice().zap.fade, 40);
  w.Frame(40);
  EXPECT_EQ(w.Choice().zap.fade, 0);
  EXPECT_EQ(w.Choice().zap.slide[2], 20);
}

TEST(ChoiceStateBytes, RecordSizesAndFieldsRoundTrip) {
  // The fields set below get values other than their defaults, since a default would compare equal
  // after reading even if the field had been left out. Several sit in the last array element, so a
  // loop that ends too early shows up.
  ChoiceState s;
  s.choiceOpen = 1;
  s.cursor = 2;
  s.entries[2].used = 1;
  s.entries[2].id = 0x01020304;
  std::strcpy(s.entries[2].label, "label");
  std::strcpy(s.entries[4].text, "text");
  s.countdown.active = 1;
  s.countdown.deadline = 0xA0B0C0D0u;
  std::strcpy(s.countdown.label, "timeout");
  s.maskChoiceOpen = 1;
  std::strcpy(s.hitMaskFile, "hit.bmp");
  s.masks[19].red = 7;
  std::strcpy(s.masks[19].hoverFile, "over.png");
  s.zapOpen = 1;
  s.zaps[1].row = 3;
  s.zaps[1].enabled = 1;
  s.zap.fade = 33;
  s.zap.slide[2] = 4;
  StateWriter out;
  Fields(out, s);
  const std::vector<uint8_t>& bytes = out.Bytes();
  // In stored order: 12 bytes ahead of the entries, 5 entries, the countdown, the text area, the
  // mask flag, the hit mask name, 20 masks, the zap flag, 3 zap buttons and the bar's animation.
  // Changing a size or the order breaks the layout of saved states.
  const size_t expected = 12 + 5 * 172 + 104 + kMessageWindowRecordSize + 4 + 32 + 20 * 140 + 4 + 3 * 104 + 24;
  ASSERT_EQ(bytes.size(), expected);
  // Entry 2's id, little-endian, at 12 + 2 × 172 + 8.
  const size_t id = 12 + 2 * 172 + 8;
  EXPECT_EQ(bytes[id], 0x04);
  EXPECT_EQ(bytes[id + 3], 0x01);
  // The countdown follows the 5 entries, and its deadline comes after the 4-byte active flag: 12 +
  // 860 + 4 = 876. The lowest byte, D0, is stored first.
  const size_t deadline = 12 + 5 * 172 + 4;
  EXPECT_EQ(bytes[deadline], 0xD0);

  ChoiceState back;
  StateReader in(bytes);
  Fields(in, back);
  ASSERT_TRUE(in.Ok());
  EXPECT_EQ(back.entries[2].id, 0x01020304);
  EXPECT_STREQ(back.entries[2].label, "label");
  EXPECT_STREQ(back.entries[4].text, "text");
  EXPECT_EQ(back.countdown.deadline, 0xA0B0C0D0u);
  EXPECT_STREQ(back.hitMaskFile, "hit.bmp");
  EXPECT_EQ(back.masks[19].red, 7);
  EXPECT_STREQ(back.masks[19].hoverFile, "over.png");
  EXPECT_EQ(back.zaps[1].row, 3);
  EXPECT_EQ(back.zap.fade, 33);
  EXPECT_EQ(back.zap.slide[2], 4);

  // One missing byte at the very end is enough to fail; the reader's Ok() has to be asked after
  // the fields are read.
  StateReader shortIn(bytes.data(), bytes.size() - 1);
  ChoiceState cut;
  Fields(shortIn, cut);
  EXPECT_FALSE(shortIn.Ok());
}

TEST(ChoiceStateBytes, ARestoredChoiceIsOpenAndSafe) {
  ChoiceWorld w("<SltAdd 1, two, B><SltRun>");
  w.Start();
  w.Frame();
  StateWriter out;
  w.Choices().SaveState(out);
  std::vector<uint8_t> bytes = out.Bytes();
  // Byte 4 is the lowest byte of the cursor, which was saved as -1, that is FF FF FF FF. With 7F
  // in its place the number is -129.
  bytes[4] = 0x7F;  // a cursor far outside the rows
  // This story has no SltAdd, so an open choice and its text can come only from the restored
  // bytes.
  ChoiceWorld other("<TW 100000>");
  other.Start();
  other.Frame();
  StateReader in(bytes);
  ASSERT_TRUE(other.Choices().RestoreState(in));
  EXPECT_EQ(other.Choice().choiceOpen, 1);
  // A cursor out of range does not make the restore fail; it becomes -1, no row, and so cannot be
  // used as an index into the entries.
  EXPECT_EQ(other.Choice().cursor, -1);
  EXPECT_TRUE(HasCells(other.Choice().area));
}

}  // namespace
