// Tweens, shakes, rotation and the letterbox, frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ImageTestUtil.h"
#include "script/image/Rotation.h"
#include "script/image/Shake.h"
#include "script/image/Tween.h"

using namespace imgtest;

namespace {

// Drives script animations one frame at a time and checks each value they pass through. Some tests
// step a Tween or Shake directly; others send script tags through RunTag to CImageObjects, then
// call AdvanceAnimations and read the object's fields, while TestHost records the waits the tags
// request and can switch on skipping. An animation of N frames takes N + 1 steps, the last landing
// on its end value and clearing active. Values collects that sequence for a tween's x, stepping at
// least once so that a tween without frames still yields its target, and stopping at 1000 values
// if the tween never ends.
std::vector<int> Values(Tween tween) {
  std::vector<int> values;
  int32_t x = 0, y = 0;
  do {
    tween.Step(x, y);
    values.push_back(x);
  } while (tween.active && values.size() < 1000);
  return values;
}

}  // namespace

TEST(TweenTest, EasingsGiveOneValueMoreThanFrames) {
  struct Case {
    int start, target, frames, ease;
    std::vector<int> values;
  };
  // With 10 units in 4 frames, step 1 gives 10*1/4 = 2 when linear, 10*1/16 = 0 when accelerating
  // and 10*7/16 = 4 when decelerating, each truncated.
  const Case cases[] = {
      {0, 10, 4, kEaseLinear, {0, 2, 5, 7, 10}},
      {0, 10, 4, kEaseAccelerate, {0, 0, 2, 5, 10}},
      {0, 10, 4, kEaseDecelerate, {0, 4, 7, 9, 10}},
      // Truncation goes toward zero for falling values too.
      {0, -10, 4, kEaseLinear, {0, -2, -5, -7, -10}},
      {0, -10, 4, kEaseAccelerate, {0, 0, -2, -5, -10}},
      {0, -10, 4, kEaseDecelerate, {0, -4, -7, -9, -10}},
      {100, 40, 3, kEaseLinear, {100, 80, 60, 40}},
      // No frames: the target at once.
      {5, 9, 0, kEaseLinear, {9}},
      {5, 9, -3, kEaseDecelerate, {9}},
      // Extreme script values do not overflow.
      {-2000000000, 2000000000, 2, kEaseLinear, {-2000000000, 0, 2000000000}},
  };
  for (const Case& c : cases) {
    Tween tween;
    // The y axis runs from 0 to 0, so only x carries the case under test.
    tween.Start(c.start, 0, c.target, 0, c.frames, c.ease, kEaseLinear);
    EXPECT_EQ(Values(tween), c.values) << c.start << "->" << c.target << " ease " << c.ease;
  }
  EXPECT_EQ(EaseFromWord("+"), kEaseAccelerate);
  EXPECT_EQ(EaseFromWord("-"), kEaseDecelerate);
  // Only an exact one-character word selects a curve; an empty or longer word falls back to
  // linear.
  EXPECT_EQ(EaseFromWord(""), kEaseLinear);
  EXPECT_EQ(EaseFromWord("++"), kEaseLinear);
}

TEST(TweenTest, ImageMoveTakes31FramesAcceleratingInXAndWaitsOneSecond) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  EXPECT_EQ(RunTag(images, u8"<ImageMove 1, 30, 100, 0, ON, +>"), 1);
  // The wait is the move's 30 frames at 30 frames a second, in milliseconds.
  EXPECT_EQ(host.waits, std::vector<uint32_t>{1000});
  EXPECT_TRUE(images.IsAnimating());

  ImageObject& object = *images.Object(1);
  std::vector<int> xs, ys;
  bool running = true;
  while (running && xs.size() < 100) {
    // The value is stored even when the call returns false, because that last call is the one that
    // puts x on the target.
    running = images.AdvanceAnimations();
    xs.push_back(object.x);
    ys.push_back(object.y);
  }
  ASSERT_EQ(xs.size(), 31u);
  // Accelerating means the square of the frame number: frame 15 of 30 gives 100 * 225 / 900 = 25,
  // a quarter of the way at half the time.
  for (int c = 0; c < 30; ++c) EXPECT_EQ(xs[size_t(c)], 100 * c * c / 900) << "frame " << c;
  EXPECT_EQ(xs[30], 100);
  EXPECT_EQ(ys, std::vector<int>(31, 0));
  EXPECT_FALSE(object.move.active);
}

