// The crash-safe writer: a writer killed at any moment leaves the old file or the new one, never a mix.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

// Returns bare names in a set, so comparisons don't depend on the order in which the folder is
// listed.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Sets the modification time of every file in the folder `seconds` into the past.
void AgeFiles(const fs::path& folder, int seconds) {
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second is the
  // modification time. Links are aged themselves, not their targets.
  timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - seconds, 0}};
  for (const auto& entry : fs::directory_iterator(folder))
    ::utimensat(AT_FDCWD, entry.path().c_str(), times, AT_SYMLINK_NOFOLLOW);
}

TEST(AtomicFileTest, ReplacesAndReadsBack) {
  TempDir dir;
  fs::path path = dir / "option.dat";
  ASSERT_TRUE(platform::WriteFileAtomic(path, "one"));
  // The length is given because the text holds a zero byte: 3 + 1 + 3 = 7. Without it the string
  // would end after the first "two".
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
  // The old file itself is still writable. The write fails because the folder takes no new entry,
  // which a temporary file beside the target needs.
  EXPECT_FALSE(platform::WriteFileAtomic(path, "new", &error));
  EXPECT_FALSE(error.empty());
  ::chmod(dir.path().c_str(), 0755);
  std::string text;
  platform::ReadWholeFile(path, text);
  EXPECT_EQ(text, "old");
}

TEST(AtomicFileTest, MissingFolderFails) {
  TempDir dir;
  // The missing parent folder is not created on the way.
  EXPECT_FALSE(platform::WriteFileAtomic(dir / "no" / "file", "x"));
}

TEST(AtomicFileTest, KilledWriterNeverLeavesABrokenFile) {
  TempDir dir;
  fs::path path = dir / "kidoku.dat";
  // Both versions have the same length but share no byte, so a mix of the two or a cut-off file
  // equals neither.
  const std::string oldBytes(300000, 'o');
  const std::string newBytes(300000, 'n');
  std::mt19937 random(12345);
  // Ends the rounds early on a slow machine; the check after the loop still demands more than 20
  // of them.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int rounds = 0;
  for (; rounds < 200 && std::chrono::steady_clock::now() < deadline; ++rounds) {
    // Puts the old bytes back, so that each round can tell which version survived.
    ASSERT_TRUE(platform::WriteFileAtomic(path, oldBytes));
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it doesn't run the test program's exit handlers or
    // flush output buffers copied from the parent. The parent kills it after 0 to 3 ms, which may
    // fall before, during or after the write.
    if (child == 0) {
      ::_exit(platform::WriteFileAtomic(path, newBytes) ? 0 : 1);
    }
    ::usleep(std::uniform_int_distribution<int>(0, 3000)(random));
    ::kill(child, SIGKILL);
    // Waiting makes sure that the child is gone before the file is read. The status isn't checked,
    // since both a killed and a finished writer are valid outcomes.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, text)) << "round " << rounds;
    ASSERT_TRUE(text == oldBytes || text == newBytes) << "round " << rounds << ": " << text.size() << " bytes";
  }
  EXPECT_GT(rounds, 20);
  // The killed writers' temporary files go with the next write (once older than it).
  AgeFiles(dir.path(), 3600);
  ASSERT_TRUE(platform::WriteFileAtomic(path, newBytes));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"kidoku.dat"});
}

TEST(AtomicFileTest, RemovesOnlyStaleTempFilesOfTheSameTarget) {
  TempDir dir;
  fs::path path = dir / "option.dat";
  const std::set<std::string> kept = {
      ".option.dat.Ab12",     // not the pattern: five characters, a dot, seven
      ".option.dat.Ab1-zZ",   // a character mkstemp never uses
      ".option.dat.Ab1zZ9x",  // seven characters
      "option.dat.Ab1zZ9",    // no leading dot
      ".option.da.Ab1zZ9",    // another target
      ".other.dat.Ab1zZ9",    // another target
      ".option.dat.Locked",   // old, but a live writer holds it
      ".option.dat.Future",   // newer than the write
  };
  for (const std::string& name : kept) {
    std::ofstream(dir / name) << "x";
  }
  // These two fit the pattern, a leading dot, the target's name, a dot and six letters or digits,
  // and nothing holds them, so they are the ones to go.
  for (const char* name : {".option.dat.Ab1zZ9", ".option.dat.000000"}) std::ofstream(dir / name) << "stale";
  fs::create_directories(dir / ".option.dat.Folder");  // not a file
  AgeFiles(dir.path(), 3600);
  // Set after AgeFiles, which would otherwise move this file into the past as well.
  timespec future[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / ".option.dat.Future").c_str(), future, 0), 0);
  int held = ::open((dir / ".option.dat.Locked").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // A flock lock belongs to the opened file, not to the process, so a writer in this same process
  // that opens the file anew still finds it locked.
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  ASSERT_TRUE(platform::WriteFileAtomic(path, "new"));
  ::close(held);
  // What remains is each kept name, the target and the folder; the two stale files are missing
  // from the set.
  std::set<std::string> expected = kept;
  expected.insert("option.dat");
  expected.insert(".option.dat.Folder");
  EXPECT_EQ(Names(dir.path()), expected);
}

TEST(AtomicFileTest, NewFileClaimsTheNameExclusively) {
  TempDir dir;
  fs::path path = dir / "shot.png";
  EXPECT_EQ(platform::WriteNewFile(path, "first"), platform::NewFileResult::kWritten);
  EXPECT_EQ(platform::WriteNewFile(path, "second"), platform::NewFileResult::kTaken);
  // Following the link would create "elsewhere" and report success, which the check after the call
  // rules out.
  fs::create_symlink(dir / "elsewhere", dir / "link.png");  // a dangling link is a taken name too
  EXPECT_EQ(platform::WriteNewFile(dir / "link.png", "x"), platform::NewFileResult::kTaken);
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  std::string error;
  EXPECT_EQ(platform::WriteNewFile(dir / "no" / "shot.png", "x", &error), platform::NewFileResult::kFailed);
  EXPECT_FALSE(error.empty());
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(path, text));
  // The refused second write left the first one's bytes alone.
  EXPECT_EQ(text, "first");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"shot.png", "link.png"}));
}

}  // namespace
