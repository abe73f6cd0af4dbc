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

// Runs nvx with `args`, standard error to a file; returns the exit status (124 when it ran over a minute).
// `env` goes before the program ("env -u HOME").
int RunNvx(const std::string& args, const fs::path& output, const std::string& env = "") {
  std::string command =
      env + " timeout 60 '" + NvxBinary().string() + "' " + args + " > '" + output.string() + "' 2>&1";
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
  // In the order of the start-up sequence: the main archives, the key and system-button tables, the
  // tables, variables, version; then the title: its items, the demo (the message windows' pictures and
  // tables and the choices' button of the story it would have started), and the menu shown without it, with
  // no title music.
  const char* expected[] = {"msg.arcファイルが見当たりません",
                            "[×]アーカイブデータがありませんでした",
                            "dat.arcファイルが見当たりません",
                            "sys.arcファイルが見当たりません",
                            "system2.lib がありません。",
                            "system1.lib がありません。",
                            "イベントＣＧリスト.csv",
                            "先読みアニメリスト.csv",
                            "[variable.csv]",
                            "[ver.txt]",
                            "[system4.lib]",
                            "[demo.txt]",
                            "[title.ogg]",
                            "nvx: ran 60 frames headless; 17 line(s) in the game error log"};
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

TEST_F(StartupTest, DataBytesReachTheTerminalEscaped) {
  // The data folder's name is in the game error log's lines; a file or label name would be the same.
  fs::path data = dir / "data\x1b[2J\nnvx: ran 9 frames";
  fs::create_directories(data);
  EXPECT_EQ(RunNvx("--headless --frames 2 --data '" + data.string() + "'", dir / "out.txt"), 0);
  std::string out = Read(dir / "out.txt");
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
  EXPECT_NE(out.find("data\\x1b[2J\\x0anvx: ran 9 frames/msg.arc"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nnvx: ran 9"), std::string::npos) << out;
}

// nvx.ini's start is no longer read: the game opens at its title (here without a demo), and the author
// is told to pass --start.
TEST_F(StartupTest, TheStartSettingOfNvxIniIsRetired) {
  fs::create_directories(dir / "data");
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "data" / "nvx.ini", "start = main.txt\n"));
  ASSERT_EQ(RunNvx("--headless --frames 5 --save-dir '" + (dir / "save").string() + "' --data '" +
                       (dir / "data").string() + "'",
                   dir / "out.txt"),
            0);
  std::string out = Read(dir / "out.txt");
  EXPECT_NE(out.find("nvx.ini:1: start is no longer read (the game opens at its title); give --start main.txt"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("[demo.txt]"), std::string::npos) << "the title ran its demo\n" << out;
  EXPECT_EQ(out.find("[main.txt]"), std::string::npos) << out;
}

TEST_F(StartupTest, MissingDataFolderIsAnErrorAndStrictFailsOnProblems) {
  EXPECT_EQ(RunNvx("--headless --data '" + (dir / "nowhere").string() + "'", dir / "out.txt"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("does not exist"), std::string::npos);
  fs::create_directories(dir / "data");
  EXPECT_EQ(RunNvx("--headless --strict --frames 5 --data '" + (dir / "data").string() + "'", dir / "out.txt"), 3);
}

// The sample game without its font: the start-up says what was looked for and the game goes on, its
// pages reaching the text log all the same.
TEST_F(StartupTest, AMissingFontIsNamedAndTheTextLogStillGetsThePages) {
  fs::path sample = fs::path(std::getenv("NVX_BUILD_DIR")) / "sample";
  if (!fs::exists(sample / "msg.arc")) GTEST_SKIP() << "the sample game is not packed";
  ASSERT_EQ(
      RunNvx("--headless --frames 120 --start main.txt --font NoSuchFontForNvx --save-dir '" + (dir / "save").string() +
                 "' --text-log '" + (dir / "text.log").string() + "' --data '" + sample.string() + "'",
             dir / "out.txt"),
      0);
  std::string out = Read(dir / "out.txt");
  EXPECT_NE(out.find("font not found: no font of family \"NoSuchFontForNvx\""), std::string::npos) << out;
  EXPECT_NE(out.find("1 line(s) in the game error log"), std::string::npos) << out;
  EXPECT_EQ(Read(dir / "text.log").substr(0, 33), "青空の下、いつもの丘。");
}

TEST_F(StartupTest, AStartUpThatStopsTheGameExitsWithStatus1StrictOrNot) {
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "folder" / "ev2.arc");  // a sub-archive that cannot be opened at all
  struct Case {
    fs::path data;
    const char* args;
    const char* reason;
  } cases[] = {
      {dir / "data", "--display-format 0", "DirectDrawに対応していません。"},
      {dir / "folder", "", "サブアーカイブデータがありませんでした"},
  };
  for (const auto& c : cases) {
    for (const char* strict : {"", "--strict "}) {
      std::string args = std::string("--headless --frames 5 ") + strict + c.args + " --save-dir '" +
                         (dir / "save").string() + "' --data '" + c.data.string() + "'";
      EXPECT_EQ(RunNvx(args, dir / "out.txt"), 1) << args;
      std::string out = Read(dir / "out.txt");
      EXPECT_NE(out.find(c.reason), std::string::npos) << args << "\n" << out;
      EXPECT_NE(out.find("nvx: the game did not run"), std::string::npos) << out;
      EXPECT_EQ(out.find("ran 0 frames"), std::string::npos) << out;
    }
  }
}

TEST_F(StartupTest, BadNumbersStopTheRunNamingTheOptionOrTheFileLine) {
  fs::create_directories(dir / "data");
  std::string base =
      "--headless --save-dir '" + (dir / "save").string() + "' --data '" + (dir / "data").string() + "' ";
  struct Case {
    const char* args;
    const char* named;
  } cases[] = {
      {"--frames abc", "--frames wants a whole number from 0 to 2147483647, not 'abc'"},
      {"--frames -1", "--frames wants"},
      {"--frames=5x", "--frames wants"},
      {"--dump-at 99999999999999999999999", "--dump-at wants frame numbers"},
      {"--dump-at 5,,6", "--dump-at wants frame numbers"},
      {"--window-size 7", "--window-size wants a whole number from 0 to 2"},
      {"--seed x", "--seed wants"},
      {"--display-format 123", "--display-format wants one of 0, 555, 565, 888, 8888, not '123'"},
      {"--strict=0", "--strict takes no value"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunNvx(base + "--frames 1 " + c.args, dir / "out.txt"), 2) << c.args;
    EXPECT_NE(Read(dir / "out.txt").find(c.named), std::string::npos) << c.args << "\n" << Read(dir / "out.txt");
  }
  // The same checks for the data folder's nvx.ini and a --config file, named by file and line.
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "data" / "nvx.ini", "title = T\nmax_image_size = 0\n"));
  EXPECT_EQ(RunNvx(base + "--frames 1", dir / "out.txt"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("nvx.ini:2: max_image_size wants a whole number from 1 to 65535, not '0'"),
            std::string::npos)
      << Read(dir / "out.txt");
  fs::remove(dir / "data" / "nvx.ini");
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "extra.ini", "\nfullscreen = maybe\n"));
  EXPECT_EQ(RunNvx(base + "--frames 1 --config '" + (dir / "extra.ini").string() + "'", dir / "out.txt"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("extra.ini:2: fullscreen wants 1 or 0"), std::string::npos)
      << Read(dir / "out.txt");
  // And for the input script, as FILE:LINE.
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "in.txt", "1 move 5 5\n5 key f99999999999\n"));
  EXPECT_EQ(RunNvx(base + "--frames 1 --input '" + (dir / "in.txt").string() + "'", dir / "out.txt"), 2);
  EXPECT_NE(Read(dir / "out.txt").find("nvx: " + (dir / "in.txt").string() + ":2: unknown key 'f99999999999'"),
            std::string::npos)
      << Read(dir / "out.txt");
}

