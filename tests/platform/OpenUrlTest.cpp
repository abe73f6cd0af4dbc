// The outside-program switch of a headless run: an address is checked and printed, never opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/OpenUrl.h"

namespace {

// Collects what reaches the opener in a local vector, so it must stay empty while outside programs
// are off and gain exactly one address once they are on.
TEST(OpenUrlTest, WithOutsideProgramsOffTheAddressIsPrintedAndNothingStarts) {
  std::vector<std::string> opened;
  platform::SetUrlOpenerForTesting([&](const std::string& address) {
    opened.push_back(address);
    return true;
  });
  platform::SetExternalProgramsAllowed(false);
  testing::internal::CaptureStderr();
  // The accepted address comes back normalised, with scheme and host in lower case.
  bool good = platform::OpenUrl("HTTPS://Example.org/a\"b");
  bool bad = platform::OpenUrl("file:///etc/passwd");
  std::string printed = testing::internal::GetCapturedStderr();
  platform::SetExternalProgramsAllowed(true);
  EXPECT_TRUE(good);
  EXPECT_FALSE(bad);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(printed, "nvx: not opening https://example.org/a%22b (no outside programs in a headless run)\n");

  EXPECT_TRUE(platform::OpenUrl("https://example.org/"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});
  // The opener captures a local by reference, so it is replaced before the vector goes away.
  platform::SetUrlOpenerForTesting({});
}

}  // namespace
