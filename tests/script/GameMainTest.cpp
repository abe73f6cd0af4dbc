// CGameMain run headless: the author's trace and variable dump, conditions, flow across files, variable
// commands, the step loop's stops and waits, and the bad-input limits.
#include <gtest/gtest.h>

#include <cctype>

#include "PageText.h"
#include "ScriptTestUtil.h"
#include "script/GameShell.h"
#include "script/ReadFlags.h"
#include "script/SceneFamily.h"
#include "script/image/ImageFamily.h"

using namespace scripttest;

namespace {

// Records what the interpreter tells the read-flag table.
class RecordingReadFlags : public IReadFlags {
 public:
  // The position is a byte offset into the script and is kept as "name@offset", so a test can
  // compare the order of loads and jumps with a plain list.
  void SetPosition(std::string_view script, int32_t position) override {
    calls.push_back(std::string(script) + "@" + std::to_string(position));
  }
  int IsPageRead() override { return read; }
  void MarkPageRead() override { ++marked; }
  void NextPage() override {}
  void Save() override { ++saves; }

  std::vector<std::string> calls;
  // The default lets skip mode run on. A test sets it to 0 to play an unread page.
  int read = 1;
  int marked = 0;
  int saves = 0;
};

// Calls are kept as short strings in the order they arrive, so one list comparison checks which
// calls came and in what order. The replay page and number are two different values, so a mix-up
// between them would show.
class RecordingShell : public IGameShell {
 public:
  void OpenTitle() override { events.push_back("title"); }
  void OpenExtras(int type) override { events.push_back("extras" + std::to_string(type)); }
  void WriteOptionFile() override { events.push_back("options"); }
  void ReturnFromSideTrip() override { events.push_back("sidetrip"); }
  void SetGroupVisible(int group, int visible) override {
    events.push_back("group" + std::to_string(group) + "=" + std::to_string(visible));
  }
  // The screen belongs to the test, and the shell hands out the bare pointer. The default is null,
  // so a test that wants a screen has to set it before the script reaches <SaveRun>.
  CTask* OpenSaveScreen() override {
    events.push_back("save");
    return saveScreen;
  }
  int ReplayScenePage() override { return 3; }
  int ReplaySceneNumber() override { return 8; }
  int AutoWaitStep(bool) override { return autoStep; }

