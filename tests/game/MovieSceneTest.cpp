// The sample's movie scene played by the program: from a read-only data folder, with movies switched off
// in movie.ini, and with the movie missing (its message fails a strict run).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MovieFixtures.h"
#include "TestSupport.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

fs::path BuildDir() {
  const char* build = std::getenv("NVX_BUILD_DIR");
  return build ? fs::path(build) : fs::path();
}

class MovieScene : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path sample = BuildDir() / "sample";
    if (BuildDir().empty() || !fs::exists(BuildDir() / "bin" / "nvx") || !fs::exists(sample / "movie" / "opening.bmp"))
      GTEST_SKIP() << "nvx or the sample game is not built";
    // A copy of the sample's data: its archives and its movie folder.
    fs::create_directories(data);
    for (const auto& entry : fs::directory_iterator(sample))
      if (entry.path().extension() == ".arc" || entry.path().filename() == "nvx.ini")
        fs::copy_file(entry.path(), data / entry.path().filename());
    fs::create_directories(data / "movie");
    fs::copy_file(sample / "movie" / "opening.bmp", data / "movie" / "opening.bmp");
    fs::create_directories(save);
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(data / "movie", fs::perms::owner_all, fs::perm_options::add, ec);
    fs::permissions(data, fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // Plays the movie scene strictly for `frames` frames; the exit status, with the output in `output`.
  int Run(int frames, std::string& output) {
    const fs::path out = dir / "out.txt";
    std::string command = "timeout 120 '" + (BuildDir() / "bin" / "nvx").string() + "' --headless --strict --data '" +
                          data.string() + "' --save-dir '" + save.string() + "' --start movie.txt --frames " +
                          std::to_string(frames) + " > '" + out.string() + "' 2>&1";
    int status = std::system(command.c_str());
    platform::ReadWholeFile(out, output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  testsupport::TempDir dir;
  fs::path data = dir / "data";
  fs::path save = dir / "save";
};

}  // namespace

TEST_F(MovieScene, PlaysFromAReadOnlyDataFolderWhichStaysAsItWas) {
  const auto before = movietest::Snapshot(data);
  fs::permissions(data / "movie", fs::perms::owner_read | fs::perms::owner_exec);
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec);
  std::string output;
  EXPECT_EQ(Run(120, output), 0) << output;
  EXPECT_NE(output.find("nvx: ran 120 frames headless; 0 line(s)"), std::string::npos) << output;
  EXPECT_EQ(movietest::Snapshot(data), before);
}

TEST_F(MovieScene, MoviesSwitchedOffInMovieIniPlayNothingAndSayNothing) {
  // movie.ini: five little-endian values, the first (2) switching movies off.
  std::string ini(20, '\0');
  ini[0] = 2;
  ASSERT_TRUE(platform::WriteFileAtomic(save / "movie.ini", ini));
  std::string output;
  EXPECT_EQ(Run(60, output), 0) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
}

TEST_F(MovieScene, AMissingMovieShowsItsMessageAndFailsAStrictRun) {
  fs::remove(data / "movie" / "opening.bmp");
  std::string output;
  EXPECT_EQ(Run(30, output), 3) << output;
  const std::u8string box = u8"ERROR: ムービーファイルが見当たりません。";
  EXPECT_NE(output.find(std::string(box.begin(), box.end())), std::string::npos) << output;
  EXPECT_NE(output.find("movie/opening.bmp (no such file)"), std::string::npos) << output;
}
