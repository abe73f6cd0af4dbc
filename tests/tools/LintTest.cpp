// nvx-lint: a small game with one of each problem, reported where the engine would meet it; the program's
// output, options and exit status; the override folder checked as the game reads it.
#include <gtest/gtest.h>

#include "LintTestUtil.h"
#include "ScriptLint.h"
#include "core/GameErrorLog.h"
#include "platform/headless/HeadlessBackend.h"
#include "resource/Descramble.h"
#include "resource/FileSystem.h"

using namespace tooltest;

namespace {

// The fixture game. main.txt holds most problems, one a line, so the table below can name them.
std::vector<std::string> MainScript() {
  return {
      "[start]",                            // 1
      "<Mov count, 1>",                     // 2
      "<ImageLoad 0, pic.png, 0, 0>",       // 3
      "<ImageLod 0, pic.png>",              // 4
      "<ImageFade 0, 30>",                  // 5
      "<ImageVisible 0, yes>",              // 6
      "<ImageMove 0, 10, abc, 0>",          // 7
      S(u8"<ImageLoad 1, pic.png, 上>"),    // 8
      "<Jump nolabel>",                     // 9
      "<Jump nofile.txt, start>",           // 10
      "<ImageLoad 2, NOPIC.png>",           // 11
      "<ImageLoad 3, anim.csv>",            // 12
      "<ImageLoad 4, noanim.csv>",          // 13
      "<ImageLoadEye 0, short.dat, 0, 0>",  // 14
      "<ImageLoadEye 0, noeye.dat, 0, 0>",  // 15
      "<Se 0, nosound.wav>",                // 16
      "<ImageMovieLoad nomovie.mpg>",       // 17
      "<Image 0, GOOD>",                    // 18
      "<Image 0, broken>",                  // 19
      "<Bgm 2, click.wav>",                 // 20
      [] {                                  // 21
        std::string text;
        // The character takes two bytes in Shift-JIS, so 550 of them make 1100 bytes, over the
        // limit of 1023. The limit counts bytes, not characters.
        for (int i = 0; i < 550; ++i) text += S(u8"あ");
        return text;
      }(),
      "<JumpR other.txt, noreturn>",     // 22
      "<JumpR other.txt, sub>",          // 23
      "<If start, count==1, count==2>",  // 24
      "<Inc nosuch>",                    // 25
      "<Jump end>",                      // 26
      "[island]",                        // 27
      "<KW>",                            // 28
      "[end]",                           // 29
      "<TW 100>",                        // 30
      "[END]",                           // 31
      "<WinClear>",                      // 32
      "<ImageLoad 5, PIC.PNG, 0, 0>",    // 33: entry names are matched without regard to ASCII case
  };
}

// One problem the linter has to report. File, line and severity must match exactly; the message
// only has to contain the text.
struct Expected {
  std::string file;
  int line;
  LintSeverity severity;
  std::string text;  // part of the message
};

const LintSeverity E = LintSeverity::kError;
const LintSeverity W = LintSeverity::kWarning;

std::vector<Expected> ExpectedProblems() {
  return {
      {"main.txt", 4, E, "unknown command 'ImageLod' (did you mean 'ImageLoad'?): the tag is skipped"},
      {"main.txt", 5, E, "ImageFade takes 3 or 4 arguments, not 2"},
      {"main.txt", 6, E, "ImageVisible: argument 2 is 'yes', not ON or OFF"},
      {"main.txt", 7, E, "ImageMove: argument 3 is 'abc', not a number, an integer variable or -"},
      {"main.txt", 8, E, U8(u8"ImageLoad: argument 3 is '上', not a placement word (左, 中, 右)")},
      {"main.txt", 9, E, "Jump: no label 'nolabel' in main.txt"},
      {"main.txt", 10, E, "Jump: no script 'nofile.txt' in msg.arc or the override folder"},
      {"main.txt", 11, E, "no archive or data folder holds the picture 'NOPIC.png'"},
      {"main.txt", 13, E, "no animation table 'noanim.csv' in dat.arc"},
      {"main.txt", 14, E, "the eye file 'short.dat' holds 10 bytes, not 1392"},
      {"main.txt", 15, E, "no eye file 'noeye.dat' in dat.arc"},
      {"main.txt", 16, E, "no sound archive (bgm.arc, se.arc, vo.arc) holds 'nosound.wav'"},
      {"main.txt", 17, E, "no movie 'nomovie.mpg' in the data folder's movie folder"},
      {"main.txt", 18, E, U8(u8"'GOOD' is no key of 省略.csv (keys are compared exactly: 'good' is one)")},
      {"main.txt", 19, E, "the alias 'broken' shows nothing: no archive or data folder holds the picture 'gone.png'"},
      {"main.txt", 20, E, "Bgm: argument 1 is '2', not a number or an integer variable (2 is outside 0 to 1)"},
      {"main.txt", 21, E, "text longer than 1023 bytes between two tags: it is cut"},
      {"main.txt", 22, E, "JumpR: no path from the label 'noreturn' of other.txt reaches a Return"},
      {"main.txt", 24, E, "If: 'count==2' stands where & or | joins two conditions"},
      {"main.txt", 25, E, "Inc: argument 1 names no integer variable 'nosuch'"},
      {"main.txt", 27, W, "the label 'island' is never reached"},
      {"main.txt", 31, W, "the label 'END' is defined again (first at line 29): jumps go to the first"},
      {"other.txt", 4, E, "the last tag ends the file: it never runs"},
      {"late.txt", 1, E, "'[' without its closing ']'"},
      {"late.txt", 2, E, "tag longer than 259 bytes: it is skipped"},
      {"late.txt", 3, E, "tag without its closing '>': the story ends here"},
      {"anim.csv", 3, E, "no archive or data folder holds the picture 'gone2.png'"},
      {"anim.csv", 4, E, U8(u8"'NOKEY' is no picture (bmp, png) and no key of 先読みアニメリスト.csv")},
      {U8(u8"先読みアニメリスト.csv"), 5, E, "no archive or data folder holds the picture 'lost.png'"},
      {U8(u8"省略.csv"), 3, E, "no archive or data folder holds the picture 'gone.png'"},
      {"system2.lib", 5, E, U8(u8"unknown action 'ジャンプ' (slot 3)")},
  };
}

// Writes a complete small game into a temporary folder for each test. GoogleTest makes a new
// fixture object per test, so files one test adds to the folder are not seen by the next.
class LintTest : public testing::Test {
 protected:
  void SetUp() override {
    m_backend.printBoxes = false;
    platform::SetCurrentBackend(&m_backend);
    m_log.Setup(1, nullptr, "");
    CGameErrorLog::SetCurrent(&m_log);
    MakeGame(m_dir.path());
  }
  // Runs before the members are destroyed, so the global pointers never refer to a dead log or
  // backend.
  void TearDown() override {
    CGameErrorLog::SetCurrent(nullptr);
    platform::SetCurrentBackend(nullptr);
  }

