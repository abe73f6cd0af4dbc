// The crash-safe writer: a writer killed at any moment leaves the old file or the new one, never a mix.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

TEST(AtomicFileTest, ReplacesAndReadsBack) {
  TempDir dir;
  fs::path path = dir / "option.dat";
  ASSERT_TRUE(platform::WriteFileAtomic(path, "one"));
  ASSERT_TRUE(platform::WriteFileAtomic(path, std::string("two\0two", 7)));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(path, text));
  EXPECT_EQ(text, std::string("two\0two", 7));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(AtomicFileTest, FailureLeavesTheOldFileAndReportsWhy) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  TempDir dir;
  fs::path path = dir / "save1.sav";
  ASSERT_TRUE(platform::WriteFileAtomic(path, "old"));
  ::chmod(dir.path().c_str(), 0555);
  std::string error;
  EXPECT_FALSE(platform::WriteFileAtomic(path, "new", &error));
  EXPECT_FALSE(error.empty());
  ::chmod(dir.path().c_str(), 0755);
  std::string text;
  platform::ReadWholeFile(path, text);
  EXPECT_EQ(text, "old");
}

TEST(AtomicFileTest, MissingFolderFails) {
  TempDir dir;
  EXPECT_FALSE(platform::WriteFileAtomic(dir / "no" / "file", "x"));
}

TEST(AtomicFileTest, KilledWriterNeverLeavesABrokenFile) {
  TempDir dir;
  fs::path path = dir / "kidoku.dat";
  const std::string oldBytes(300000, 'o');
  const std::string newBytes(300000, 'n');
  std::mt19937 random(12345);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int rounds = 0;
  for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    ASSERT_TRUE(platform::WriteFileAtomic(path, oldBytes));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::WriteFileAtomic(path, newBytes);
      ::_exit(0);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, text)) << "round " << rounds;
    ASSERT_TRUE(text == oldBytes || text == newBytes) << "round " << rounds << ": " << text.size() << " bytes";
  }
  EXPECT_GT(rounds, 20);
}

}  // namespace
