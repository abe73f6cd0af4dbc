// Line formats, limits and failure behaviour of the two logs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>

#include "TestSupport.h"
#include "core/DebugLog.h"
#include "core/GameErrorLog.h"
#include "platform/AtomicFile.h"
#include "platform/headless/HeadlessBackend.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempDir;

// Drives both logs against files in a temporary folder and reads the files back whole, so that
// stamps, line ends and lengths can be compared exactly. The game error log writes to its file
// once Setup has named one; before that a report becomes a message box. The debug log takes its
// file name separately and writes lines only after its level is raised, while the last message is
// kept in memory either way.
std::string Read(const fs::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

TEST(GameErrorLogTest, StampedCrLfLinesAndTitleBar) {
  TempDir dir;
  platform::HeadlessWindow window("title", 10, 10);
  CGameErrorLog log;
  log.Setup(1, &window, (dir / "GameErrorLog.txt").string());
  log.ReportDetail("first", "a.txt");
  log.ReportDetail("second", "b.ogg");
  std::string text = Read(dir / "GameErrorLog.txt");
  // The clock is not fixed here, so the stamp is matched by its digits. regex_match must cover the
  // whole text, so an extra line or a bare LF fails the test.
  std::regex line(
      R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2} : first \[a\.txt\]\r\n\d{4}/\d{2}/\d{2} \d{2}:\d{2} : second \[b\.ogg\]\r\n)");
  EXPECT_TRUE(std::regex_match(text, line)) << text;
  EXPECT_NE(window.Title().find("second [b.ogg]"), std::string::npos);
  // The stamp "YYYY/MM/DD HH:MM : " is 19 characters long. The exact size shows that the title
  // holds only the latest line, without its CR LF.
  EXPECT_EQ(window.Title().size(), 19 + std::string("second [b.ogg]").size());
}

TEST(GameErrorLogTest, LongMessagesAreCutWithoutSplittingACharacter) {
  TempDir dir;
  CGameErrorLog log;
  log.Setup(1, nullptr, (dir / "log.txt").string());
  log.stamp = [] { return std::string("2026/01/01 00:00 : "); };
  // 19 stamp bytes + "x" puts every two-byte character on an even offset from 20: one straddles 259.
  std::string message = "x";
  for (int i = 0; i < 200; ++i) message += "\x82\xa0";
  log.Report(message);
  std::string text = Read(dir / "log.txt");
  // Guards the subtraction below: with fewer than two bytes the unsigned size would wrap around.
  ASSERT_GE(text.size(), 2u);
  std::string body = text.substr(0, text.size() - 2);
  EXPECT_LE(body.size(), CGameErrorLog::kMaxLine);
  // Whole characters after byte 20 make an even count. A body cut to 258 bytes leaves 238; a split
  // pair would leave an odd number.
  EXPECT_EQ((body.size() - 20) % 2, 0u);
}

TEST(GameErrorLogTest, BeforeSetupShowsAMessageBoxAndWritesNoFile) {
  platform::HeadlessBackend backend;
  backend.printBoxes = false;
  platform::SetCurrentBackend(&backend);
  CGameErrorLog log;
  log.Report("early");
  // The backend is a local object, so it is unregistered before it goes away, and before the
  // ASSERT, which leaves the test early when it fails.
  platform::SetCurrentBackend(nullptr);
  ASSERT_EQ(backend.shownBoxes.size(), 1u);
  EXPECT_NE(backend.shownBoxes[0].find("Error: "), std::string::npos);
  EXPECT_NE(backend.shownBoxes[0].find("early"), std::string::npos);
}

TEST(GameErrorLogTest, UnwritableFileIsSkippedSilently) {
  if (::geteuid() == 0) GTEST_SKIP() << "root can write read-only files";
  TempDir dir;
  fs::path path = dir / "log.txt";
  // Appending nothing creates the file, so that chmod has something to make read-only.
  platform::AppendToFile(path, "");
  ::chmod(path.c_str(), 0444);
  CGameErrorLog log;
  log.Setup(1, nullptr, path.string());
  EXPECT_EQ(log.Report("x"), 1);
  EXPECT_EQ(Read(path), "");
}

TEST(DebugLogTest, LevelZeroKeepsTheLastMessageOnly) {
  TempDir dir;
  CDebugLog log;
  log.SetFileName((dir / "errorlog.txt").string());
  // At level 0 the text is still formatted and kept, but the file is not even created.
  log.Printf("flip %s", "DDERR_GENERIC");
  EXPECT_EQ(log.GetLastMessage(), "flip DDERR_GENERIC");
  EXPECT_FALSE(fs::exists(dir / "errorlog.txt"));

  log.SetLevel(1);
  log.Printf("Flip %x", 0x887601c2u);
  log.PrintInt(-5);
  std::regex lines(
      R"(\d{2}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : Flip 887601c2\n\d{2}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : -5\n)");
  std::string text = Read(dir / "errorlog.txt");
  EXPECT_TRUE(std::regex_match(text, lines)) << text;
}

TEST(DebugLogTest, LinesStayWithinTheirLimit) {
  TempDir dir;
  CDebugLog log;
  log.SetFileName((dir / "errorlog.txt").string());
  log.SetLevel(1);
  // 2000 characters exceed both limits: one for the kept message, one for the whole line in the
  // file including its stamp.
  log.Printf("%s", std::string(2000, 'y').c_str());
  EXPECT_LE(log.GetLastMessage().size(), CDebugLog::kMaxMessage);
  EXPECT_LE(Read(dir / "errorlog.txt").size(), CDebugLog::kMaxLine);
}

}  // namespace
