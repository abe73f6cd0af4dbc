// Shift_JIS conversions, the message queue and the named locks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "TestSupport.h"
#include "platform/InstanceLock.h"
#include "platform/Messages.h"
#include "platform/Sjis.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Holds the platform helpers to exact bytes and messages: Shift_JIS to Unicode and back, text
// escaped for a terminal, the message queue, the named lock and scripted input. Script events end
// up in a MessageQueue, so those tests parse a script, post what is due up to a frame and take the
// messages one by one. The lock tests work on real state, such as a second process, environment
// variables, links and folder modes.
TEST(SjisTest, RoundTripAndCaseFolding) {
  std::string s = sjis(u8"既にゲームが起動されています。");
  // Plain char may be signed, and 0x8A would then compare as a negative number; the cast avoids
  // that.
  EXPECT_EQ(static_cast<uint8_t>(s[0]), 0x8A);  // 既 = 8A 8A
  EXPECT_EQ(platform::SjisToUtf8(s), std::string(reinterpret_cast<const char*>(u8"既にゲームが起動されています。")));
  // "ＡＢ" has trail bytes 0x60 and 0x61 ('`' and 'a'): folding must not touch them; 'X' folds.
  std::string wide = sjis(u8"ＡＢX");
  EXPECT_EQ(platform::SjisLower(wide), sjis(u8"ＡＢx"));
  // ソ is 83 5C: its trail byte is a backslash.
  std::string so = sjis(u8"ソ");
  EXPECT_EQ(so, "\x83\x5c");
  EXPECT_TRUE(platform::SjisEqualNoCase("MAIN.TXT", "main.txt"));
}

TEST(SjisTest, BadBytesBecomeReplacementCharacters) {
  // A lead byte with nothing after it becomes one U+FFFD, which is EF BF BD in UTF-8.
  EXPECT_EQ(platform::SjisToUtf8("a\x81"), "a\xEF\xBF\xBD");
  EXPECT_EQ(platform::SjisToUtf32("\x82\xa0z"), U"\u3042z");
  // Starts as true, so the false below must have been written by the call: the emoji has no
  // Shift_JIS form, and its four bytes give a single question mark.
  bool ok = true;
  EXPECT_EQ(platform::Utf8ToSjis("\xF0\x9F\x98\x80", &ok), "?");
  EXPECT_FALSE(ok);
}