// A data folder the program cannot write to: a read-only copy where permissions count, else /proc/self.
fs::path ReadOnlyFolder(const fs::path& dir) {
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  return ::access(dir.c_str(), W_OK) != 0 ? dir : fs::path("/proc/self");
}

TEST_F(StartupTest, AWriteFolderThatCannotBeMadeIsReportedAndFailedWritesSaySo) {
  fs::create_directories(dir / "data");
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "file", ""));
  std::string data = " --data '" + (dir / "data").string() + "'";
  std::string blocked = " --save-dir '" + (dir / "file" / "save").string() + "'";
  EXPECT_EQ(RunNvx("--print-paths" + data + blocked, dir / "out.txt"), 0);
  EXPECT_NE(Read(dir / "out.txt").find("save (cannot create the folder"), std::string::npos) << Read(dir / "out.txt");
  // The game runs, but says at start-up that nothing is kept; a message box counts for --strict.
  EXPECT_EQ(RunNvx("--headless --frames 3" + data + blocked, dir / "out.txt"), 0);
  EXPECT_NE(Read(dir / "out.txt").find("Saves and options will not be kept: cannot create the folder"),
            std::string::npos)
      << Read(dir / "out.txt");
  EXPECT_EQ(RunNvx("--headless --strict --frames 3" + data + blocked, dir / "out.txt"), 3);
  // A variable dump that cannot be written fails the run with a message.
  std::string save = " --save-dir '" + (dir / "save").string() + "'";
  std::string dump = (dir / "file" / "vars.txt").string();
  EXPECT_EQ(RunNvx("--headless --frames 3 --dump-vars '" + dump + "'" + data + save, dir / "out.txt"), 1);
  EXPECT_NE(Read(dir / "out.txt").find("nvx: cannot write the variable dump " + dump), std::string::npos)
      << Read(dir / "out.txt");
  EXPECT_EQ(
      RunNvx("--headless --frames 3 --dump-vars '" + (dir / "vars.txt").string() + "'" + data + save, dir / "out.txt"),
      0);
  EXPECT_TRUE(fs::exists(dir / "vars.txt"));
}

