// WebJump and the URL opener: hostile addresses never reach the opener; a good one reaches it once, in
// canonical form.
#include <gtest/gtest.h>

#include "ScriptTestUtil.h"
#include "platform/OpenUrl.h"
#include "script/SceneFamily.h"

using namespace scripttest;

namespace {

class WebJumpTest : public testing::Test {
 protected:
  void SetUp() override {
    platform::SetUrlOpenerForTesting([this](const std::string& address) {
      opened.push_back(address);
      return true;
    });
  }
  void TearDown() override { platform::SetUrlOpenerForTesting(nullptr); }

  // Runs <WebJump address> as a script would and returns what reached the opener.
  std::vector<std::string> Jump(const std::string& address) {
    opened.clear();
    World world({{"main.txt", ""}});
    world.game.Dispatch("<WebJump " + address + ">");
    refusals = world.logs.errors.size();
    return opened;
  }

  std::vector<std::string> opened;
  size_t refusals = 0;
};

TEST_F(WebJumpTest, HostileAddressesNeverReachTheOpener) {
  const std::string hostile[] = {
      "",                      // nothing
      "-n evil.example",       // an option for the opener
      "-evil.example",         // a leading '-' even without blanks
      "evil.example x",        // a blank
      "evil.example\tx",       // a tab
      S(u8"evil.example　x"),  // a full-width space
      "evil\x01.example",      // a control byte
      "evil.example\x7f",      // DEL
      "/etc/passwd",           // a local path: no host
      "//etc/passwd",          // still no host
      "file:///etc/passwd",    // another scheme inside the address
      "javascript:alert(1)",   // another scheme again
      "@evil.example",         // user information
      "good.example@evil.example",
      "evil.example:0",  // ports out of range
      "evil.example:70000",
      "evil.example:8o",
      "evil.example:",
      "[::1",               // an unclosed address literal
      "\\\\server\\share",  // a network path
      ".evil.example",
      S(u8"例え.jp"),  // non-ASCII host
      "evil.example`id`",
      "evil.example;reboot",
  };
  for (const std::string& address : hostile) {
    EXPECT_TRUE(Jump(address).empty()) << address;
    EXPECT_EQ(refusals, 1u) << address;
  }
}

TEST_F(WebJumpTest, GoodAddressReachesTheOpenerOnceInCanonicalForm) {
  EXPECT_EQ(Jump("www.Example.COM/Page?q=1#top"), std::vector<std::string>{"http://www.example.com/Page?q=1#top"});
  EXPECT_EQ(refusals, 0u);
  EXPECT_EQ(Jump("example.com"), std::vector<std::string>{"http://example.com/"});
  EXPECT_EQ(Jump("example.com:8080/a%2fb"), std::vector<std::string>{"http://example.com:8080/a%2Fb"});
  // Bytes outside the address alphabet are percent-encoded, never passed raw.
  EXPECT_EQ(Jump(S(u8"example.com/パス\"<x>")), std::vector<std::string>{"http://example.com/%83p%83X%22%3Cx"});
  EXPECT_EQ(Jump("[::1]:80/"), std::vector<std::string>{"http://[::1]:80/"});
}

TEST_F(WebJumpTest, ALoopCannotStartTheBrowserAgainAndAgain) {
  World world({{"main.txt", "[l]\r\n<Inc big>\r\n<WebJump example.com>\r\n<Jump l>\r\n"}});
  world.Start();
  world.Frame();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_GT(world.Int("big"), 100);
  world.clock.Advance(CSceneFamily::kWebJumpInterval);
  world.Frame();
  EXPECT_EQ(opened.size(), 2u);
  EXPECT_EQ(world.logs.errors.size(), 1u);  // the ignored ones, once for their place
}

TEST_F(WebJumpTest, CanonicalFormAcceptsOnlyHttpAndHttps) {
  std::string out;
  EXPECT_TRUE(platform::CanonicalWebAddress("HTTPS://Example.org", out));
  EXPECT_EQ(out, "https://example.org/");
  for (const char* url : {"ftp://example.org", "http:/example.org", "http//example.org", "example.org", "http://",
                          "mailto:a@example.org", "https://a b.org", "http://example.org/\n"}) {
    EXPECT_FALSE(platform::CanonicalWebAddress(url, out)) << url;
    EXPECT_FALSE(platform::OpenUrl(url)) << url;
  }
  EXPECT_TRUE(opened.empty());
}

}  // namespace
