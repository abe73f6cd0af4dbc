// The program as a whole at start-up: an empty data folder, a missing one, and a second copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

fs::path NvxBinary() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) / "bin" / "nvx" : fs::path();
}

// Runs nvx with `args`, standard error to a file; returns the exit status.
int RunNvx(const std::string& args, const fs::path& output) {
  std::string command = "'" + NvxBinary().string() + "' " + args + " > '" + output.string() + "' 2>&1";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Read(const fs::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (NvxBinary().empty() || !fs::exists(NvxBinary())) GTEST_SKIP() << "nvx is not built";
  }
  testsupport::TempDir dir;
};

TEST_F(StartupTest, EmptyFolderReportsTheMissingArchivesAndTablesInOrder) {
  fs::create_directories(dir / "data");
  ASSERT_EQ(RunNvx("--headless --frames 60 --data '" + (dir / "data").string() + "'", dir / "out.txt"), 0);
  std::string out = Read(dir / "out.txt");
  // In the order of the start-up sequence: the main archives, the key table, the tables, variables, version.
  const char* expected[] = {"msg.arcファイルが見当たりません",
                            "[×]アーカイブデータがありませんでした",
                            "dat.arcファイルが見当たりません",
                            "sys.arcファイルが見当たりません",
                            "system2.lib がありません。",
                            "イベントＣＧリスト.csv",
                            "先読みアニメリスト.csv",
                            "[variable.csv]",
                            "[ver.txt]",
                            "nvx: ran 60 frames headless; 7 line(s) in the game error log"};
  size_t at = 0;
  for (const char* text : expected) {
    size_t found = out.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << out;
    at = found;
  }
  // The same lines went to the log file, CR LF each.
  std::string log = Read(dir / "data" / "GameErrorLog.txt");
  EXPECT_NE(log.find("[ver.txt]\r\n"), std::string::npos);
}

TEST_F(StartupTest, MissingDataFolderIsAnErrorAndStrictFailsOnProblems) {
  EXPECT_EQ(RunNvx("--headless --data '" + (dir / "nowhere").string() + "'", dir / "out.txt"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("does not exist"), std::string::npos);
  fs::create_directories(dir / "data");
  EXPECT_EQ(RunNvx("--headless --strict --frames 5 --data '" + (dir / "data").string() + "'", dir / "out.txt"), 3);
}

TEST_F(StartupTest, SecondCopyIsRefusedAndTheFirstRunsOn) {
  fs::create_directories(dir / "data");
  std::string data = (dir / "data").string();
  pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    std::string command = "'" + NvxBinary().string() + "' --headless --realtime --frames 90 --data '" + data + "' > '" +
                          (dir / "first.txt").string() + "' 2>&1";
    ::_exit(WEXITSTATUS(std::system(command.c_str())));
  }
  // Wait until the first copy is running: its game error log appears once the archives were looked for.
  for (int i = 0; i < 1000 && !fs::exists(dir / "data" / "GameErrorLog.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(RunNvx("--headless --realtime --frames 5 --data '" + data + "'", dir / "second.txt"), 1);
  EXPECT_NE(Read(dir / "second.txt").find("既にゲームが起動されています。"), std::string::npos);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(Read(dir / "first.txt").find("ran 90 frames"), std::string::npos);
}

}  // namespace
