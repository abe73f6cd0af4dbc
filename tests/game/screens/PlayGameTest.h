// The whole game on the headless backend, played from a data folder the test writes by an input script
// (frames as in nvx --input), with an observer of every frame: the fixture of the title's and the extras
// screens' tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "game/GameApp.h"
#include "platform/Clock.h"
#include "platform/headless/HeadlessBackend.h"

namespace screentest {

class PlayGameTest : public testing::Test {
 protected:
  struct Run {
    bool withAudio = false;                            // a headless audio device: the sound channels really play
    std::function<void(CGameApp&)> onFrame = nullptr;  // each frame before its input: what the game shows
    std::function<void(CGameApp&)> onEnd = nullptr;    // after the last frame, the game still there
  };

  void SetUp() override;
  void TearDown() override;

  // Plays the game in `dir` with the input script for at most `frames` frames; returns the frames played
  // (0 when the script does not parse, a failure of the test).
  uint64_t PlayGame(const std::string& inputScript, uint64_t frames, const Run& run);
  // A line of the game error log holds `part`.
  bool Logged(const std::string& part) const;

  platform::HeadlessBackend backend;
  platform::VirtualClock clock;
  testsupport::TempDir dir;
  std::vector<std::string> log;  // the game error log of every game played, in UTF-8
};

}  // namespace screentest