TEST(TweenTest, WaitArgumentAndSkipping) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  // A wait of 0 ms sets no wait but still stops the step loop for this frame.
  EXPECT_EQ(RunTag(images, u8"<ImageMove 1, 0, 5, 5, ON>"), 1);
  EXPECT_TRUE(host.waits.empty());
  // With OFF the tag returns 0 and requests no wait, so the list checked below holds just the
  // fade's 15 frames, 500 ms.
  EXPECT_EQ(RunTag(images, u8"<ImageMove 1, 15, 5, 5, OFF>"), 0);
  EXPECT_EQ(RunTag(images, u8"<ImageFade 1, 15, ON, on>"), 1);
  EXPECT_EQ(host.waits, std::vector<uint32_t>{500});
  // A missing object stops nothing but says so.
  EXPECT_EQ(RunTag(images, u8"<ImageMove 10, 30, 1, 1, ON>"), 8);
  // Create(10) makes numbers 0 to 9, so 10 and -1 are the nearest misses on either side.
  EXPECT_EQ(RunTag(images, u8"<ImageMove -1, 30, 1, 1, ON>"), 8);

  host.skipping = true;
  host.waits.clear();
  // While skipping, a tag applies its end value inside the call, leaves nothing active and returns
  // 0 despite ON.
  EXPECT_EQ(RunTag(images, u8"<ImageMove 2, 60, 100, 200, ON>"), 0);
  EXPECT_EQ(images.Object(2)->x, 100);
  EXPECT_EQ(images.Object(2)->y, 200);
  EXPECT_FALSE(images.Object(2)->move.active);
  EXPECT_EQ(RunTag(images, u8"<ImageMoveRate 2, 60, 50, ON>"), 0);
  EXPECT_EQ(images.Object(2)->surface->m_scale, 50);
  EXPECT_EQ(RunTag(images, u8"<ImageFade 2, 60, OFF, ON>"), 0);
  // A skipped fade-out ends as a hidden object with no fade left to run.
  EXPECT_EQ(images.Object(2)->visible, 0);
  EXPECT_FALSE(images.Object(2)->fade.active);
  EXPECT_EQ(RunTag(images, u8"<ImageShake 2, 60, 5, 5, ON>"), 0);
  EXPECT_FALSE(images.Object(2)->shake.active);
  EXPECT_TRUE(host.waits.empty());
}

TEST(TweenTest, FadeOutHidesAtOnceAndShowsFading) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(10);
  images.Object(2)->visible = 1;
  EXPECT_EQ(RunTag(images, u8"<ImageFade 2, 15, OFF>"), 0);
  ImageObject& object = *images.Object(2);
  // The visible flag changes when the tag runs, while alpha still has its whole way to go; code
  // that reads visible sees the object as gone during the fade.
  EXPECT_EQ(object.visible, 0);
  std::vector<int> alphas;
  while (images.AdvanceAnimations() || object.fade.active) alphas.push_back(object.alpha);
  // The loop leaves without storing the step that ended the fade, so the final alpha is added here
  // as the sixteenth value.
  alphas.push_back(object.alpha);
  ASSERT_EQ(alphas.size(), 16u);
  // Each frame takes off 255 / 15 = 17, giving 255, 238, 221 and so on down to 17.
  for (int c = 0; c < 15; ++c) EXPECT_EQ(alphas[size_t(c)], 255 - 255 * c / 15);
  EXPECT_EQ(alphas.back(), 0);

  RunTag(images, u8"<ImageFade 3, 10, ON>");
  EXPECT_EQ(images.Object(3)->visible, 1);
  images.AdvanceAnimations();
  // The first step of a fade-in is frame 0, so the object is visible but still fully transparent.
  EXPECT_EQ(images.Object(3)->alpha, 0);
}

