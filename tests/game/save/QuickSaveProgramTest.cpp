// Quick save and quick load by their keys through the whole program: the frame after a quick load is the
// frame the quick save was made on, a refused file changes nothing, and a program killed while it quick
// saves in a loop always leaves a save99.sav that loads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "TestSupport.h"
#include "game/save/SaveFile.h"
#include "platform/AtomicFile.h"
#include "platform/Sjis.h"
#include "resource/ArchiveWriter.h"
#include "resource/Keys.h"

namespace fs = std::filesystem;

namespace {

fs::path BuildDir() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) : fs::path();
}

fs::path SourceDir() {
  const char* source = std::getenv("NVX_SOURCE_DIR");
  return source ? fs::path(source) : fs::path();
}

std::string Read(const fs::path& path) {
  std::string text;
  static_cast<void>(platform::ReadWholeFile(path, text));
  return text;
}

// A scene that stands still once its page is shown: a background, the sample's window, two pages.
const char* kScript =
    "<JumpR windows.txt, windows>\r\n<SceneSet Quick>\r\n<ImageLoad 0, bg_field.png, 0, 0>\r\n"
    "<ImageVisible 0, ON>\r\n<Update Cross, 100>\r\n<Mov visits, 3>\r\nThe first page.<KW>\r\n<WinClear>The second "
    "page.<KW>\r\n"
    "<WinClear>The third page.<KW>\r\n";

class QuickSaveProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (BuildDir().empty() || !fs::exists(BuildDir() / "bin" / "nvx") || !fs::exists(BuildDir() / "sample" / "dat.arc"))
      GTEST_SKIP() << "nvx or the sample is not built";
    fs::create_directories(dir / "data");
    for (const auto& entry : fs::directory_iterator(BuildDir() / "sample"))
      if (entry.path().extension() == ".arc" && entry.path().filename() != "msg.arc")
        fs::copy_file(entry.path(), dir / "data" / entry.path().filename());
    const std::string windows = platform::Utf8ToSjis(Read(SourceDir() / "sample" / "src" / "msg" / "windows.txt"));
    const std::string script = kScript;
    std::string archive;
    ASSERT_TRUE(BuildArchive({{"main.txt", std::vector<uint8_t>(script.begin(), script.end())},
                              {"windows.txt", std::vector<uint8_t>(windows.begin(), windows.end())},
                              {"ver.txt", {'1', '\n'}}},
                             0, keys::kDefaultArchiveKey, archive));
    ASSERT_TRUE(platform::WriteFileAtomic(dir / "data" / "msg.arc", archive));
  }
  // Each run may have a save folder of its own, so the read text of one run does not colour the next.
  std::string Command(const std::string& args, const std::string& saveDir = "save") {
    return "'" + (BuildDir() / "bin" / "nvx").string() + "' --headless --strict --data '" + (dir / "data").string() +
           "' --start main.txt --save-dir '" + (dir / saveDir).string() + "' " + args + " > '" +
           (dir / "out.txt").string() + "' 2>&1";
  }
  int Nvx(const std::string& args, const std::string& saveDir = "save") {
    int status = std::system(("timeout 60 " + Command(args, saveDir)).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Input(const std::string& name, const std::string& text) {
    EXPECT_TRUE(platform::WriteFileAtomic(dir / name, text));
    return "--input '" + (dir / name).string() + "' ";
  }
  std::string Output() { return Read(dir / "out.txt"); }
  fs::path QuickSave(const std::string& saveDir = "save") { return dir / saveDir / "save" / "save99.sav"; }

  testsupport::TempDir dir;
};

TEST_F(QuickSaveProgramTest, F9BringsBackTheFrameF5SavedAndTheStoryGoesOnFromIt) {
  // Run 1: the second page is shown, F5 saves it and F9 loads it back at once (a load starts the backlog
  // afresh, so both runs compare frames, and the thumbnails of their saves, with the same backlog; its
  // cross-fade takes 30 frames), F5 saves it again, the story goes on to the third page.
  ASSERT_EQ(
      Nvx(Input("one.txt", "60 click 500 400\n120 key f5\n125 key f9\n165 key f5\n170 click 500 400\n250 quit\n") +
          "--dump '" + (dir / "one").string() + "' --dump-at 160,239"),
      0)
      << Output();
  const std::string saved = Read(QuickSave());
  ASSERT_FALSE(saved.empty()) << Output();
  SaveFileContents contents;
  ASSERT_EQ(ParseSaveFile(saved, contents), SaveParse::kOk);
  EXPECT_EQ(std::string(contents.header.preview), "The second page.");
  EXPECT_EQ(std::string(contents.header.sceneTitle), "Quick");
  fs::create_directories(QuickSave("two").parent_path());
  fs::copy_file(QuickSave(), QuickSave("two"));
  // Run 2: a new start on the first page; F9 cross-fades to the second page as it was saved, F5 saves it
  // again byte for byte (but for the date), and a click goes on to the third page as in run 1.
  ASSERT_EQ(Nvx(Input("two.txt", "60 key f9\n100 key f5\n105 click 500 400\n190 quit\n") + "--dump '" +
                    (dir / "two").string() + "' --dump-at 59,75,95,174,184",
                "two"),
            0)
      << Output();
  EXPECT_TRUE(Read(dir / "two" / "frame-000095.png") == Read(dir / "one" / "frame-000160.png"))
      << "the frame after the quick load is the saved one";
  EXPECT_TRUE(Read(dir / "two" / "frame-000075.png") != Read(dir / "two" / "frame-000059.png") &&
              Read(dir / "two" / "frame-000075.png") != Read(dir / "two" / "frame-000095.png"))
      << "halfway through the cross-fade";
  EXPECT_TRUE(Read(dir / "two" / "frame-000174.png") == Read(dir / "one" / "frame-000239.png"));
  EXPECT_TRUE(Read(dir / "two" / "frame-000184.png") != Read(dir / "one" / "frame-000160.png"))
      << "the click went on to the third page";
  std::string again = Read(QuickSave("two"));
  ASSERT_EQ(again.size(), saved.size());
  EXPECT_TRUE(again.substr(0, 36864) == saved.substr(0, 36864)) << "the thumbnail";
  EXPECT_TRUE(again.substr(36900) == saved.substr(36900)) << "everything after the date";
}

TEST_F(QuickSaveProgramTest, ADamagedQuickSaveIsRefusedAndTheGameGoesOn) {
  fs::create_directories(QuickSave().parent_path());
  ASSERT_TRUE(platform::WriteFileAtomic(QuickSave(), std::string(130636, '\x01')));
  ASSERT_EQ(Nvx(Input("one.txt", "60 key f9\n90 quit\n") + "--dump '" + (dir / "one").string() + "' --dump-at 89"), 3)
      << "--strict: the refusal is in the game error log";
  EXPECT_NE(Output().find("save99.sav"), std::string::npos) << Output();
  EXPECT_TRUE(Read(QuickSave()) == std::string(130636, '\x01')) << "the file is left alone";
  // The same key with no quick save yet, which loads nothing and is no fault of the data (a strict run
  // stays clean): the same frame.
  ASSERT_EQ(
      Nvx(Input("two.txt", "60 key f9\n90 quit\n") + "--dump '" + (dir / "two").string() + "' --dump-at 89", "nofile"),
      0)
      << Output();
  EXPECT_TRUE(Read(dir / "one" / "frame-000089.png") == Read(dir / "two" / "frame-000089.png")) << "the game as it was";
}

TEST_F(QuickSaveProgramTest, KilledWhileQuickSavingItAlwaysLeavesALoadableQuickSave) {
  // One F5 every other frame for a long run; the program is killed at random moments.
  std::string keys = "40 click 500 400\n";
  for (int frame = 60; frame < 20000; frame += 2) keys += std::to_string(frame) + " key f5\n";
  const std::string input = Input("loop.txt", keys);
  ASSERT_EQ(Nvx(input + "--frames 80"), 0) << Output();
  ASSERT_FALSE(Read(QuickSave()).empty());
  std::mt19937 random(7);
  for (int run = 0; run < 20; ++run) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + Command(input)).c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    usleep(useconds_t(200000 + random() % 800000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    SaveFileContents contents;
    ASSERT_EQ(ParseSaveFile(Read(QuickSave()), contents), SaveParse::kOk) << "after kill " << run;
  }
}

}  // namespace
