// movie.ini: the swapped window-size numbering, values outside their lists, round trip.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "game/MovieIni.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

std::string Record(std::initializer_list<int32_t> values) {
  std::string bytes;
  for (int32_t v : values)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<char>((static_cast<uint32_t>(v) >> (8 * b)) & 0xFF));
  return bytes;
}

TEST(MovieIniTest, ReadAppliesValuesInTheirLists) {
  struct Case {
    std::initializer_list<int32_t> values;
    DisplayOptions expected;
  };
  DisplayOptions start{1, 0, 0, 0, 0};
  const Case cases[] = {
      {{0, 1, 0, 1, 1}, {0, 0, 2, 1, 1}},  // 800 x 600 is 1 on disk, 2 in the options
      {{0, 2, 1, 0, 0}, {0, 1, 1, 0, 0}},  // 640 x 480 is 2 on disk, 1 in the options; wide full screen
      {{2, 0, 2, 0, 0}, {1, 0, 0, 0, 0}},  // window
      {{0, 7, 9, 5, -1}, start},           // outside the lists: options unchanged
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    fs::path path = dir / "movie.ini";
    ASSERT_TRUE(platform::WriteFileAtomic(path, Record(c.values)));
    DisplayOptions options = start;
    CMovieIni ini;
    ASSERT_TRUE(ini.Read(path, options));
    EXPECT_EQ(options.windowed, c.expected.windowed);
    EXPECT_EQ(options.wide, c.expected.wide);
    EXPECT_EQ(options.windowSizeMode, c.expected.windowSizeMode);
    EXPECT_EQ(options.filter, c.expected.filter);
    EXPECT_EQ(options.animeSkip, c.expected.animeSkip);
  }
}

TEST(MovieIniTest, MissingFileLeavesOptionsAndWriteKeepsMovieMode) {
  testsupport::TempDir dir;
  fs::path path = dir / "absent.ini";
  DisplayOptions options{0, 1, 2, 1, 1};
  CMovieIni ini;
  EXPECT_FALSE(ini.Read(path, options));
  EXPECT_EQ(options.windowSizeMode, 2);

  ASSERT_TRUE(platform::WriteFileAtomic(path, Record({2, 0, 2, 0, 0})));
  ASSERT_TRUE(ini.Read(path, options));
  options = DisplayOptions{0, 1, 1, 1, 0};
  ASSERT_TRUE(ini.Write(path, options));
  std::string bytes;
  platform::ReadWholeFile(path, bytes);
  EXPECT_EQ(bytes, Record({2, 2, 1, 1, 0}));  // movie mode kept; 640 x 480 written as 2; wide = 1
}

}  // namespace