  std::vector<std::string> events;
  CTask* saveScreen = nullptr;
  int autoStep = 0;
};

// The script of the issue's acceptance run: labels, comments, a two-line If with groups and a .txt
// target, JumpR into another file and Return, string and integer Mov/Add, Div by zero, clamping.
const std::string kMain =
    S("[start]\r\n"                          // 1
      "// variables\r\n"                     // 2
      "<Mov a, 7>\r\n"                       // 3
      "<Mov s, n>\r\n"                       // 4
      "<Add s, t>\r\n"                       // 5
      "<Add a, 3>\r\n"                       // 6
      "<Div a, 0>\r\n"                       // 7
      "<Mov small, 99>\r\n"                  // 8
      "<Mov b, -5000>\r\n"                   // 9
      "/* a block\r\n"                       // 10
      "   comment */\r\n"                    // 11
      "<JumpR other.txt, sub>\r\n"           // 12
      "<If other.txt, cond,\r\n"             // 13
      " (a>=3), &, b==1, |, small==10>\r\n"  // 14
      "<Mov a, 0>\r\n"                       // 15
      "[back]\r\n"                           // 16
      "Hello\r\n"                            // 17
      "<KW>\r\n"                             // 18
      "<Jump missing>\r\n"                   // 19
      "<Inc big>\r\n");                      // 20
// The first part is entered through JumpR and goes back with Return. The second is the target of
// the If and leaves with a plain Jump, so nothing is left on the call stack.
const std::string kOther =
    S("[sub]\r\n"                    // 1
      "<Add a, 100>\r\n"             // 2
      "<Return>\r\n"                 // 3
      "[cond]\r\n"                   // 4
      "<Mov s, done>\r\n"            // 5
      "<Jump main.txt, back>\r\n");  // 6

// The variable a goes 7, 10, stays 10 at the division by zero, and gets 100 in the other file:
// 110. In the If, the first group fails because b was clamped to -1000, but small was clamped from
// 99 to 10, so the second group holds and the jump is taken. It lands behind <Mov a, 0>, which is
// why a keeps 110.
TEST(GameMainRun, TraceAndDumpOfTheAcceptanceScript) {
  World world({{"main.txt", kMain}, {"other.txt", kOther}});
  TempDir dir;
  ASSERT_TRUE(world.game.SetTraceFile(dir / "trace.txt"));
  world.Start();
  EXPECT_LT(world.RunToEnd(), 20);
  ASSERT_TRUE(world.game.DumpVariables(dir / "vars.txt"));
  world.game.EndGame();

  EXPECT_EQ(ReadText(dir / "trace.txt"),
            "main.txt:3: <Mov a, 7>\n"
            "main.txt:4: <Mov s, n>\n"
            "main.txt:5: <Add s, t>\n"
            "main.txt:6: <Add a, 3>\n"
            "main.txt:7: <Div a, 0>\n"
            "main.txt:8: <Mov small, 99>\n"
            "main.txt:9: <Mov b, -5000>\n"
            "main.txt:12: <JumpR other.txt, sub>\n"
            "main.txt:12: -> other.txt:1\n"
            "other.txt:2: <Add a, 100>\n"
            "other.txt:3: <Return>\n"
            "other.txt:3: -> main.txt:12\n"
            "main.txt:13: <If other.txt, cond,\\n (a>=3), &, b==1, |, small==10>\n"
            "main.txt:13: -> other.txt:4\n"
            "other.txt:5: <Mov s, done>\n"
            "other.txt:6: <Jump main.txt, back>\n"
            "other.txt:6: -> main.txt:16\n"
            "main.txt:17: \"Hello\\n\"\n"
            "main.txt:18: <KW>\n"
            "main.txt:18: \"\\n\"\n"  // the window still holds "Hello": line breaks are text now
            "main.txt:19: <Jump missing>\n"
            "main.txt:19: \"\\n\"\n"
            "main.txt:20: <Inc big>\n");
  // Integer variables come first and strings after them. The 42abc built up in s has been replaced
  // by the branch in the other file, and big is 1 because the story goes on after the label that
  // was not found.
  EXPECT_EQ(ReadText(dir / "vars.txt"),
            "a=110\nb=-1000\nn=42\nsmall=10\nbig=1\ng_scene_mode=0\ng_scene_page=0\ng_scene_no=0\n"
            "s=done\nt=abc\n");
  ASSERT_EQ(world.logs.errors.size(), 1u);
  EXPECT_EQ(world.logs.errors[0], "main.txt:19: label not found [missing]");
}

TEST(GameMainRun, TraceIsUtf8AndShowsTheSpeakerLineAsWritten) {
  World world({{"main.txt", S(u8"【太郎】\r\n「やあ」\"\t\r\n<KW>\r\n")}});
  CPageText pageText;
  world.game.SetMessageWindows(&pageText);
  TempDir dir;
  world.game.SetTraceFile(dir / "trace.txt");
  world.Start();
  world.Frame();
  world.game.SetTraceFile({});
  // The trace writes a line end as \n, escapes the quote and leaves the tab out. The window gets
  // the same text split up: the name without its brackets as the speaker, and the page without the
  // speaker line.
  EXPECT_EQ(ReadText(dir / "trace.txt"), U8(u8"main.txt:1: \"【太郎】\\n「やあ」\\\"\\n\"\nmain.txt:3: <KW>\n"));
  EXPECT_EQ(pageText.Speaker(0), S(u8"太郎"));
  EXPECT_EQ(pageText.Page(0), S(u8"「やあ」\"\r\n"));
}

// One script per row; b tells what ran.
struct RunCase {
  const char* name;
  std::string main;
  std::map<std::string, int> expect;
  const char* logged;  // a part of an error-log line, or null for none
};

class RunTable : public testing::TestWithParam<RunCase> {};

TEST_P(RunTable, EndsWithTheseVariables) {
  const RunCase& c = GetParam();
  // The second file is there for the rows that jump out of main.txt. Its label o sets b to 77, a
  // value the rows do not reach in another way.
  World world({{"main.txt", c.main}, {"other.txt", S("[o]\r\n<Mov b, 77>\r\n")}});
  world.Start();
  world.RunToEnd();
  // Variables that a row does not list are not compared.
  for (const auto& [name, value] : c.expect) EXPECT_EQ(world.Int(name), value) << name;
  // A row without an expected message demands an empty error log. A row with one accepts further
  // messages beside it.
  if (c.logged)
    EXPECT_TRUE(world.logs.Logged(c.logged)) << c.logged;
  else
    EXPECT_TRUE(world.logs.errors.empty()) << world.logs.errors[0];
}

// <If yes, COND> with a = 1, n = 42: b is 1 when it jumped, 6 when it did not.
RunCase Condition(const char* name, const std::string& condition, bool jumps) {
  return {name,
          "<Mov a, 1>\r\n<If yes, " + condition + ">\r\n<Mov b, 5>\r\n[yes]\r\n<Inc b>\r\n",
          {{"b", jumps ? 1 : 6}},
          nullptr};
}

// Conditions joined in a group must all hold, and "|" starts a new group, of which one is enough.
// In "a==1, &, n==41, |, n==42" the first group fails on n and the second still jumps. A
// connective other than "|" joins like "&", so the word "and" does too. A condition without an
// operator is false, even though a is 1.
INSTANTIATE_TEST_SUITE_P(
    Conditions, RunTable,
    testing::Values(Condition("Equal", "a==1", true), Condition("EqualWithBlanks", "a == 1", true),
                    Condition("SingleEquals", "a=1", true), Condition("EqualsFirst", "a=<1", true),
                    Condition("NotEqual", "a!=1", false), Condition("GreaterInParens", "(a>0)", true),
                    Condition("GreaterOrEqual", "(n>=43)", false), Condition("Less", "a<2", true),
                    Condition("LessOrEqual", "a<=0", false), Condition("UnknownOperator", "(a<>1)", false),
                    Condition("NoOperator", "a", false), Condition("Constants", "3==3", true),
                    Condition("NotANumber", "a==x", false), Condition("BothOfAGroup", "a==1, &, n==42", true),
                    Condition("OneOfAGroupFails", "a==1, &, n==41", false),
                    Condition("EitherGroup", "a==2, |, n==42", true),
                    Condition("NeitherGroup", "a==2, |, n==41", false),
                    Condition("SecondGroupAfterFailedGroup", "a==1, &, n==41, |, n==42", true),
                    Condition("AnyConnectiveJoins", "a==1, and, n==41", false)),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The first row runs 17 - 3 = 14, times 2 = 28, divided by 5 = 5, modulo 4 = 1. Division drops the
// fraction toward zero, so -7 / 2 is -3, and -7 modulo 3 keeps the sign: -1. Results are clamped
// to the variable's own range: n stops at 0 and small at 10. In the call stack row the first pass
// and 100 accepted calls make 101 increments; the next JumpR is refused and the script runs on to
// its end.
INSTANTIATE_TEST_SUITE_P(
    Commands, RunTable,
    testing::Values(
        RunCase{"ArithmeticAndClamping",
                "<Mov a, 17>\r\n<Sub a, 3>\r\n<Mul a, 2>\r\n<Div a, 5>\r\n<Mod a, 4>\r\n<Mov b, -7>\r\n<Div b, 2>\r\n"
                "<Mov n, -7>\r\n<Mov small, 10>\r\n<Inc small>\r\n<Mov missing, 3>\r\n",
                {{"a", 1}, {"b", -3}, {"n", 0}, {"small", 10}},
                nullptr},
        RunCase{"ModuloKeepsTheSignAndZeroIsSkipped",
                "<Mov a, -7>\r\n<Mod a, 3>\r\n<Mov b, 9>\r\n<Mod b, 0>\r\n<Div b, zero>\r\n",
                {{"a", -1}, {"b", 9}},
                nullptr},
        // The one quotient that does not fit 32 bits wraps instead of trapping.
        RunCase{"LowestIntegerByMinusOne",
                "<Mov big, -2147483648>\r\n<Div big, -1>\r\n<Mov a, 5>\r\n<Mov b, -2147483648>\r\n",
                {{"big", -2147483647 - 1}, {"a", 5}, {"b", -1000}},
                nullptr},
        RunCase{
            "ArithmeticWrapsAt32Bits", "<Mov big, 2147483647>\r\n<Inc big>\r\n", {{"big", -2147483647 - 1}}, nullptr},
        RunCase{
            "VariablesAsOperands", "<Mov a, n>\r\n<Add a, n>\r\n<Mov b, 12abc>\r\n", {{"a", 84}, {"b", 12}}, nullptr},
        RunCase{"LastTagWithoutLineEndIsNotRun", "<Inc a>\r\n<Inc a>", {{"a", 1}}, nullptr},
        RunCase{"UnknownTagsAreSkipped", "<Foo 1>\r\n<inc A>\r\n<MOV b, 3>\r\n", {{"a", 1}, {"b", 3}}, nullptr},
        RunCase{"ReturnWithEmptyStack", "<Return>\r\n<Inc a>\r\n", {{"a", 1}}, nullptr},
        RunCase{"JumpClearEmptiesTheStack",
                "<JumpR sub>\r\n<Inc a>\r\n<Jump end>\r\n[sub]\r\n<JumpClear>\r\n<Return>\r\n<Inc b>\r\n[end]\r\n",
                {{"a", 0}, {"b", 1}},
                nullptr},
        RunCase{"JumpToOtherFile", "<Jump other.txt, o>\r\n<Inc a>\r\n", {{"a", 0}, {"b", 77}}, nullptr},
        RunCase{"MissingLabelInOtherFileStaysHere",
                "<Jump other.txt, nope>\r\n<Inc a>\r\n",
                {{"a", 1}, {"b", 0}},
                "main.txt:1: label not found [other.txt, nope]"},
        RunCase{"MissingFileStaysHere", "<Jump none.txt, x>\r\n<Inc a>\r\n", {{"a", 1}}, "none.txt"},
        RunCase{"CallStackHoldsOneHundred",
                "[r]\r\n<Inc big>\r\n<JumpR r>\r\n",
                {{"big", 101}},
                "main.txt:3: JumpR refused: 100 calls are pending [r]"},
        RunCase{"RndWithHighBelowLowIsRefused",
                "<Mov a, 3>\r\n<Rnd a, 6, 1>\r\n",
                {{"a", 3}},
                "main.txt:2: Rnd with high below low ignored [a]"},
        RunCase{"OverlongTagIsSkipped",
                "<Mov a, 1" + std::string(300, ' ') + ">\r\n<Inc b>\r\n",
                {{"a", 0}, {"b", 1}},
                "main.txt:1: tag longer than 259 bytes skipped"},
        RunCase{"UnterminatedTagEndsTheStory",
                "<Inc a>\r\n<Inc a\r\n\r\n",
                {{"a", 1}},
                "main.txt:2: tag without its closing '>'"},
        RunCase{"UnclosedCommentEndsTheStory", "<Inc a>\r\n/* <Inc a>\r\n<Inc a>\r\n", {{"a", 1}}, nullptr}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// The check for a sits inside the script, so each of the 200 rolls is tested and not just the last
// one. A roll outside 1 to 6 would jump to [bad] and set b.
TEST(GameMainRun, RndStaysInItsRangeAndIsClamped) {
  std::string script;
  for (int i = 0; i < 200; ++i) script += "<Rnd a, 1, 6>\r\n<If bad, a==0, |, (a>6)>\r\n<Rnd small, 1, 100>\r\n";
  // Without this jump the script would run into [bad] after the last roll and set b even when the
  // rolls were in range.
  script += "<Jump end>\r\n[bad]\r\n<Mov b, 1>\r\n[end]\r\n";
  World world({{"main.txt", script}});
  world.Start();
  world.RunToEnd();
  EXPECT_EQ(world.Int("b"), 0);
  EXPECT_GE(world.Int("a"), 1);
  EXPECT_LE(world.Int("small"), 10);
}

// A string target takes a variable's value as text, so n arrives as "42". A word that names no
// variable, like "nothing", is taken literally. Adding n and then s gives "nothing4242".
TEST(GameMainRun, StringVariables) {
  World world({{"main.txt", S("<Mov s, n>\r\n<Mov t, nothing>\r\n<Add t, n>\r\n<Add t, s>\r\n"
                              "<Mov a, t>\r\n")}});
  world.Start();
  world.RunToEnd();
  EXPECT_EQ(world.Str("s"), "42");
  EXPECT_EQ(world.Str("t"), "nothing4242");
  EXPECT_EQ(world.Int("a"), 0);  // a is no string variable: Mov reads t as a number

  // The doubled text would have 400 characters and is cut at 255.
  World longer({{"main.txt", "<Mov s, " + std::string(200, 'x') + ">\r\n<Add s, s>\r\n"}});
  longer.Start();
  longer.RunToEnd();
  EXPECT_EQ(longer.Str("s"), std::string(255, 'x'));
}

TEST(GameMainRun, JumpWithinTheResidentScriptDoesNotReload) {
  World world({{"main.txt", "<Jump MAIN.TXT, END>\r\n<Inc a>\r\n[end]\r\n<JumpR other.txt, o>\r\n<Return>\r\n"},
               {"other.txt", "[o]\r\n<Return>\r\n"}});
  RecordingReadFlags flags;
  world.game.SetReadFlags(&flags);
  world.Start();
  world.RunToEnd();
  EXPECT_EQ(world.Int("a"), 0);
  EXPECT_EQ(world.game.Script().Name(), "main.txt");
  // The number is the offset right behind the label or tag. [end] starts at 31 and is 5 bytes
  // long, so the first jump reports 36 with no new "@0" before it: the file was not loaded again,
  // although its name was written in capitals. Return does load main.txt again, which gives "@0",
  // and then lands at 58, just behind the JumpR tag.
  EXPECT_EQ(flags.calls, (std::vector<std::string>{"main.txt@0", "main.txt@36", "other.txt@0", "other.txt@3",
                                                   "main.txt@0", "main.txt@58"}));
}

TEST(GameMainRun, ClickWaitRevealsThenAdvances) {
  World world({{"main.txt", "Page one<KW>\r\n<Inc a>\r\nPage two<KW>\r\n"}});
  CPageText pageText;
  world.game.SetMessageWindows(&pageText);
  world.Start();
  world.Frame();
  EXPECT_EQ(world.game.State().clickWait, 1);
  EXPECT_EQ(pageText.RenderedPage(0), "Page one");
  world.Frame(3);
  EXPECT_EQ(world.Int("a"), 0);
  // Decide just stores the input. The next frame uses it up to end the wait, and the script goes
  // on one frame later, which is why a is still 0 after the first of the two frames.
  world.game.Decide(0);
  world.Frame();  // the decide ends the click wait
  EXPECT_EQ(world.game.State().clickWait, 0);
  EXPECT_EQ(world.game.State().inputEvent, 0);
  EXPECT_EQ(world.Int("a"), 0);
  world.Frame();
  EXPECT_EQ(world.Int("a"), 1);
  // The window still holds page one, so the line break after <KW> is text.
  EXPECT_EQ(pageText.RenderedPage(0), "Page one\r\n\r\nPage two");
}

TEST(GameMainRun, ClearedWindowStartsWithoutAnEmptyLine) {
  World world({{"main.txt", "One<KW>\r\n<WinClear>\r\nTwo<KW>\r\n"}});
  CPageText pageText;
  world.game.SetMessageWindows(&pageText);
  world.Start();
  world.Frame();
  world.game.Decide(0);
  // The first frame ends the wait and the second runs <WinClear> and the second page. With the
  // window empty, the line breaks behind the two tags are not taken as text, unlike in the test
  // before.
  world.Frame(2);
  EXPECT_EQ(pageText.RenderedPage(0), "Two");
}

TEST(GameMainRun, TimedWaitRunsOutAndKeepsADecide) {
  World world({{"main.txt", "<TW 100>\r\n<KW>\r\n<Inc a>\r\n"}});
  world.Start();
  world.Frame();  // t = 1000: the wait starts
  world.game.Decide(0);
  // A frame is 33 ms, so at 1099 the wait has lasted 99 ms, one short of its 100.
  world.Frame(3);  // t = 1033 .. 1099: still waiting, the decide is kept
  // The value 2 is what Decide(0) stores. Had the timed wait used it up, it would be 0 here.
  EXPECT_EQ(world.game.State().inputEvent, 2);
  EXPECT_EQ(world.game.State().clickWait, 0);
  world.Frame();  // t = 1132: over; the step loop reaches <KW>, the decide is used up by this frame
  EXPECT_EQ(world.game.State().clickWait, 1);
  EXPECT_EQ(world.game.State().inputEvent, 0);
}

TEST(GameMainRun, SkipModeRunsOnePagePerFrame) {
  World world({{"main.txt", "A<KW>B<KW>C<TW 5000><Inc a>\r\n"}});
  RecordingReadFlags flags;
  world.game.SetReadFlags(&flags);
  world.Start();
  // A test sets the request and not the mode itself. The next frame turns it into skipOn, or
  // refuses it when the page is unread.
  world.game.EditState().skipRequest = 1;
  world.Frame();
  EXPECT_EQ(world.game.State().skipOn, 1);
  // Together with the first frame this makes four, about 132 ms on the clock. The increment behind
  // <TW 5000> has run by then, so skip mode does not sit out timed waits.
  world.Frame(3);
  EXPECT_EQ(world.Int("a"), 1);
  EXPECT_EQ(flags.marked, 3);

  // An unread page stops skipping (the option to skip unread text is off).
  World unread({{"main.txt", "A<KW>B<KW>C<KW>\r\n"}});
  RecordingReadFlags unreadFlags;
  unreadFlags.read = 0;
  unread.game.SetReadFlags(&unreadFlags);
  unread.Start();
  unread.game.EditState().skipRequest = 1;
  unread.Frame();
  EXPECT_EQ(unread.game.State().skipOn, 0);
}

TEST(GameMainRun, AutoModeAdvancesAfterItsDelay) {
  World world({{"main.txt", "A<KW>\r\n<Inc a>\r\n"}});
  RecordingShell shell;
  shell.autoStep = 9;  // 30500 - 9 * 3000 = 3500 ms
  world.game.SetShell(&shell);
  CPageText pageText;  // shows the page at once, so the delay starts at the wait
  world.game.SetMessageWindows(&pageText);
  world.Start();
  world.game.EditState().autoRequest = 1;
  world.Frame();
  ASSERT_EQ(world.game.State().autoOn, 1);
  uint32_t started = world.game.State().autoStart;
  int frames = 0;
  // The bound keeps the test from hanging if auto mode fails to advance. 500 frames are 16.5
  // seconds, well above the 3.5 expected.
  while (world.game.State().clickWait && frames < 500) {
    world.Frame();
    ++frames;
  }
  // The clock moves on by 33 ms after a frame's work, so the frame that ended the wait saw the
  // time one step earlier. The two checks below enclose the delay: that frame was past 3500 ms and
  // the one before it was not.
  uint32_t advancedAt = world.clock.Now() - 33;
  EXPECT_GT(advancedAt - started, 3500u);
  EXPECT_LE(advancedAt - started - 33, 3500u);
}

TEST(GameMainRun, TokensPerFrameAreBounded) {
  World world({{"main.txt", "[l]\r\n<Inc big>\r\n<Jump l>\r\n"}});
  world.Start();
  world.Frame();
  // One round costs two tokens, the Inc and the Jump. The label and the line breaks do not count,
  // so big grows by half the limit in a frame. The next frame picks the loop up where it was cut
  // off, so an endless script cannot block the frame loop.
  EXPECT_EQ(world.Int("big"), CGameMain::kMaxTokensPerFrame / 2);
  world.Frame();
  EXPECT_EQ(world.Int("big"), CGameMain::kMaxTokensPerFrame);
}

TEST(GameMainRun, AProblemInALoopIsReportedOnce) {
  World world({{"main.txt", "[l]\r\n<Jump nope>\r\n<Jump none.txt, x>\r\n" + std::string(1100, 'x') +
                                "<Inc big>\r\n<Jump l>\r\n"}});
  world.Start();
  world.Frame(3);
  // The loop has passed its faulty tags more than a thousand times by now, so the small number of
  // log lines comes from leaving out repeats and not from the script having stopped.
  EXPECT_GT(world.Int("big"), 1000);
  // The label, the missing file (from the file layer) and its label, and the long text, once each.
  EXPECT_EQ(world.logs.errors.size(), 4u);
  EXPECT_EQ(world.logs.Boxes().size(), 1u);

  // Past a thousand distinct problems the log says so once and stays quiet.
  std::string many;
  // The tag is the same in all rows, but the message carries the line number, so the 1005 reports
  // count as different ones.
  for (int i = 0; i < 1005; ++i) many += "<Rnd a, 2, 1>\r\n";
  World noisy({{"main.txt", many}});
  noisy.Start();
  noisy.Frame();
  // The extra one is the closing line that announces the silence. The size is asserted because the
  // next check reads the last element.
  ASSERT_EQ(noisy.logs.errors.size(), CGameMain::kMaxReports + 1);
  EXPECT_EQ(noisy.logs.errors.back(), "main.txt: further script problems are not reported");
}

TEST(GameMainRun, TextOverflowShowsTheMessageBoxAndGoesOn) {
  World world({{"main.txt", std::string(1100, 'x') + "<KW>\r\n"}});
  CPageText pageText;
  world.game.SetMessageWindows(&pageText);
  world.Start();
  world.Frame();
  // The page takes 1023 bytes and the remaining 77 of the 1100 are dropped. The script still goes
  // on to <KW>, and the overflow is shown in one message box.
  EXPECT_EQ(pageText.RenderedPage(0), std::string(1023, 'x'));
  ASSERT_EQ(world.logs.Boxes().size(), 1u);
  EXPECT_NE(world.logs.Boxes()[0].find(U8(u8"スクリプトサイズオーバーフロー!!")), std::string::npos);
}

TEST(GameMainRun, StartAtALabelAndMissingStartLabel) {
  World world({{"main.txt", "<Inc a>\r\n[later]\r\n<Inc b>\r\n"}, {"two.txt", "[x]\r\n<Mov b, 9>\r\n"}});
  // The start position is written as "file:label". Execution begins behind the label, so the
  // increment above it does not run.
  world.Start("main.txt:later");
  world.RunToEnd();
  EXPECT_EQ(world.Int("a"), 0);
  EXPECT_EQ(world.Int("b"), 1);

  world.Start("two.txt");
  world.RunToEnd();
  EXPECT_EQ(world.Int("b"), 9);

  // An unknown start label is logged and the file then runs from its top, so a goes from 0 to 1.
  world.Start("main.txt:nowhere");
  world.RunToEnd();
  EXPECT_EQ(world.Int("a"), 1);
  EXPECT_TRUE(world.logs.Logged("label not found [nowhere]"));
}

// Dispatch runs a single tag without the step loop and returns the code that tells the loop
// whether to stop. 0 means go on, and unknown or empty tags give it too, so they pass without
// ending a frame. A command's code does not depend on its arguments: <TW 0> stops like a longer
// wait.
TEST(GameMainDispatch, StopCodes) {
  World world({{"main.txt", ""}});
  struct {
    const char* tag;
    int code;
  } cases[] = {{"<KW>", 1},
               {"<TW 0>", 1},
               {"<Update Cross, 10>", 2},
               {"<SltRun>", 3},
               {"<ZapEnd>", 4},
               {"<SltMaskRun>", 5},
               {"<WinPos 1, 2>", 6},
               {"</WinFontSize>", 6},
               {"<ImageMovieLoad x>", 7},
               {"<Foo>", 0},
               {"<imagevisible 0, on>", 0},
               {"<ImageMovieRun>", 0},
               {"<SystemIcon ON>", 2},
               {"<SaveRun>", 3},
               {"<>", 0}};
  for (auto c : cases) EXPECT_EQ(world.game.Dispatch(c.tag), c.code) << c.tag;
}

TEST(GameMainDispatch, EveryCommandIsKnownInAnyLetterCase) {
  ASSERT_EQ(CommandCount(), static_cast<int>(Command::kCount));
  for (int i = 0; i < CommandCount(); ++i) {
    const CommandInfo& info = CommandInfoOf(static_cast<Command>(i));
    std::string upper(info.name), lower(info.name);
    for (char& c : upper) c = static_cast<char>(toupper(c));
    for (char& c : lower) c = static_cast<char>(tolower(c));
    // The address is compared, not the name, so the lookup must find this very row. Two rows with
    // the same name would fail here, because a lookup can return just one of them.
    ASSERT_EQ(FindCommand(upper), &info) << info.name;
    ASSERT_EQ(FindCommand(lower), &info) << info.name;
  }
  EXPECT_EQ(FindCommand("Foo"), nullptr);
  EXPECT_EQ(FindCommand(""), nullptr);
  // Full-width letters are different characters and are not folded to ASCII.
  EXPECT_EQ(FindCommand(S(u8"ＫＷ")), nullptr);
  EXPECT_EQ(FindCommand("WinFontColor")->stopCode, 6);
  // The slash is part of the name: a closing tag is a command of its own with its own row.
  EXPECT_EQ(FindCommand("/winfontcolor")->command, Command::kEndWinFontColor);
}

TEST(GameMainDispatch, WaitArgument) {
  World world({{"main.txt", ""}});
  EXPECT_EQ(world.game.WaitFrames(0, "ON"), 1);
  EXPECT_EQ(world.game.State().timedWait.active, 0);  // 0 ms: one frame only
  EXPECT_EQ(world.game.WaitFrames(60, "on"), 1);
  // A frame counts as a thirtieth of a second, and the product is divided last: 60 * 1000 / 30 =
  // 2000. Multiplying by a rounded 33 ms would give 1980. One frame comes out as 33.
  EXPECT_EQ(world.game.State().timedWait.duration, 2000u);
  EXPECT_EQ(world.game.WaitFrames(1, "ON"), 1);
  EXPECT_EQ(world.game.State().timedWait.duration, 33u);
  EXPECT_EQ(world.game.WaitFrames(60, "OFF"), 0);
}

TEST(GameMainScene, SceneTypesAndDemo) {
  World world({{"main.txt", "<DemoRun back>\r\n<Inc a>\r\n<DemoEnd>\r\n<Inc a>\r\n[back]\r\n<Inc b>\r\n"}});
  RecordingShell shell;
  world.game.SetShell(&shell);
  world.game.SetSceneType(2);
  // The shell answers 3 and 8 and the script variables show one more, 4 and 9. Scene type 1 sets
  // all three variables back to 0.
  EXPECT_EQ(world.Int("g_scene_page"), 4);
  EXPECT_EQ(world.Int("g_scene_no"), 9);
  EXPECT_EQ(world.Int("g_scene_mode"), 1);
  world.game.SetSceneType(1);
  EXPECT_EQ(world.Int("g_scene_page") + world.Int("g_scene_no") + world.Int("g_scene_mode"), 0);
  world.game.SetSceneType(3);
  EXPECT_EQ(world.game.State().sceneType, 3);

  world.game.SetSceneType(0);
  world.Start();
  world.RunToEnd();
  // DemoRun remembers its label and the script goes on behind it, so the first increment runs.
  // DemoEnd jumps to [back] past the second one and clears the stored return.
  EXPECT_EQ(world.Int("a"), 1);
  EXPECT_EQ(world.Int("b"), 1);
  EXPECT_EQ(world.game.State().sceneType, 0);
  EXPECT_EQ(world.game.Get<CSceneFamily>().State().demoReturn.active, 0);
}

TEST(GameMainScene, SystemCommands) {
  World world({{"main.txt", ""}});
  RecordingShell shell;
  world.game.SetShell(&shell);
  CGameMain& game = world.game;
  game.Dispatch("<SceneSet " + std::string(70, 't') + ">");
  // The title is cut to 63 characters, so a long one does not run over its buffer.
  EXPECT_EQ(std::string(game.Get<CSceneFamily>().State().sceneTitle), std::string(63, 't'));
  game.Dispatch("<SystemR OFF>");
  // The flag has the opposite sense of the argument: OFF sets it to 1 and ON clears it. The
  // shortcut flag works the same way.
  EXPECT_EQ(game.Get<CSceneFamily>().State().rightClickOff, 1);
  game.Dispatch("<systemr on>");
  EXPECT_EQ(game.Get<CSceneFamily>().State().rightClickOff, 0);
  game.Dispatch(S(u8"<SystemUseCut ショートカット, OFF>"));
  EXPECT_EQ(game.Get<CSceneFamily>().State().shortcutsOff, 1);
  // This reaches the same flag as <SystemR>, so whichever of the two commands comes last decides.
  game.Dispatch(S(u8"<SystemUseCut 右クリック, OFF>"));
  EXPECT_EQ(game.Get<CSceneFamily>().State().rightClickOff, 1);
  game.Dispatch("<Face face01.bmp>");
  EXPECT_EQ(std::string(game.Get<CSceneFamily>().State().faceFile), "face01.bmp");
  game.Dispatch("<Face off>");
  EXPECT_EQ(std::string(game.Get<CSceneFamily>().State().faceFile), "");
  game.Dispatch("<SystemIcon ON>");
  EXPECT_EQ(game.Get<CSceneFamily>().State().systemIconsOn, 1);
  EXPECT_EQ(shell.events.back(), "group1=1");

  // With ON as the second argument the level jumps to its end value at once, 255 or 0. With OFF
  // just the target changes, the level stays where it is, and the animating flag has the later
  // frames move it.
  game.Dispatch("<RkoScope ON, ON>");
  EXPECT_EQ(game.Get<CImageFamily>().State().letterbox.level, 255);
  game.Dispatch("<RkoScope OFF, ON>");
  EXPECT_EQ(game.Get<CImageFamily>().State().letterbox.level, 0);
  game.Dispatch("<RkoScope ON, OFF>");
  EXPECT_EQ(game.Get<CImageFamily>().State().letterbox.target, 1);
  EXPECT_EQ(game.Get<CImageFamily>().State().letterbox.level, 0);
  EXPECT_EQ(game.Get<CImageFamily>().State().animating, 1);
}

TEST(GameMainScene, SaveRunHandsTheScreenOverAndComesBack) {
  World world({{"main.txt", "<SaveRun>\r\n<Inc a>\r\n"}});
  RecordingShell shell;
  CTask screen;
  shell.saveScreen = &screen;
  world.game.SetShell(&shell);
  world.Start();
  screen.Start();
  // The frame that reaches <SaveRun> stops the game task and leaves the increment behind it for
  // later. Once the screen task has ended, the game runs again without help from the test and
  // continues behind the tag.
  world.Frame();
  EXPECT_EQ(world.game.Get<CSceneFamily>().State().saveRequested, 1);
  EXPECT_FALSE(world.game.IsRunning());
  EXPECT_EQ(world.Int("a"), 0);
  screen.End();
  world.Frame(2);
  EXPECT_TRUE(world.game.IsRunning());
  EXPECT_EQ(world.Int("a"), 1);
}

// The scene type decides where <TitleReturn> leads. An ordinary type such as 6 opens the title, a
// replay of type 2 opens the extras, and both then write the options. Type 7 is a side trip: it
// calls ReturnFromSideTrip, writes no options and leaves the game running.
TEST(GameMainScene, TitleReturnLeavesTheStory) {
  World world({{"main.txt", "<TitleReturn>\r\n<Inc a>\r\n"}});
  RecordingShell shell;
  RecordingReadFlags flags;
  world.game.SetShell(&shell);
  world.game.SetReadFlags(&flags);
  world.Start();
  world.game.EditState().sceneType = 6;
  world.Frame(3);
  EXPECT_FALSE(world.game.IsRunning());
  EXPECT_EQ(world.Int("a"), 0);
  EXPECT_EQ(world.game.State().sceneType, 0);
  EXPECT_EQ(flags.saves, 1);
  EXPECT_EQ(shell.events, (std::vector<std::string>{"title", "options"}));

  World replay({{"main.txt", "<TitleReturn>\r\n"}});
  RecordingShell replayShell;
  replay.game.SetShell(&replayShell);
  replay.Start();
  // The type is changed after Start and before the first frame, so <TitleReturn> already sees it
  // when that frame runs.
  replay.game.EditState().sceneType = 2;
  replay.Frame();
  EXPECT_EQ(replayShell.events, (std::vector<std::string>{"extras2", "options"}));

  World trip({{"main.txt", "<TitleReturn>\r\n<Inc a>\r\n"}});
  RecordingShell tripShell;
  trip.game.SetShell(&tripShell);
  trip.Start();
  trip.game.EditState().sceneType = 7;
  trip.Frame();
  EXPECT_EQ(tripShell.events, (std::vector<std::string>{"sidetrip"}));
  EXPECT_EQ(trip.game.State().sceneType, 0);
  EXPECT_TRUE(trip.game.IsRunning());
}

TEST(GameMainInput, DecideAndPress) {
  World world({{"main.txt", ""}});
  world.Start();
  world.game.Decide(0);
  EXPECT_EQ(world.game.State().inputEvent, 2);
  world.game.Decide(1);
  EXPECT_EQ(world.game.State().inputEvent, 3);
  // Both modes are switched on by hand to show that one button press ends the two together.
  world.game.EditState().skipOn = 1;
  world.game.EditState().autoOn = 1;
  world.game.PressButton();
  EXPECT_EQ(world.game.State().skipOn + world.game.State().autoOn, 0);
  // With the windows hidden a plain decide only shows them again.
  world.game.EditState().inputEvent = 0;
  world.game.EditState().windowHidden = 1;
  // The decide is used up by showing the windows, so inputEvent stays 0 and the page behind them
  // is not advanced by the same click.
  world.game.Decide(0);
  EXPECT_EQ(world.game.State().windowHidden, 0);
  EXPECT_EQ(world.game.State().inputEvent, 0);
}

}  // namespace