TEST(TweenTest, RateScalesWithItsEasingAndFinishJumpsToTheEnd) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(4);
  RunTag(images, u8"<ImageMoveRate 1, 4, 200, OFF, ->");
  std::vector<int> scales;
  for (int i = 0; i < 2; ++i) {
    images.AdvanceAnimations();
    scales.push_back(images.Object(1)->surface->m_scale);
  }
  // Frame 1 of 4, decelerating from 100 to 200, is 100 + 100 * 7 / 16 = 143 after truncation.
  EXPECT_EQ(scales, (std::vector<int>{100, 143}));
  RunTag(images, u8"<ImageMove 2, 30, 300, 400>");
  RunTag(images, u8"<ImageFade 3, 30, ON>");
  images.AdvanceAnimations();
  // Three kinds of animation are under way, at different points; one call must land them all,
  // leaving nothing for the next advance.
  images.FinishAnimations();
  EXPECT_EQ(images.Object(1)->surface->m_scale, 200);
  EXPECT_EQ(images.Object(2)->x, 300);
  EXPECT_EQ(images.Object(2)->y, 400);
  EXPECT_EQ(images.Object(3)->alpha, 255);
  EXPECT_FALSE(images.AdvanceAnimations());
}

TEST(ShakeTest, RandomShakeRestsOnEvenFramesAndStaysInsideItsAmplitude) {
  CRandom random(7);
  Shake shake;
  // The arguments are 40 frames, amplitude 5 in x and none in y.
  shake.StartRandom(40, 5, 0);
  int32_t x = 0, y = 0;
  for (int c = 0; c < 40; ++c) {
    shake.Step(x, y, random);
    // Even frames return to rest and odd ones are displaced by at least 1, so every second frame
    // visibly jumps. The checks hold for the range, not for particular random numbers.
    if (c % 2 == 0) {
      EXPECT_EQ(x, 0) << c;
    } else {
      EXPECT_GE(std::abs(x), 1) << c;
      EXPECT_LE(std::abs(x), 5) << c;
    }
    EXPECT_EQ(y, 0) << "an axis without amplitude stays still";
  }
  // After 40 steps the shake is still active; the 41st brings the offset back to 0 and ends it.
  EXPECT_TRUE(shake.active);
  shake.Step(x, y, random);
  EXPECT_EQ(x, 0);
  EXPECT_FALSE(shake.active);
}

TEST(ShakeTest, WaveShakeFollowsTheSine) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(5);
  // The speeds 5 and 10 are tenths of a radian per frame, hence the factors 0.5 and 1.0 below; 3
  // frames make a wait of 100 ms.
  EXPECT_EQ(RunTag(images, u8"<ImageShake2 4, 3, 6, 10, 5, 10, ON>"), 1);
  EXPECT_EQ(host.waits, std::vector<uint32_t>{100});
  ImageObject& object = *images.Object(4);
  std::vector<std::pair<int, int>> offsets;
  for (int i = 0; i < 4; ++i) {
    images.AdvanceAnimations();
    offsets.push_back({object.shakeX, object.shakeY});
  }
  for (int c = 0; c < 3; ++c) {
    // At c = 1 the offsets are sin(0.5) * 6 = 2.88 and sin(1) * 10 = 8.41, truncated to 2 and 8.
    EXPECT_EQ(offsets[size_t(c)].first, int(std::trunc(std::sin(c * 0.5) * 6)));
    EXPECT_EQ(offsets[size_t(c)].second, int(std::trunc(std::sin(c * 1.0) * 10)));
  }
  EXPECT_EQ(offsets[3], std::make_pair(0, 0));
  EXPECT_FALSE(object.shake.active);
}

