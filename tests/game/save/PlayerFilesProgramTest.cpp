// The player's files through the whole program: the sample's option file, read text across two runs,
// a damaged option file at start-up, and --clock-date.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "TestSupport.h"
#include "game/save/OptionFile.h"
#include "game/save/SettingsRecord.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"
#include "script/VariableStore.h"

namespace fs = std::filesystem;

namespace {

// Starts the built nvx as a child process and judges it from outside, by its exit status, its
// captured output and the files it leaves in a temporary folder. The environment names the build
// and source trees; without a built nvx and sample the tests are skipped. Each run replaces
// out.txt, so output has to be checked before the next run starts. What passes from one run to
// another is the save folder, and the test of read pages rests on that.
fs::path BuildDir() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) : fs::path();
}

fs::path SourceDir() {
  const char* source = std::getenv("NVX_SOURCE_DIR");
  return source ? fs::path(source) : fs::path();
}

// A failed read is not reported here, so the checks on the returned text have to catch a missing
// file.
std::string Read(const fs::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

class PlayerFilesProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BuildDir().empty() || !fs::exists(BuildDir() / "bin" / "nvx") || !fs::exists(BuildDir() / "sample" / "dat.arc"))
      GTEST_SKIP() << "nvx or the sample is not built";
  }
  // Runs nvx headless with `args`, its output to out.txt; the exit status.
  int Nvx(const std::string& args) {
    // The timeout turns a hang into an exit status that no test expects. The paths added here
    // stand in single quotes, but args reaches the shell as it is, so callers quote their own
    // paths.
    std::string command = "timeout 60 '" + (BuildDir() / "bin" / "nvx").string() + "' --headless " + args + " > '" +
                          (dir / "out.txt").string() + "' 2>&1";
    int status = std::system(command.c_str());
    // std::system gives a wait status, not an exit code. -1 stands for a run without a normal exit
    // and equals none of the statuses the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() { return Read(dir / "out.txt"); }
  std::string Sample() const { return "'" + (BuildDir() / "sample").string() + "'"; }

  testsupport::TempDir dir;
};

TEST_F(PlayerFilesProgramTest, TheSampleWritesItsOptionFileAtItsExactSizeWithTheDefaults) {
  ASSERT_EQ(Nvx("--strict --frames 30 --data " + Sample() + " --save-dir '" + (dir / "save").string() + "'"), 0)
      << Output();
  // The counts in the size formula come from the sample's variable.csv, so the expected size
  // follows its definitions. With 8 integers and 2 strings it would be 679 + 384 + 584 = 1647
  // bytes.
  VariableStore vars;
  ASSERT_GT(vars.LoadDefinitionsFromMemory(
                platform::Utf8ToSjis(Read(SourceDir() / "sample" / "src" / "dat" / "variable.csv"))),
            0);
  std::string bytes = Read(dir / "save" / "sys" / "option.dat");
  // 679 + 48N + 292S
  EXPECT_EQ(bytes.size(), 679 + 48 * vars.Ints().size() + 292 * vars.Strings().size());
  OptionFileContents contents;
  ASSERT_EQ(ParseOptionFile(bytes, contents), OptionFileLayout::kCurrent);
  EXPECT_EQ(contents.settings, SettingsRecord{}) << "a first run keeps the default settings";
  EXPECT_TRUE(fs::is_regular_file(dir / "save" / "sys" / "kidoku.dat"));
  EXPECT_EQ(fs::file_size(dir / "save" / "movie.ini"), 20u);
}

