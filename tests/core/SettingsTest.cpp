// Strict numbers and switches of the settings, and where each value came from.
#include <gtest/gtest.h>

#include <climits>

#include "TestSupport.h"
#include "core/Settings.h"
#include "platform/AtomicFile.h"

namespace {

// Tests the settings from single values up to files. ParseInt and ParseBool turn text into an
// optional value, where an empty result means the text was refused. LoadIni and Set then fill a
// Settings object, and Origin tells where the value in force came from. The order of those calls
// matters, because a value set before loading is kept.
TEST(SettingsTest, ParseIntTakesOnlyAWholeNumberInRange) {
  struct Case {
    const char* text;
    std::optional<long long> expected;
  } cases[] = {
      {"0", 0},
      {"42", 42},
      {"0x1F", 31},
      {"0X10", 16},
      {"100", 100},
      {"101", {}},
      {"-1", {}},
      {"", {}},
      {"abc", {}},
      {"12abc", {}},
      {" 5", {}},
      {"5 ", {}},
      {"+5", {}},
      {"0x", {}},
      {"0x-1", {}},
      {"1.5", {}},
      {"99999999999999999999999", {}},
  };
  // Both limits belong to the range: 100 is taken and 101 refused. The 23-digit number does not
  // fit a long long and must be refused, not wrapped into the range.
  for (const auto& c : cases) EXPECT_EQ(Settings::ParseInt(c.text, 0, 100), c.expected) << c.text;
  EXPECT_EQ(Settings::ParseInt("-7", -10, 10), -7);
  EXPECT_EQ(Settings::ParseInt("9223372036854775807", 0, LLONG_MAX), LLONG_MAX);
}

TEST(SettingsTest, ParseBoolTakesOnlyTheKnownWords) {
  for (const char* yes : {"1", "true", "yes", "on"}) EXPECT_EQ(Settings::ParseBool(yes), true) << yes;
  for (const char* no : {"0", "false", "no", "off"}) EXPECT_EQ(Settings::ParseBool(no), false) << no;
  for (const char* bad : {"", "2", "maybe", "TRUE "}) EXPECT_EQ(Settings::ParseBool(bad), std::nullopt) << bad;
}

TEST(SettingsTest, IniValuesRememberTheirFileAndLine) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::WriteFileAtomic(dir / "nvx.ini", "# comment\n[game]\nframes = 12\ntitle=\"  x \"\n"));
  Settings settings;
  // Set before the file is loaded, so the title in the file must not replace it.
  settings.Set("title", "kept", "--title");
  ASSERT_TRUE(settings.LoadIni(dir / "nvx.ini"));
  EXPECT_EQ(settings.GetInt("frames"), 12);
  EXPECT_EQ(settings.Origin("frames"), (dir / "nvx.ini").string() + ":3: frames");
  EXPECT_EQ(settings.GetString("title"), "kept");
  EXPECT_EQ(settings.Origin("title"), "--title");
  // A later Set does replace the value, and without an origin argument the key itself is reported
  // as the origin.
  settings.Set("title", "by the program");
  EXPECT_EQ(settings.Origin("title"), "title");
}

TEST(SettingsTest, AFileThatCannotBeReadIsNoSettingsFile) {
  testsupport::TempDir dir;
  Settings settings;
  EXPECT_FALSE(settings.LoadIni(dir / "missing.ini"));
  // A folder opens like a file but cannot be read: it must not pass for an empty settings file.
  EXPECT_FALSE(settings.LoadIni(dir.path()));
}

}  // namespace