  static void MakeGame(const fs::path& dir) {
    WriteArchive(dir / "msg.arc",
                 {
                     {"main.txt", Lines(MainScript())},
                     {"other.txt", "[sub]\r\n<Return>\r\n[noreturn]\r\n<TitleReturn>"},
                     {"late.txt", "text [unclosed\r\n<ImageLoad 0, " + std::string(260, 'x') + ">\r\n<KW\r\n"},
                     {"ver.txt", "1"},
                 });
    WriteArchive(
        dir / "dat.arc",
        {
            {"variable.csv", Lines({"type,name,value,min,max", "INT,count,0,0,9", "STR,title,x"})},
            {S(u8"省略.csv"), Lines({"key,note,picture,part,x,y", "good,n,pic.png,,0,0", "broken,n,gone.png,,0,0"})},
            {S(u8"先読みアニメリスト.csv"), Lines({"h1", "h2", "h3", "pic.png,KEY1", "lost.png,KEY2"})},
            {S(u8"イベントＣＧリスト.csv"), Lines({"h1", "h2", "h3", "pic.png"})},
            {"anim.csv", Lines({"h", "0,3,pic.png", "1,3,gone2.png", "2,3,NOKEY", "3,3,key1"})},
            {"short.dat", "0123456789"},
        });
    std::vector<std::string> keyTable = {"label,action"};
    for (int slot = 0; slot < 36; ++slot)
      keyTable.push_back("slot" + std::to_string(slot) + "," + S(slot == 3 ? u8"ジャンプ" : u8"決定"));
    std::string lib = Lines(keyTable);
    // The table is scrambled in place with the default key before it is packed, as the linter
    // expects to read it; the length stays the same.
    ScrambleBuffer(reinterpret_cast<uint8_t*>(lib.data()), lib.size(), DefaultLibKey());
    WriteArchive(dir / "sys.arc", {{"system2.lib", lib}});
    // Plain text serves as picture and sound: no row is expected for these entries, so the linter
    // looks for their presence and does not judge their content.
    WriteArchive(dir / "bg.arc", {{"pic.png", "a picture"}});
    WriteArchive(dir / "se.arc", {{"click.wav", "a sound"}});
  }