TEST_F(PlayerFilesProgramTest, APageReadInOneRunIsSkippedInTheNextAndTheFirstUnreadOneStopsSkip) {
  // The sample's archives with a script of four pages of its own.
  fs::create_directories(dir / "data");
  for (const auto& entry : fs::directory_iterator(BuildDir() / "sample"))
    if (entry.path().extension() == ".arc" && entry.path().filename() != "msg.arc")
      fs::copy_file(entry.path(), dir / "data" / entry.path().filename());
  // One page to a script line, so the line number in a trace is also the page number.
  const std::string script =
      "<WinClear>Page one.<KW>\r\n<WinClear>Page two.<KW>\r\n<WinClear>Page three.<KW>\r\n"
      "<WinClear>Page four.<KW>\r\n";
  std::string archive;
  ASSERT_TRUE(BuildArchive({{"main.txt", std::vector<uint8_t>(script.begin(), script.end())}}, 0,
                           keys::kDefaultArchiveKey, archive));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "data" / "msg.arc", archive));
  // Run 1 reads two pages (the click comes once the first page is shown in full) and quits; run 2 holds Ctrl (skip while held) from frame 10 on.
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "read.txt", "60 click 500 400\n120 quit\n"));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "skip.txt", "10 keydown ctrl\n"));
  const std::string base = "--data '" + (dir / "data").string() + "' --start main.txt ";
  // Gives the highest page whose KW tag the trace holds, or 0 if there is none: a trace with
  // main.txt:1 and main.txt:2 gives 2.
  auto lastPage = [&](const fs::path& trace) {
    std::string text = Read(trace);
    int last = 0;
    for (int line = 1; line <= 4; ++line)
      if (text.find("main.txt:" + std::to_string(line) + ": <KW>") != std::string::npos) last = line;
    return last;
  };

  ASSERT_EQ(Nvx(base + "--save-dir '" + (dir / "save").string() + "' --input '" + (dir / "read.txt").string() +
                "' --trace '" + (dir / "trace1.txt").string() + "'"),
            0)
      << Output();
  ASSERT_EQ(lastPage(dir / "trace1.txt"), 2) << Read(dir / "trace1.txt");
  // The shared save folder hands run 1's read pages to this run. Skip passes pages one and two and
  // halts at the wait of page three, hence 3 and not 4.
  ASSERT_EQ(Nvx(base + "--frames 60 --save-dir '" + (dir / "save").string() + "' --input '" +
                (dir / "skip.txt").string() + "' --trace '" + (dir / "trace2.txt").string() + "'"),
            0)
      << Output();
  EXPECT_EQ(lastPage(dir / "trace2.txt"), 3) << Read(dir / "trace2.txt");
  // Without the first run nothing is read: skip does not start.
  ASSERT_EQ(Nvx(base + "--frames 60 --save-dir '" + (dir / "fresh").string() + "' --input '" +
                (dir / "skip.txt").string() + "' --trace '" + (dir / "trace3.txt").string() + "'"),
            0)
      << Output();
  EXPECT_EQ(lastPage(dir / "trace3.txt"), 1) << Read(dir / "trace3.txt");
}

TEST_F(PlayerFilesProgramTest, ADamagedOptionFileIsSetAsideAndTheGameRuns) {
  fs::create_directories(dir / "save" / "sys");
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "save" / "sys" / "option.dat", std::string(1000, '\x7F')));
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "save" / "sys" / "kidoku.dat", std::string(3, '\x01')));
  // Run without --strict, so the damage shows in the output while the exit status stays 0.
  ASSERT_EQ(Nvx("--frames 10 --data " + Sample() + " --save-dir '" + (dir / "save").string() + "'"), 0) << Output();
  EXPECT_NE(Output().find("option.dat"), std::string::npos) << Output();
  EXPECT_NE(Output().find("kidoku.dat"), std::string::npos) << Output();
  EXPECT_EQ(Read(dir / "save" / "sys" / "option.dat.bad"), std::string(1000, '\x7F'));
  OptionFileContents contents;
  EXPECT_EQ(ParseOptionFile(Read(dir / "save" / "sys" / "option.dat"), contents), OptionFileLayout::kCurrent)
      << "the exit writes a fresh file";
}

TEST_F(PlayerFilesProgramTest, ClockDateIsCheckedStrictly) {
  const std::string base = "--frames 2 --data " + Sample() + " --save-dir '" + (dir / "save").string() + "' ";
  // 2024 is a leap year, yet 30 February does not exist, so the date is refused with status 2. 29
  // February is taken below, there with the value after an equals sign.
  EXPECT_EQ(Nvx(base + "--clock-date 2024-02-30-10:00:00"), 2);
  EXPECT_NE(Output().find("--clock-date wants a date and time as YYYY-MM-DD-HH:MM:SS"), std::string::npos) << Output();
  EXPECT_EQ(Nvx(base + "--clock-date=2024-02-29-10:00:00"), 0) << Output();
}

}  // namespace