TEST(SjisTest, TerminalTextHasNoControlCharacters) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\x1b[2Jb", "a\\x1b[2Jb"},
      {"line\nnvx: ran 900 frames", "line\\x0anvx: ran 900 frames"},
      {"\t\r\x7f", "\\x09\\x0d\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},  // the one-character CSI
      {"\xc2\xa0\xc2\x80", "\xc2\xa0\\u0080"},
      {"C:\\path", "C:\\path"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::EscapeForTerminal(c.in), c.out) << c.in;
  std::string text = sjis(u8"既にゲームが起動されています。");
  EXPECT_EQ(platform::SjisForTerminal(text), platform::SjisToUtf8(text));
}

TEST(HeadlessBackendTest, MessageBoxesArePrintedWithoutControlCharacters) {
  platform::HeadlessBackend backend;
  testing::internal::CaptureStderr();
  // The trailing \r\n is dropped from both the printed line and the kept one; the other control
  // bytes are escaped in print alone.
  backend.ShowMessageBox("cap\x1b]0;t\x07", "text\x1b[31m\r\n", platform::MessageBoxIcon::Error,
                         platform::MessageBoxButtons::Ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "cap\\x1b]0;t\\x07: text\\x1b[31m\n");
  ASSERT_EQ(backend.shownBoxes.size(), 1u);
  EXPECT_EQ(backend.shownBoxes[0], "cap\x1b]0;t\x07: text\x1b[31m");  // kept as shown, for the checks
}

TEST(MessageQueueTest, RemoveKindsKeepsOrderOfTheRest) {
  platform::MessageQueue q;
  q.Post(platform::WM_KEYDOWN, 13);
  q.Post(platform::WM_MOUSEMOVE);
  q.Post(platform::WM_LBUTTONUP);
  q.Post(platform::WM_KEYUP, 13);
  q.RemoveKinds({platform::WM_KEYDOWN, platform::WM_LBUTTONUP, platform::WM_RBUTTONUP});
  EXPECT_EQ(q.Take()->message, platform::WM_MOUSEMOVE);
  EXPECT_EQ(q.Take()->message, platform::WM_KEYUP);
  EXPECT_FALSE(q.Take().has_value());
}

TEST(InstanceLockTest, SecondHolderIsRefusedAcrossProcesses) {
  using Result = platform::InstanceLock::Result;
  std::string name = "test-" + std::to_string(::getpid());
  EXPECT_FALSE(platform::InstanceLock::Exists(name));
  platform::InstanceLock lock;
  ASSERT_EQ(lock.Create(name), Result::kTaken);
  EXPECT_TRUE(platform::InstanceLock::Exists(name));
  // The second holder has to be another process. It leaves through _exit, so the inherited copy of
  // the lock is not destroyed there and the test runner's exit work is not repeated; status 0
  // reports the expected refusal.
  pid_t child = ::fork();
  if (child == 0) {
    platform::InstanceLock other;
    ::_exit(other.Create(name) == Result::kHeldElsewhere ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  lock.Release();
  EXPECT_FALSE(platform::InstanceLock::Exists(name));
}

// Sets an environment variable for one test, restoring it afterwards.
class ScopedEnv {
 public:
  // A null value unsets the variable. The old value is copied first, since setenv may invalidate
  // the pointer getenv returned.
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  // A variable that was unset before is unset again, not left as an empty string.
  ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST(InstanceLockTest, WithoutARuntimeFolderTheLockIsInAPrivateFolderAndLinksAreRefused) {
  using Result = platform::InstanceLock::Result;
  namespace fs = std::filesystem;
  // Declared before the two ScopedEnv objects, so they are destroyed first and the environment is
  // restored before dir goes.
  testsupport::TempDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv temp("TMPDIR", dir.path().c_str());
  fs::path folder = dir / ("nvx-" + std::to_string(::geteuid()));
  EXPECT_EQ(platform::InstanceLock::PathOf("app"), (folder / "nvx-app.lock").string());

  platform::InstanceLock lock;
  std::string error;
  ASSERT_EQ(lock.Create("app", &error), Result::kTaken) << error;
  struct stat info {};
  ASSERT_EQ(::lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(platform::InstanceLock::Exists("app"));
  lock.Release();

  // A link planted at the lock's name: refused as such, with the path, and nothing made where it points.
  fs::create_symlink(dir / "elsewhere", folder / "nvx-linked.lock");
  EXPECT_EQ(lock.Create("linked", &error), Result::kCannotCreate);
  EXPECT_NE(error.find((folder / "nvx-linked.lock").string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));

  // A folder opened to others is narrowed; a link in the folder's place or another user's folder is refused.
  fs::permissions(folder, fs::perms::all);
  EXPECT_EQ(lock.Create("app", &error), Result::kTaken) << error;
  lock.Release();
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // The link's target is the folder that was accepted a moment ago, so the refusal below has to
  // come from the link.
  fs::rename(folder, dir / "real");
  fs::create_directory_symlink(dir / "real", folder);
  EXPECT_EQ(lock.Create("app", &error), Result::kCannotCreate);
  EXPECT_NE(error.find(folder.string() + ": is not a folder"), std::string::npos) << error;
  EXPECT_FALSE(platform::InstanceLock::Exists("app"));
  fs::remove(folder);
  fs::rename(dir / "real", folder);
  // Only a privileged user may give a folder away, so other runs skip this last case.
  if (::geteuid() == 0 && ::chown(folder.c_str(), 65534, 65534) == 0) {
    EXPECT_EQ(lock.Create("app", &error), Result::kCannotCreate);
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
  }
}

}  // namespace

#include "platform/headless/InputScript.h"

namespace {

TEST(InputScriptTest, EventsBecomeMessagesAtTheirFrames) {
  platform::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("# comment\n5 key return\n2 click 10 20\n\n9 wheel -1  # down\n12 close\n13 quit\n", &error))
      << error;
  platform::MessageQueue q;
  script.PostDue(1, q);
  EXPECT_TRUE(q.Empty());
  // The click was written after the key yet comes first: the frame number decides, not the place
  // in the text. One click makes three messages, a move, a press and a release.
  script.PostDue(2, q);
  ASSERT_EQ(q.Size(), 3u);
  EXPECT_EQ(q.Take()->message, platform::WM_MOUSEMOVE);
  auto down = q.Take();
  EXPECT_EQ(down->message, platform::WM_LBUTTONDOWN);
  EXPECT_EQ(platform::PointX(down->lParam), 10);
  EXPECT_EQ(platform::PointY(down->lParam), 20);
  EXPECT_EQ(q.Take()->message, platform::WM_LBUTTONUP);
  // Frame 100 is past the events that are left, so one call posts those of frames 5, 9, 12 and 13
  // in that order.
  script.PostDue(100, q);
  EXPECT_EQ(q.Take()->wParam, platform::VK_RETURN);
  EXPECT_EQ(q.Take()->message, platform::WM_KEYUP);
  EXPECT_EQ(platform::WheelDelta(q.Take()->wParam), -120);
  // The close button asks the game; quit ends the run.
  auto close = q.Take();
  EXPECT_EQ(close->message, platform::WM_SYSCOMMAND);
  EXPECT_EQ(close->wParam, platform::SC_CLOSE);
  EXPECT_EQ(q.Take()->message, platform::WM_QUIT);
  EXPECT_TRUE(script.Done());
}

TEST(InputScriptTest, BadLinesAreReportedWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text must fail with a message that starts with its line number, blank lines counted.
  // 18446744073709551621 is 2^64 + 5 and would wrap to 5, 2147483648 is one above the largest
  // signed 32-bit number, and 274 wheel steps are 32880 units, more than the 32767 a signed 16-bit
  // delta holds, while 273 give 32760.
  for (const Case& c : {
           Case{"x click 1 2", "1: bad frame"},
           Case{"1 click 1", "1: click needs"},
           Case{"\n1 key nosuchkey", "2: unknown key"},
           Case{"1 jump", "1: unknown event"},
           Case{"1 quit now", "1: unexpected"},
           // Numbers are whole, in range and alone: no wrapping, no overflow, no abort.
           Case{"-5 click 1 1", "1: bad frame number '-5'"},
           Case{"+5 quit", "1: bad frame"},
           Case{"18446744073709551621 quit", "1: bad frame"},
           Case{"2147483648 quit", "1: bad frame"},
           Case{"5x quit", "1: bad frame"},
           Case{"5 key f99999999999", "1: unknown key 'f99999999999'"},
           Case{"5 key f13", "1: unknown key"},
           Case{"5 key f0", "1: unknown key"},
           Case{"5 key f+1", "1: unknown key"},
           Case{"5 wheel 99999999", "1: bad wheel count '99999999'"},
           Case{"5 wheel 274", "1: bad wheel count"},
           Case{"5 wheel 1.5", "1: bad wheel count"},
           Case{"5 click 99999999999 1", "1: bad coordinate '99999999999'"},
           Case{"5 move 1 32768", "1: bad coordinate"},
           Case{"5 rclick 1.5 2", "1: bad coordinate"},
       }) {
    platform::InputScript script;
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
  platform::InputScript edges;
  std::string error;
  ASSERT_TRUE(edges.Parse("0 wheel 273\n2147483647 wheel -273\n1 move -32768 32767\n", &error)) << error;
  platform::MessageQueue q;
  edges.PostDue(1, q);
  EXPECT_EQ(platform::WheelDelta(q.Take()->wParam), 273 * 120);
  auto move = q.Take();
  EXPECT_EQ(platform::PointX(move->lParam), -32768);
  EXPECT_EQ(platform::PointY(move->lParam), 32767);
  edges.PostDue(2147483647, q);
  EXPECT_EQ(platform::WheelDelta(q.Take()->wParam), -273 * 120);
  EXPECT_EQ(platform::InputScript::KeyCode("F12"), platform::VK_F12);
  // A letter gives the code of its capital: 83 is S.
  EXPECT_EQ(platform::InputScript::KeyCode("s"), 83u);
  // The names the settings use for keys (panic_key) are the same.
  EXPECT_EQ(platform::VirtualKeyOfName("Pause"), platform::VK_PAUSE);
  EXPECT_EQ(platform::VirtualKeyOfName("f1"), platform::VK_F1);
  for (const char* bad : {"", "f0", "f13", "f+1", "pausee", "ab"})
    EXPECT_EQ(platform::VirtualKeyOfName(bad), 0u) << bad;
}

}  // namespace