  // Opens the game anew on each call, so override files written between two calls are picked up.
  // The keys are set before the archives are opened. The problems are returned by value and
  // outlive the file system and the linter.
  std::vector<LintProblem> Lint(const LintOptions& options = {}) {
    CFileSystem files;
    files.SetBaseDirectory(m_dir.path());
    files.SetKeys(std::string(keys::kDefaultArchiveKey), std::string(keys::kDefaultSystemKey));
    EXPECT_TRUE(files.OpenArchives());
    CScriptLint lint(files);
    return lint.Run(options);
  }

  // Puts all problems into the failure messages, one a line, so a failed match shows what was
  // reported instead.
  static std::string Listing(const std::vector<LintProblem>& problems) {
    std::string out;
    for (const LintProblem& p : problems) out += FormatProblem(p) + "\n";
    return out;
  }

  testsupport::TempDir m_dir;
  platform::HeadlessBackend m_backend;
  CGameErrorLog m_log;
};

}  // namespace

TEST_F(LintTest, ReportsEachProblemAtItsFileAndLine) {
  std::vector<LintProblem> problems = Lint();
  std::vector<Expected> expected = ExpectedProblems();
  for (const Expected& e : expected) {
    bool found = false;
    // No two rows share both file and line, so one problem cannot satisfy two rows. Together with
    // the equal counts below, this means nothing is missing and nothing is extra.
    for (const LintProblem& p : problems)
      found = found || (p.file == e.file && p.line == e.line && p.severity == e.severity &&
                        p.message.find(e.text) != std::string::npos);
    EXPECT_TRUE(found) << e.file << ":" << e.line << ": " << e.text << "\nall:\n" << Listing(problems);
  }
  EXPECT_EQ(problems.size(), expected.size()) << Listing(problems);
}

TEST_F(LintTest, NamedScriptsAloneAndTheOverrideFolderAsTheGameReadsIt) {
  // Only the named script is reported on; the others are still read for their labels.
  LintOptions options;
  // Upper case on purpose: scripts are matched without regard to case and reported under the
  // entry's own name.
  options.scripts = {"OTHER.TXT"};
  std::vector<LintProblem> problems = Lint(options);
  // Only the unfinished last tag remains. The label noreturn follows a Return and is reached only
  // through the JumpR in main.txt, so it would be reported as unreached if main.txt were not read
  // as well.
  ASSERT_EQ(problems.size(), 1u) << Listing(problems);
  EXPECT_EQ(problems[0].file, "other.txt");

  // Loose files take the place of entries: a fixed late.txt, and the missing picture supplied.
  fs::create_directories(m_dir / "override");
  // Replaces the entry late.txt although the case differs. The label opens the file, so the story
  // runs into it, and the closing line break lets the last tag run: the new text has no problem of
  // its own.
  ASSERT_TRUE(platform::WriteFileAtomic(m_dir / "override" / "LATE.TXT", "[late]\r\n<KW>\r\n"));
  ASSERT_TRUE(platform::WriteFileAtomic(m_dir / "override" / "nopic.png", "a picture"));
  problems = Lint();
  for (const LintProblem& p : problems) {
    EXPECT_NE(p.file, "late.txt") << FormatProblem(p);
    EXPECT_EQ(p.message.find("NOPIC.png"), std::string::npos) << FormatProblem(p);
  }
  EXPECT_EQ(problems.size(), ExpectedProblems().size() - 3 - 1) << Listing(problems);
}

