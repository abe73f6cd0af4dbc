// The flow chart: its visibility rules as a table of story variables against shown items, the current
// node, the page opened on, and the screen over a running story (first frame's fade, tabs with hover,
// a hidden tab, the page switch, closing with the option file, refusals and the return to the title).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/SystemSound.h"
#include "game/save/GameSettings.h"
#include "game/screens/ScreenTestUtil.h"
#include "game/screens/dialog/YesNoManager.h"
#include "game/screens/flow/Flow.h"
#include "graphics/transition/Transitions.h"
#include "platform/Messages.h"
#include "resource/ArchiveWriter.h"
#include "resource/Descramble.h"
#include "resource/Keys.h"
#include "script/ScriptTestUtil.h"
#include "script/choice/ChoiceFamily.h"
#include "script/image/ImageTestUtil.h"

using imgtest::PixelAt;
using imgtest::Rgb;
using imgtest::Rgba;

namespace {

// ---- the rules on their own

using Vars = std::map<std::string, int32_t>;

// The reader keeps a reference to the map, so it must not outlive it; the tests use it within the
// expression that creates it. A name not in the map reads 0.
flow::VariableReader Reader(const Vars& vars) {
  return [&vars](std::string_view name) {
    auto it = vars.find(std::string(name));
    return it == vars.end() ? 0 : it->second;
  };
}

// Guards against a gap in the rule table: each number from the first to the last item needs a
// rule, and the numbers 0 and 228 just outside must have none.
TEST(FlowRulesTest, EveryItemHasARule) {
  for (int item = flow::kFirstItem; item <= flow::kLastItem; ++item) EXPECT_TRUE(flow::HasRule(item)) << item;
  EXPECT_FALSE(flow::HasRule(0));
  EXPECT_FALSE(flow::HasRule(228));
}

TEST(FlowRulesTest, ItemsAreShownByTheirVariables) {
  struct Case {
    // Only the variables that matter are listed; all others read 0.
    Vars vars;
    int item;
    bool shown;
  };
  // There are two kinds of conditional rule. One variable must be exactly 1, so g_zap307 = 2 does
  // not show item 104. With a pair, the first must be exactly 1 and the second only nonzero, so
  // g_root304 = 1 with g_zap307 = 2 or -1 does show item 144.
  const Case cases[] = {
      {{}, 6, true},  // the close item and the page headers are always there
      {{}, 177, true},
      {{}, 1, false},  // a tab without its variable: a missing variable reads 0
      {{{"g_flow_menu_1", 1}}, 1, true},
      {{{"g_flow_menu_5", 1}}, 5, true},
      {{{"g_flow_menu_2", 2}}, 2, false},  // one variable: exactly 1
      {{{"g_root001", 1}}, 8, true},
      {{{"g_root001", 1}}, 29, true},  // the same flag shows the node and its twin
      {{{"g_root010", 1}}, 17, true},
      {{{"g_zap010", 1}}, 27, true},
      {{{"g_root008", 1}}, 39, true},
      {{{"g_root009", 1}}, 39, false},
      {{{"g_bad101", 1}}, 57, true},
      {{{"g_root105", 1}}, 68, true},
      {{{"g_root202", 1}}, 84, true},
      {{{"g_bad204", 1}}, 90, true},
      {{{"g_root302", 1}}, 96, true},
      {{{"g_root302", 1}}, 175, true},
      {{{"g_root302", 1}, {"g_zap303", 1}}, 97, false},  // never
      {{}, 130, false},
      {{}, 160, false},
      {{{"g_zap307", 1}}, 104, true},
      {{{"g_zap307", 2}}, 104, false},
      {{{"g_root304", 1}}, 144, false},  // two variables: the second must be nonzero
      {{{"g_root304", 1}, {"g_zap307", 1}}, 144, true},
      {{{"g_root304", 1}, {"g_zap307", 2}}, 144, true},
      {{{"g_root304", 1}, {"g_zap307", -1}}, 144, true},
      {{{"g_root304", 2}, {"g_zap307", 1}}, 144, false},  // ... and the first exactly 1
      {{{"g_root304", 1}, {"g_zap308", 5}}, 145, true},
      {{{"g_root306", 1}, {"g_zap316", 1}}, 165, true},
      {{{"g_bad311", 1}}, 167, true},
      {{{"g_root303", 1}}, 171, true},
      {{{"g_te404", 1}}, 186, true},
      {{{"g_root411", 1}}, 193, true},
      {{{"g_zap402", 1}, {"g_root405", 3}}, 214, true},
      {{{"g_zap402", 1}}, 214, false},
      {{{"g_zap404", 1}, {"g_root405", 1}}, 216, true},
      {{{"g_bad401", 1}}, 227, true},
      {{{"g_bad401", 1}}, 228, false},  // outside the table
      {{}, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(flow::ItemShown(c.item, Reader(c.vars)), c.shown) << "item " << c.item;
}

TEST(FlowRulesTest, FlowPageAndNumberNameTheCurrentNode) {
  struct Case {
    int page, number, item;
  };
  // Page and number both count from 1, and 0 means no current node. The numbers do not simply
  // follow the item order: on page 3, number 3 is item 81 but number 6 is item 78, and on page 4,
  // number 3 is item 106 but number 9 is item 104.
  const Case cases[] = {{1, 1, 8},    {1, 20, 27}, {1, 21, 0},  {2, 1, 52},  {2, 10, 61},  {2, 11, 0}, {3, 3, 81},
                        {3, 6, 78},   {3, 9, 0},   {4, 3, 106}, {4, 9, 104}, {4, 32, 174}, {4, 33, 0}, {5, 1, 178},
                        {5, 24, 196}, {5, 0, 0},   {0, 1, 0},   {6, 1, 0},   {-1, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(flow::CurrentNode(c.page, c.number), c.item) << c.page << "/" << c.number;
}

TEST(FlowRulesTest, AFlowPageOutOfRangeOpensPageZero) {
  // The story counts pages from 1 and the screen from 0, so 5 opens page 4; 0, 6 and other values
  // outside 1 to 5 fall back to page 0.
  const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {5, 4}, {0, 0}, {6, 0}, {-3, 0}, {1000, 0}};
  for (auto [flowPage, page] : cases) EXPECT_EQ(flow::OpeningPage(flowPage), page) << flowPage;
}

// ---- the screen over a story

// The sheets: state s of an item is the column s of 30 x 20; icons red, green, blue by state, buttons
// dark red, dark green, dark blue (with a see-through corner), the line sheets yellow.
const Rgba kIcon[3] = {{220, 0, 0, 255}, {0, 220, 0, 255}, {0, 0, 220, 255}};
// No colour is shared with the icon sheet, so a single pixel tells both the sheet and the state an
// item was drawn with.
const Rgba kButton[3] = {{110, 0, 0, 255}, {0, 110, 0, 255}, {0, 0, 110, 255}};
constexpr Rgba kLine = {230, 230, 0, 255};
// These must agree with the size and the source columns that Items() writes, or the pixels read
// would belong to another state.
constexpr int kCell = 30, kCellHeight = 20;

// Each page's background a grey of its own.
uint32_t Background(int page) {
  // Gives 40, 60, 80, 100 and 120 for pages 0 to 4. SetUp builds the background pictures with the
  // same formula, so both must change together.
  const int v = 40 + 20 * page;
  return Rgb(v, v, v);
}

// Item n at (34 * ((n - 1) % 30), 40 * ((n - 1) / 30)), 30 x 20; tabs and the close item on the button
// sheet, item 96 on its page's line sheet, the others on the icon sheet.
int ItemX(int n) {
  // Item 106 is at x = 34 * (105 % 30) = 510 and y = 40 * (105 / 30) = 120. The grid ends at x
  // 1016 and y 300, so points such as (1000, 700) and (500, 500) show nothing but background.
  return 34 * ((n - 1) % 30);
}
int ItemY(int n) {
  return 40 * ((n - 1) / 30);
}

std::string Items() {
  std::string text = "flow,1\r\nname,value,x,y,w,h,sx0,sy0,sx1,sy1,sx2,sy2,sx3,sy3\r\n";
  // Every item gets a line, in order, because its position in the file is its number; leaving one
  // out would shift all the later items.
  for (int n = 1; n <= 227; ++n) {
    const int value = n <= 6 ? CFlow::kValueButtonSheet : n == 96 ? CFlow::kValueLineSheet : 0;
    // The four source pairs at the end are the columns 0, 30, 60 and 90 of the sheet, one for each
    // state.
    text += "i," + std::to_string(value) + "," + std::to_string(ItemX(n)) + "," + std::to_string(ItemY(n)) +
            ",30,20,0,0,30,0,60,0,90,0\r\n";
  }
  return text;
}

std::string FlowVariables() {
  std::string csv = scripttest::DefaultVariables();
  for (const char* name :
       {"flow_page", "flow_no", "g_flow_menu_1", "g_flow_menu_2", "g_flow_menu_3", "g_flow_menu_4", "g_flow_menu_5",
        "g_root001", "g_root101", "g_root302", "g_root303", "g_root304", "g_zap307"})
    csv += std::string("INT,") + name + ",0,-100,100\r\n";
  // Each variable starts at 0, so a test shows only what it sets. The range reaches below 0 and
  // above 5 to let flow_page hold values that name no page.
  return csv;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

class FlowTest : public testing::Test {
 protected:
  FlowTest() : world({{"main.txt", "<TW 100000>\r\n"}}, FlowVariables()) {}

  // The order matters: the archives must be on disk before OpenArchives, the file system must be
  // current before the screen asks for pictures, and the story needs one frame after Start before
  // the screen can be opened from it.
  void SetUp() override {
    std::vector<ArchiveSource> pictures;
    auto sheet = [](const Rgba(&looks)[3], bool seeThroughCorner) {
      return Bytes(imgtest::MakeBmp32(120, kCellHeight, [&looks, seeThroughCorner](int x, int y) {
        // Only the top left pixel of each cell is see-through, which lets one test check blending
        // without disturbing the colour in the middle.
        if (seeThroughCorner && x % kCell == 0 && y == 0) return Rgba{0, 0, 0, 0};
        // The sheet has four columns but three colours, so x from 90 on, where x / 30 is 3,
        // repeats the last colour.
        return looks[std::min(x / kCell, 2)];
      }));
    };
    pictures.push_back({CFlow::kIconSheet, sheet(kIcon, false)});
    pictures.push_back({CFlow::kButtonSheet, sheet(kButton, true)});
    for (int page = 0; page < flow::kPages; ++page) {
      const uint8_t v = uint8_t(40 + 20 * page);
      pictures.push_back({CFlow::kBackgrounds[page], Bytes(imgtest::SolidBmp(1024, 768, {v, v, v, 255}))});
      pictures.push_back({CFlow::kLineSheets[page], Bytes(imgtest::SolidBmp(120, kCellHeight, kLine))});
    }
    Pack("system.arc", pictures, keys::kDefaultArchiveKey);
    // The definition file goes into an archive of its own, scrambled and packed with the system
    // key, while the pictures use the archive key; SetKeys below passes both in that order.
    Pack("sys.arc", {{CFlow::kDefinitionFile, screentest::Scrambled(Items())}}, keys::kDefaultSystemKey);
    files.SetBaseDirectory(world.data.path());
    files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    ASSERT_TRUE(files.OpenArchives());
    CFileSystem::SetCurrent(&files);
    ASSERT_EQ(host.frame.Create(1024, 768, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    screen.SetHost(&host);
    world.Start();
    world.Frame();
  }
  // The current file system is a global pointer to a member of this fixture, so it is cleared
  // before the fixture goes away.
  void TearDown() override { CFileSystem::SetCurrent(nullptr); }

  void Pack(const std::string& file, const std::vector<ArchiveSource>& entries, std::string_view key) {
    std::string bytes, error;
    ASSERT_TRUE(BuildArchive(entries, 0, key, bytes, &error)) << error;
    // Binary mode keeps line feed bytes of the archive unchanged on Windows. The stream is a
    // temporary, so the file is closed and complete when the statement ends.
    std::ofstream(world.data.path() / file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Set(const Vars& vars) {
    for (const auto& [name, value] : vars) world.vars.SetInt(name, value);
  }
  // Opens from the story and runs the first frame's fade to its end.
  void OpenShown() {
    // Variables for the page and the current node must be set before this call, as the screen
    // opens on what they say.
    ASSERT_TRUE(screen.OpenFromStory());
    RunFades();
    ASSERT_EQ(screen.CurrentState(), CFlow::kRunning);
  }
  // One frame lets a fade start, the loop runs it out, and a last frame lets the screen act on its
  // end. The limit of 60 keeps a fade that never ends from hanging the test; the caller's next
  // check then fails instead.
  void RunFades() {
    world.Frame();
    for (int i = 0; i < 60 && host.runner.IsRunning(); ++i) world.Frame();
    world.Frame();
  }
  // Messages go through the same hooks the game's window messages use; the tests run a frame
  // afterwards before they look at the result.
  void Send(uint32_t message) { world.hooks.Dispatch(nullptr, message, 0, 0); }
  // The offsets 15 and 10 are half of an item's 30 x 20, so the pointer rests in its middle. The
  // frame is needed for the screen to notice the new position.
  void MoveTo(int item) {
    host.pointer = {ItemX(item) + 15, ItemY(item) + 10};
    world.Frame();
  }
  void Click(int item) {
    // The pointer moves first, so the item is already hovered when the button goes down. Down and
    // up then arrive within one frame, which must still count as a click.
    MoveTo(item);
    Send(platform::WM_LBUTTONDOWN);
    Send(platform::WM_LBUTTONUP);
    world.Frame();
  }
  // The colour in the middle of an item as the screen shows it.
  uint32_t At(int item) { return PixelAt(host.frame, ItemX(item) + 15, ItemY(item) + 10); }
  // Drops the alpha value, because the frame's pixels are compared as plain RGB.
  static uint32_t Of(const Rgba& c) { return Rgb(c.r, c.g, c.b); }

  // The host is built from world.game, so world must stay declared before it.
  scripttest::World world;
  CFileSystem files;
  screentest::FakeScreenHost host{world.game};
  CFlow screen;
};

TEST_F(FlowTest, TheCurrentNodeIsDrawnInStateTwoOnTheStorysPage) {
  // flow_page 4 and flow_no 3: node 106 of page 3.
  Set({{"flow_page", 4}, {"flow_no", 3}, {"g_root302", 1}, {"g_root303", 1}, {"g_root304", 1}, {"g_flow_menu_4", 1}});
  OpenShown();
  EXPECT_FALSE(world.game.IsRunning()) << "the story waits for the screen";
  // Story page 4 is screen page 3, which is why Background(3) and tab 4 belong together below.
  EXPECT_EQ(screen.Page(), 3);
  EXPECT_EQ(screen.CurrentItem(), 106);
  EXPECT_EQ(At(106), Of(kIcon[2]));
  EXPECT_EQ(At(101), Of(kIcon[0])) << "another shown node";
  EXPECT_EQ(At(96), Rgb(230, 230, 0)) << "value 2: the page's line sheet";
  EXPECT_EQ(At(95), Of(kIcon[0])) << "always shown";
  EXPECT_EQ(At(97), Background(3)) << "never shown";
  EXPECT_EQ(At(102), Background(3)) << "its variable is 0";
  EXPECT_EQ(At(144), Background(3)) << "g_root304 alone";
  EXPECT_EQ(At(4), Of(kButton[1])) << "the tab of the current page";
  EXPECT_EQ(At(6), Of(kButton[0])) << "the close item";
  EXPECT_EQ(At(1), Background(3)) << "a hidden tab";
  EXPECT_EQ(At(8), Background(3)) << "nodes of other pages";
  // This is the see-through corner of the close item: the background must show there, while the
  // middle checked above is solid.
  EXPECT_NE(PixelAt(host.frame, ItemX(6), ItemY(6)), Of(kButton[0])) << "the button sheet is blended";

  // The variables are read again while the screen is open, so a change shows on the next frame
  // without reopening. The value 2 is enough for the second variable of item 144 but not for item
  // 104.
  world.vars.SetInt("g_zap307", 2);
  world.Frame();
  EXPECT_EQ(At(144), Of(kIcon[0])) << "g_zap307 nonzero";
  EXPECT_EQ(At(104), Background(3)) << "g_zap307 alone needs 1";
  world.vars.SetInt("g_zap307", 1);
  world.Frame();
  EXPECT_EQ(At(104), Of(kIcon[0]));
}

TEST_F(FlowTest, NodesOfPageZeroCanBeCurrent) {
  Set({{"flow_page", 1}, {"flow_no", 1}, {"g_root001", 1}});
  // g_root001 shows both item 8 and item 29, but page 1 with number 1 names item 8 alone, so only
  // that one may take state 2.
  OpenShown();
  EXPECT_EQ(screen.Page(), 0);
  EXPECT_EQ(At(8), Of(kIcon[2]));
  EXPECT_EQ(At(29), Of(kIcon[0])) << "the same flag's twin is not the current node";
}

TEST_F(FlowTest, AFlowPageOutOfRangeOpensOnPageZero) {
  for (int flowPage : {0, 6, -2}) {
    Set({{"flow_page", flowPage}, {"flow_no", 3}});
    OpenShown();
    EXPECT_EQ(screen.Page(), 0) << flowPage;
    EXPECT_EQ(At(7), Of(kIcon[0]));
    EXPECT_EQ(PixelAt(host.frame, 1000, 700), Background(0));
    // The same screen object is used on each pass and an open screen refuses to open again, so it
    // must be closed and faded out before the next value.
    Send(platform::WM_RBUTTONUP);
    RunFades();
    ASSERT_FALSE(screen.IsRunning());
  }
}

TEST_F(FlowTest, TabsHoverAndSwitchPagesWithACrossFadeAndAHiddenTabIsNoButton) {
  // g_flow_menu_1 is left at 0, which hides tab 1, while tabs 2 and 3 can be used.
  Set({{"flow_page", 2}, {"flow_no", 1}, {"g_root101", 1}, {"g_flow_menu_2", 1}, {"g_flow_menu_3", 1}});
  OpenShown();
  ASSERT_EQ(screen.Page(), 1);
  EXPECT_EQ(At(52), Of(kIcon[2]));

  MoveTo(1);  // hidden
  // Hovered gives 0 when the pointer is over no usable item; a hidden tab counts as none even
  // though its place is known.
  EXPECT_EQ(screen.Hovered(), 0);
  EXPECT_EQ(At(1), Background(1));
  MoveTo(3);
  EXPECT_EQ(screen.Hovered(), 3);
  EXPECT_EQ(At(3), Of(kButton[1]));
  // Unlike Click, a frame runs between down and up, so the pressed look can be seen before the
  // release switches the page.
  Send(platform::WM_LBUTTONDOWN);
  world.Frame();
  EXPECT_EQ(At(3), Of(kButton[2])) << "hovered and pressed";
  Send(platform::WM_LBUTTONUP);
  world.Frame();
  // The page number changes at once on release; only the picture follows through the fade, so
  // pixels are checked after RunFades.
  EXPECT_EQ(screen.Page(), 2);
  EXPECT_TRUE(host.runner.IsRunning()) << "the page cross-fades in";
  RunFades();
  EXPECT_EQ(PixelAt(host.frame, 1000, 700), Background(2));
  EXPECT_EQ(At(75), Of(kIcon[0]));
  EXPECT_EQ(At(52), Background(2)) << "page 1's nodes are gone";

  Click(1);  // the hidden tab does nothing
  EXPECT_EQ(screen.Page(), 2);
  Click(2);
  RunFades();
  EXPECT_EQ(screen.Page(), 1);
  // Looking at another page does not lose the current node: item 52 is back in state 2 when its
  // page returns.
  EXPECT_EQ(At(52), Of(kIcon[2])) << "the current node again";
}

TEST_F(FlowTest, TheCloseItemAndTheRightButtonFadeBackAndWriteTheOptionFile) {
  // A strong red stands for the game picture. The screen opens on page 0, whose background is a
  // grey of 40, so a red part above 150 at the end shows that the fade went back to this picture.
  host.frame.Fill(200, 0, 0);  // the game screen as it was
  // Both ways of closing run in one test. The second pass opens over the frame the first one faded
  // back to, so the red is not filled in again.
  for (bool rightButton : {false, true}) {
    OpenShown();
    if (rightButton) {
      Send(platform::WM_RBUTTONUP);
      world.Frame();
    } else {
      Click(6);
    }
    EXPECT_EQ(screen.CurrentState(), CFlow::kClosing);
    EXPECT_TRUE(host.runner.IsRunning());
    RunFades();
    EXPECT_FALSE(screen.IsRunning());
    EXPECT_TRUE(world.game.IsRunning()) << "the story goes on";
    // Back towards the game screen (nothing redraws the story here).
    EXPECT_GT(PixelAt(host.frame, 500, 500) >> 16, 150u);
  }
  // One option file for each of the two closings, and neither leads to the title menu.
  EXPECT_EQ(host.written.size(), 2u);
  EXPECT_EQ(host.titleMenus, 0);
}

TEST_F(FlowTest, ButtonsAreIgnoredWhileADialogIsOpen) {
  OpenShown();
  // The dialog must really be open, or the buttons below would close the screen for an unrelated
  // reason.
  ASSERT_NE(host.dialog.Open(CYesNoManager::kTitle), 0u);
  Send(platform::WM_RBUTTONUP);
  // Both ways of closing are tried, and the frames inside Click also give the right button's
  // message its chance to act.
  Click(6);
  EXPECT_EQ(screen.CurrentState(), CFlow::kRunning);
}

TEST_F(FlowTest, ItIsRefusedWhileTheStoryCannotHandOver) {
  world.game.Get<CChoiceFamily>().EditState().countdown.active = 1;
  EXPECT_FALSE(screen.OpenFromStory()) << "a timed choice counts down";
  // The countdown is cleared again so that the next refusal can only come from the ended story.
  world.game.Get<CChoiceFamily>().EditState().countdown.active = 0;
  world.game.End();
  world.Frame();
  EXPECT_FALSE(screen.OpenFromStory()) << "the game-main task does not run";
  world.game.Start(TaskPriority::kDefault);
  world.Frame();
  // With the countdown off and the story running again the same call succeeds, which shows that
  // the refusals came from those two states.
  ASSERT_TRUE(screen.OpenFromStory());
  EXPECT_FALSE(screen.OpenFromStory()) << "already open";
}

TEST_F(FlowTest, ReturnToTheTitleAnsweredYesEndsTheScreenAndTheStory) {
  OpenShown();
  host.answerYes = true;
  // Sets the story's request to return to the title directly; one frame is enough for the screen
  // to ask, get the host's answer and act on it.
  world.game.EditState().titleConfirm = 1;
  world.Frame();
  EXPECT_FALSE(screen.IsRunning());
  EXPECT_FALSE(world.game.IsRunning()) << "the story is left, not resumed";
  // The request is cleared after either answer, so the question is not asked again on the next
  // frame.
  EXPECT_EQ(world.game.State().titleConfirm, 0);
}

TEST_F(FlowTest, ReturnToTheTitleAnsweredNoKeepsTheScreen) {
  OpenShown();
  // The host's answer is left at its default, which counts as no, so only the request is used up
  // and the screen stays.
  world.game.EditState().titleConfirm = 1;
  world.Frame();
  EXPECT_TRUE(screen.IsRunning());
  EXPECT_EQ(world.game.State().titleConfirm, 0);
}

}  // namespace
