// Screenshot numbering: the first free number, and never one file for two copies taking screenshots at once.
#include "game/Screenshot.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

// Writes real files into a temporary folder and judges WriteNextScreenshot by the path it returns
// and by what is on disk afterwards. The first test places a file at number 3, so the later calls
// must take 2 and then 4. The second forks two writers and reads the folder back once both have
// ended.
TEST(ScreenshotTest, TakesTheFirstFreeNumber) {
  testsupport::TempDir dir;
  fs::path folder = dir / "screenshots";
  EXPECT_EQ(WriteNextScreenshot(folder, "a"), folder / "screenshot0001.png");
  ASSERT_TRUE(platform::WriteFileAtomic(folder / "screenshot0003.png", "mine"));
  EXPECT_EQ(WriteNextScreenshot(folder, "b"), folder / "screenshot0002.png");
  EXPECT_EQ(WriteNextScreenshot(folder, "c"), folder / "screenshot0004.png");
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(folder / "screenshot0003.png", text));
  EXPECT_EQ(text, "mine");
}

TEST(ScreenshotTest, TwoCopiesAtOnceNeverShareANumber) {
  testsupport::TempDir dir;
  fs::path folder = dir / "screenshots";
  constexpr int kEach = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    // The child must leave through _exit: falling out of this block would carry it on into the
    // parent's checks. Status 1 stands for an empty path.
    if (children[c] == 0) {
      for (int i = 0; i < kEach; ++i)
        if (WriteNextScreenshot(folder, std::string(1, char('A' + c)) + std::to_string(i)).empty()) ::_exit(1);
      ::_exit(0);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The texts A0 to A39 and B0 to B39 all differ, so one overwritten leaves fewer than 80.
  std::set<std::string> contents;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(entry.path(), text));
    contents.insert(text);
    ++files;
  }
  EXPECT_EQ(files, 2 * kEach);
  EXPECT_EQ(contents.size(), size_t(2 * kEach)) << "a screenshot was written over another";
}