TEST_F(LintTest, ProgramOutputJsonAndExitStatus) {
  // The program is a separate executable. Where it has not been built the test is skipped, not
  // failed.
  if (!HaveTool("nvx-lint")) GTEST_SKIP() << "nvx-lint is not built";
  const std::string data = m_dir.path().string();
  ToolRun run = RunTool("nvx-lint", {"--data", data});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("main.txt:4: unknown command 'ImageLod' (did you mean 'ImageLoad'?): the tag is skipped\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("main.txt:27: warning: the label 'island' is never reached"), std::string::npos) << run.out;

  // Also covers the --data=value form and a script named on the command line.
  run = RunTool("nvx-lint", {"--json", "--data=" + data, "other.txt"});
  EXPECT_EQ(run.status, 1);
  // The whole output is compared: one JSON object on a line of its own and nothing around it.
  EXPECT_EQ(
      run.out,
      "{\"file\": \"other.txt\", \"line\": 4, \"severity\": \"error\", \"message\": \"the last tag ends the file: "
      "it never runs (end the file with a line break)\"}\n");

  // Warnings alone pass, unless --strict.
  fs::create_directories(m_dir / "only");
  fs::path game = m_dir / "only";
  // The jump passes over [a], and no tag names that label, so it gives the only warning. The final
  // line break avoids the error for a last tag that never runs.
  WriteArchive(game / "msg.arc", {{"main.txt", "<KW>\r\n<Jump b>\r\n[a]\r\n[b]\r\n<KW>\r\n"}});
  WriteArchive(game / "dat.arc", {});
  WriteArchive(game / "sys.arc", {});
  run = RunTool("nvx-lint", {"--data", game.string(), "main.txt"});
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "main.txt:3: warning: the label 'a' is never reached: no tag jumps to it and the story cannot "
            "run into it\n");
  // The same game and the same single warning as above; --strict alone turns the status from 0 to
  // 1.
  EXPECT_EQ(RunTool("nvx-lint", {"--data", game.string(), "--strict", "main.txt"}).status, 1);

  // Usage errors and data that cannot be read.
  EXPECT_EQ(RunTool("nvx-lint", {"--bogus"}).status, 2);
  // --data as the last argument has no value. Status 2 means the check could not be started, as
  // opposed to 1 for problems found.
  EXPECT_EQ(RunTool("nvx-lint", {"--data"}).status, 2);
  EXPECT_EQ(RunTool("nvx-lint", {"--data", (m_dir / "none").string()}).status, 2);
  fs::create_directories(m_dir / "empty");
  // The folder exists but holds no archives, which counts as unreadable data and not as a game
  // without problems.
  EXPECT_EQ(RunTool("nvx-lint", {"--data", (m_dir / "empty").string()}).status, 2);
  EXPECT_EQ(RunTool("nvx-lint", {"--data", data, "--config", (m_dir / "none.ini").string()}).status, 2);
  // The keys as the game reads them: a wrong archive key makes every entry damaged.
  run = RunTool("nvx-lint", {"--data", data, "--archive-key", "wrong"});
  // Only failure as such is required here, not a particular status. The message has to point to
  // the key, since a wrong key looks just like damaged entries.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("is the key right?"), std::string::npos) << run.out;
}