TEST_F(StartupTest, GameIdIsAPlainNameAndNoFolderSharedByAllUsersIsTaken) {
  std::string readOnly = " --data '" + ReadOnlyFolder(dir / "ro").string() + "'";
  std::string config = " --config '" + (dir / "game.ini").string() + "'";
  for (const char* id : {"../../x", "/tmp/x", "a/b", "..", "\"\""}) {
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "game.ini", std::string("game_id = ") + id + "\n"));
    EXPECT_EQ(RunNvx("--print-paths" + readOnly + config, dir / "out.txt"), 2) << id;
    EXPECT_NE(Read(dir / "out.txt").find("game.ini:1: game_id wants a plain folder name"), std::string::npos)
        << id << "\n"
        << Read(dir / "out.txt");
  }
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "game.ini", "game_id = my game\n"));
  std::string xdg = "XDG_DATA_HOME='" + (dir / "xdg").string() + "'";
  EXPECT_EQ(RunNvx("--print-paths" + readOnly + config, dir / "out.txt", xdg), 0);
  EXPECT_NE(Read(dir / "out.txt").find("write: " + (dir / "xdg" / "nvx" / "my game").string() + "\n"),
            std::string::npos)
      << Read(dir / "out.txt");
  // Neither HOME nor XDG_DATA_HOME: refused, unless --save-dir names the folder.
  std::string noHome = "env -u HOME -u XDG_DATA_HOME";
  EXPECT_EQ(RunNvx("--print-paths" + readOnly + config, dir / "out.txt", noHome), 0);
  EXPECT_NE(Read(dir / "out.txt").find("write: none (the data folder is not writable and neither HOME"),
            std::string::npos)
      << Read(dir / "out.txt");
  EXPECT_EQ(RunNvx("--headless --frames 3" + readOnly + config, dir / "out.txt", noHome), 1);
  EXPECT_NE(Read(dir / "out.txt").find("nvx: no folder for saves and options"), std::string::npos)
      << Read(dir / "out.txt");
  std::string save = " --save-dir '" + (dir / "save").string() + "'";
  EXPECT_EQ(RunNvx("--print-paths" + readOnly + config + save, dir / "out.txt", noHome), 0);
  EXPECT_NE(Read(dir / "out.txt").find("write: " + (dir / "save").string() + "\n"), std::string::npos);
  fs::permissions(dir / "ro", fs::perms::owner_all);
}

TEST_F(StartupTest, ALockThatCannotBeMadeIsToldApartFromASecondCopy) {
  fs::create_directories(dir / "data");
  fs::create_directories(dir / "run");
  fs::path lock = dir / "run" / "nvx-Tarnex_T_app.lock";
  fs::create_symlink(dir / "elsewhere", lock);
  std::string env = "XDG_RUNTIME_DIR='" + (dir / "run").string() + "'";
  EXPECT_EQ(RunNvx("--headless --frames 3 --data '" + (dir / "data").string() + "'", dir / "out.txt", env), 1);
  std::string out = Read(dir / "out.txt");
  EXPECT_NE(out.find("cannot be made: " + lock.string() + ": is a link"), std::string::npos) << out;
  EXPECT_EQ(out.find("既にゲームが起動されています。"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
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
