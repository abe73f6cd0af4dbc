// A game-main task that draws: the World of the script tests with a 1024 x 768 back buffer for the image
// family and a transition runner for Update, and full-screen pictures in its data folder.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "graphics/transition/Transitions.h"
#include "script/ScriptTestUtil.h"
#include "script/image/ImageFamily.h"
#include "script/image/ImageTestUtil.h"
#include "script/transition/TransitionFamily.h"

namespace screentest {

using imgtest::PixelAt;
using imgtest::Rgb;

constexpr int kW = 1024, kH = 768;

// The test variables and "dur", a duration.
inline std::string Variables() {
  return scripttest::DefaultVariables() + scripttest::S("INT,dur,1000,0,100000\r\n");
}

class ScreenWorld : public scripttest::World {
 public:
  // The back buffer is `frameWidth` wide (wider than the screen in the wide full-screen mode).
  explicit ScreenWorld(const std::string& mainScript, int frameWidth = kW)
      : World({{"main.txt", mainScript}}, Variables()) {
    EXPECT_EQ(frame.Create(frameWidth, kH, DDSCAPS_SYSTEMMEMORY, 8888), 0);
    game.Get<CImageFamily>().SetBackBuffer(&frame);
    game.Get<CTransitionFamily>().SetRunner(&runner, &frame);
  }
  ~ScreenWorld() {
    // The runner's tasks leave the task list before it goes.
    runner.Stop();
  }

  void Picture(const std::string& name, int width, int height, imgtest::Rgba colour) {
    std::ofstream(data.path() / name, std::ios::binary) << imgtest::SolidBmp(width, height, colour);
  }
  void Picture(const std::string& name, int width, int height, const std::function<imgtest::Rgba(int, int)>& pixel) {
    std::ofstream(data.path() / name, std::ios::binary) << imgtest::MakeBmp32(width, height, pixel);
  }
  uint32_t At(int x, int y) { return PixelAt(frame, x, y); }
  // Frames until the game-main task is back in the task list (at most limit); the number run.
  int FramesUntilResumed(int limit = 200) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (game.IsRunning()) return n;
    }
    return -1;
  }

  CDirectDrawSurface frame;
  CTransitions runner{&random};
};

}  // namespace screentest