TEST(RotationTest, ModesTurnAndWrap) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(3);
  ImageObject& object = *images.Object(1);
  // Speed is in hundredths of a degree, so 1000 turns by 10 degrees a step, here downward from the
  // start angle 15.
  RunTag(images, u8"<ImageMoveRotate 1, 左, 1000, 15, -1024, -1024>");
  EXPECT_EQ(object.drawMode, kDrawRotating);
  EXPECT_TRUE(images.IsAnimating());
  EXPECT_DOUBLE_EQ(object.rotation.angle, 15);
  std::vector<double> angles;
  for (int i = 0; i < 3; ++i) {
    object.rotation.Step();
    angles.push_back(object.rotation.angle);
  }
  // 5 - 10 = -5 wraps to 355, keeping the angle within one turn.
  EXPECT_EQ(angles, (std::vector<double>{5, 355, 345}));
  // A full turn is divided into 1024 parts: 345 degrees is part 981.
  EXPECT_EQ(object.rotation.AngleIndex(), int(345 * 1024.0 / 360));

  RunTag(images, u8"<ImageMoveRotate 1, 右, 9000, 0, 0, 0, 角度維持>");
  EXPECT_DOUBLE_EQ(object.rotation.angle, 345) << "keeps its angle";
  object.rotation.Step();
  // 345 + 90 = 435, which wraps to 75.
  EXPECT_DOUBLE_EQ(object.rotation.angle, 75);

  RunTag(images, u8"<ImageMoveRotate 1, 振り子, 300, 20, 0, 0>");
  EXPECT_DOUBLE_EQ(object.rotation.phase, 0);
  object.rotation.Step();
  // For the pendulum, speed 300 advances the phase by 3.00 radians a step and 20 is the swing in
  // degrees.
  EXPECT_DOUBLE_EQ(object.rotation.angle, std::sin(3.0) * 20);
  object.rotation.Step();  // phase 6 stays below 6.27
  // sin(6) * 20 is about -5.6, so a swing to the negative side is stored as about 354.4.
  EXPECT_NEAR(object.rotation.angle, std::sin(6.0) * 20 + 360, 1e-9);
  object.rotation.Step();  // phase 9 passes 6.27: back to 0
  EXPECT_DOUBLE_EQ(object.rotation.phase, 0);
  EXPECT_DOUBLE_EQ(object.rotation.angle, 0);

  RunTag(images, u8"<ImageMoveRotate 1, OFF, 0, 0, 0, 0>");
  EXPECT_EQ(object.drawMode, kDrawPicture);
  EXPECT_EQ(object.rotation.mode, kRotateNone);
}

TEST(LetterboxTest, BarsGrowByTenAFrameOrJump) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(1);
  images.RkoScope(true, false);
  EXPECT_TRUE(images.IsAnimating());
  int frames = 0;
  while (images.LetterboxLevel() < 255 && frames < 100) {
    images.AdvanceAnimations();
    ++frames;
  }
  // Steps of 10 reach 250 after 25 frames; the 26th is capped at 255.
  EXPECT_EQ(frames, 26);
  EXPECT_EQ(letterbox::TopHeight(images.LetterboxLevel()), 60);
  EXPECT_EQ(letterbox::BottomHeight(images.LetterboxLevel()), 152);
  EXPECT_TRUE(images.AdvanceAnimations()) << "shown bars keep the composition running";

  images.RkoScope(false, true);
  EXPECT_EQ(images.LetterboxLevel(), 0);
  EXPECT_FALSE(images.AdvanceAnimations());

  // Bound to the interpreter's state, the objects step and draw that state.
  int32_t animating = 0, target = 1, level = 250;
  // The objects work on these three variables through pointers, so the variables must outlive that
  // use.
  images.BindState(&animating, &target, &level);
  images.AdvanceAnimations();
  EXPECT_EQ(level, 255);
  images.RkoScope(false, false);
  // Without the jump, closing only sets the target and the animating flag; the level is left to
  // later frames.
  EXPECT_EQ(target, 0);
  EXPECT_EQ(animating, 1);
  level = 255;

  CDirectDrawSurface frame;
  MakeSurface(frame, 1024, 768, {255, 255, 255, 255});
  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 500, 59), 0u);
  EXPECT_EQ(PixelAt(frame, 500, 768 - 152), 0u);
  MakeSurface(frame, 1024, 768, {255, 255, 255, 255});
  // Drawing the bars alone on white shows their exact edges: rows 0 to 59 and 616 to 767 are
  // black, their neighbours untouched.
  letterbox::Draw(frame, 255);
  EXPECT_EQ(PixelAt(frame, 500, 59), 0u);
  EXPECT_EQ(PixelAt(frame, 500, 60), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(frame, 500, 768 - 152), 0u);
  EXPECT_EQ(PixelAt(frame, 500, 768 - 153), 0xFFFFFFu);
}
