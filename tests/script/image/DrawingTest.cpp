// The drawing rule's branches, the draw modes and the effect copy, checked on pixels.
#include <gtest/gtest.h>

#include "ImageTestUtil.h"
#include "script/image/ObjectDrawing.h"

using namespace imgtest;

TEST(DrawRuleTest, ScaleOpacityAndAlphaChooseTheOperation) {
  struct Case {
    int scale, opacity;
    bool hasAlpha;
    int topLeftAlpha;
    bool scrolling;
    DrawRule rule;
  };
  const Case cases[] = {
      {0, 255, true, 255, false, DrawRule::kNothing},       {-5, 255, true, 255, true, DrawRule::kNothing},
      {100, 255, true, 0, true, DrawRule::kScroll},         {100, 100, true, 0, true, DrawRule::kScroll},
      {100, 255, true, 0, false, DrawRule::kBlit},          {100, 255, false, 255, false, DrawRule::kBlit},
      {100, 254, true, 1, false, DrawRule::kCrossFade},     {100, 0, true, 255, false, DrawRule::kCrossFade},
      {100, 128, true, 0, false, DrawRule::kOpacityScaled}, {150, 255, true, 0, false, DrawRule::kScaleAlpha},
      {50, 255, false, 255, true, DrawRule::kStretch},      {50, 128, false, 255, false, DrawRule::kOpacityScaled},
      {200, 10, true, 255, true, DrawRule::kOpacityScaled},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseDrawRule(c.scale, c.opacity, c.hasAlpha, c.topLeftAlpha, c.scrolling), c.rule)
        << c.scale << " " << c.opacity << " " << c.hasAlpha << " " << c.topLeftAlpha << " " << c.scrolling;
}

class DrawPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeSurface(target, 64, 64, {0, 0, 255, 255});
    // Opaque red with a transparent hole at (8, 8), or the reverse.
    MakeSurface(picture, 16, 16, {255, 0, 0, 255});
    picture.GetAlphaPlane().Row(8)[8] = 0;
    MakeSurface(sprite, 16, 16, {255, 0, 0, 0});
    sprite.GetAlphaPlane().Row(8)[8] = 255;
  }
  CDirectDrawSurface target, picture, sprite;
};

TEST_F(DrawPictureTest, FullSizeBlitsByAlpha) {
  EXPECT_TRUE(DrawPicture(target, picture, 10, 10, 100, 255, nullptr));
  EXPECT_EQ(PixelAt(target, 10, 10), Rgb(255, 0, 0));
  // The hole shows the target (the SIMD blend of a mixed group may take one step off it).
  EXPECT_EQ(PixelAt(target, 18, 18) & 0xFFFF00u, 0u);
  EXPECT_GE(PixelAt(target, 18, 18) & 0xFFu, 254u);
  // Without an alpha channel the whole rectangle is copied.
  picture.SetHasAlpha(0);
  EXPECT_TRUE(DrawPicture(target, picture, 30, 30, 100, 255, nullptr));
  EXPECT_EQ(PixelAt(target, 38, 38), Rgb(255, 0, 0));
}

TEST_F(DrawPictureTest, FadingOpaquePictureIsMixedWithTheFrameWhateverItsAlpha) {
  DrawPicture(target, picture, 0, 0, 100, 128, nullptr);
  uint32_t mixed = PixelAt(target, 1, 1);
  EXPECT_NE(mixed, Rgb(255, 0, 0));
  EXPECT_NE(mixed, Rgb(0, 0, 255));
  EXPECT_EQ(PixelAt(target, 8, 8), mixed) << "a cross-fade ignores the picture's alpha";
  EXPECT_EQ(PixelAt(target, 20, 20), Rgb(0, 0, 255));
  // Opacity 0 draws nothing.
  MakeSurface(target, 64, 64, {0, 0, 255, 255});
  DrawPicture(target, picture, 0, 0, 100, 0, nullptr);
  EXPECT_EQ(PixelAt(target, 1, 1), Rgb(0, 0, 255));
}

TEST_F(DrawPictureTest, FadingSpriteIsBlendedByItsAlpha) {
  DrawPicture(target, sprite, 0, 0, 100, 128, nullptr);
  EXPECT_EQ(PixelAt(target, 1, 1), Rgb(0, 0, 255)) << "transparent pixels stay";
  uint32_t mixed = PixelAt(target, 8, 8);
  EXPECT_NE(mixed, Rgb(255, 0, 0));
  EXPECT_NE(mixed, Rgb(0, 0, 255));
}

TEST_F(DrawPictureTest, ScaledDrawing) {
  // Scale 0 draws nothing.
  EXPECT_FALSE(DrawPicture(target, picture, 0, 0, 0, 255, nullptr));
  EXPECT_EQ(PixelAt(target, 1, 1), Rgb(0, 0, 255));
  // Twice the size with alpha: bilinear, the whole screen marked as changed.
  target.ClearDirtyRect();
  DrawPicture(target, picture, 0, 0, 200, 255, nullptr);
  EXPECT_EQ(PixelAt(target, 4, 4), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(target, 30, 4), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(target, 33, 4), Rgb(0, 0, 255));
  EXPECT_EQ(target.GetDirtyRect(), (pixel::SurfaceRect{0, 0, 64, 64}));
  // Half the size without alpha: a stretched copy of 8 x 8.
  MakeSurface(target, 64, 64, {0, 0, 255, 255});
  picture.SetHasAlpha(0);
  DrawPicture(target, picture, 0, 0, 50, 255, nullptr);
  EXPECT_EQ(PixelAt(target, 7, 7), Rgb(255, 0, 0));
  EXPECT_EQ(PixelAt(target, 8, 8), Rgb(0, 0, 255));
  // Scaled and fading: only the scaled area is touched.
  MakeSurface(target, 64, 64, {0, 0, 255, 255});
  DrawPicture(target, sprite, 0, 0, 200, 200, nullptr);
  EXPECT_EQ(PixelAt(target, 40, 40), Rgb(0, 0, 255));
  EXPECT_NE(PixelAt(target, 17, 17), Rgb(0, 0, 255));
}

TEST_F(DrawPictureTest, ScrollingWrapsTheCopies) {
  ScrollState scroll;
  scroll.on = 1;
  scroll.speedX = 4;
  scroll.speedY = -2;
  MakeSurface(picture, 16, 16, {255, 0, 0, 255});
  for (int y = 0; y < 16; ++y) picture.FillRect(0, y, 16, 1, 0, y * 16, 0);
  DrawPicture(target, picture, 0, 0, 100, 255, &scroll);
  EXPECT_DOUBLE_EQ(scroll.offsetX, 4);
  EXPECT_DOUBLE_EQ(scroll.offsetY, 14);
  // The picture's row 0 is now at y = 14 and row 2 wraps to y = 0, at every x from 0 to 16.
  for (int x : {0, 3, 4, 15}) {
    EXPECT_EQ(PixelAt(target, x, 14), Rgb(0, 0, 0)) << x;
    EXPECT_EQ(PixelAt(target, x, 0), Rgb(0, 2 * 16, 0)) << x;
  }
  EXPECT_EQ(PixelAt(target, 20, 20), Rgb(0, 0, 255)) << "nothing beyond the picture and its offset";
  for (int i = 0; i < 4; ++i) scroll.Step(16, 16);
  EXPECT_DOUBLE_EQ(scroll.offsetX, 4);
  EXPECT_DOUBLE_EQ(scroll.offsetY, 6);
}

TEST(DrawObjectTest, VisibilityFadeDrawModesAndTheBlackUnderneath) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(3);
  CDirectDrawSurface frame;
  MakeSurface(frame, 1024, 768, {9, 9, 9, 255});
  ImageObject& object = *images.Object(1);
  MakeSurface(object.surface->Picture(), 10, 10, {0, 255, 0, 255});
  object.x = 100;
  object.y = 50;
  object.shakeX = 3;

  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 104, 51), 0u) << "invisible: not drawn, black underneath";
  object.visible = 1;
  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 103, 50), Rgb(0, 255, 0));
  EXPECT_EQ(PixelAt(frame, 102, 50), 0u);
  // A fade shows an object that is already hidden for the logic.
  RunTag(images, u8"<ImageFade 1, 10, OFF>");
  images.AdvanceAnimations();
  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 104, 51), Rgb(0, 255, 0)) << "alpha 255 at the first fade frame";
  images.AdvanceAnimations();
  images.Compose(frame);
  uint32_t fading = PixelAt(frame, 104, 51);
  EXPECT_NE(fading, Rgb(0, 255, 0));
  EXPECT_NE(fading, 0u);
  // ImageRate 0 hides without changing visible.
  object.fade.active = 0;
  object.visible = 1;
  RunTag(images, u8"<ImageRate 1, 0>");
  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 104, 51), 0u);
  EXPECT_EQ(object.visible, 1);

  // A rotating picture turns its picture about the pivot each drawn frame.
  RunTag(images, u8"<ImageRate 1, 100>");
  RunTag(images, u8"<ImageMoveRotate 1, 右, 9000, 0, 0, 0>");
  MakeSurface(object.surface->Picture(), 20, 4, {0, 255, 0, 255});
  images.Compose(frame);
  EXPECT_DOUBLE_EQ(object.rotation.angle, 90);
  EXPECT_EQ(PixelAt(frame, 103 + 10, 50), 0u) << "the bar no longer lies along x";
  // Turned a quarter about its top-left corner it stands along y, just left of the pivot.
  EXPECT_EQ(PixelAt(frame, 103, 60), Rgb(0, 255, 0));
  EXPECT_EQ(PixelAt(frame, 100, 60), Rgb(0, 255, 0));
  EXPECT_EQ(PixelAt(frame, 104, 60), 0u);
}

TEST(EffectCopyTest, ColourSwitchesAndParts) {
  DataFolder data;
  data.WriteFile("part.bmp", SolidBmp(2, 2, {0, 0, 255, 255}));
  TestHost host;
  CImageObjects images(&host);
  images.Create(2);
  ImageObject& object = *images.Object(1);
  MakeSurface(object.surface->Picture(), 8, 8, {200, 100, 0, 255});
  CDirectDrawSurface& effect = object.surface->Effect();

  RunTag(images, u8"<ImageMono 1, ON>");
  EXPECT_EQ(object.effectsOn, 1);
  EXPECT_EQ(PixelAt(effect, 0, 0), Rgb(100, 100, 100));
  RunTag(images, u8"<ImageMono 1, OFF>");
  EXPECT_EQ(object.effectsOn, 0);

  RunTag(images, u8"<ImageNegaposi 1, ON>");
  EXPECT_EQ(PixelAt(effect, 0, 0), Rgb(55, 155, 255));
  RunTag(images, u8"<ImageNegaposi 1, OFF>");

  // Halfway toward red with the blend tables: R[d][128] + P[255][128] per byte.
  RunTag(images, u8"<ImageRGBA 1, 255, 0, 0, 128>");
  EXPECT_EQ(object.effectsOn, 1);
  EXPECT_EQ(PixelAt(effect, 3, 3), Rgb(228, 50, 0));
  EXPECT_EQ(PixelAt(object.surface->Picture(), 3, 3), Rgb(200, 100, 0)) << "the picture itself is kept";
  RunTag(images, u8"<ImageRGBA 1, -, -, -, 0>");
  EXPECT_EQ(object.display.red, 255);
  EXPECT_EQ(object.display.level, 0);
  RunTag(images, u8"<ImageRGBA 1, OFF>");
  EXPECT_EQ(object.effectsOn, 0);
  EXPECT_EQ(object.display.red, 0);

  // Reverse alone makes a copy with the same pixels.
  RunTag(images, u8"<ImageReverse 1, ON>");
  EXPECT_EQ(object.effectsOn, 1);
  EXPECT_EQ(PixelAt(effect, 0, 0), Rgb(200, 100, 0));
  RunTag(images, u8"<ImageReverse 1, OFF>");

  RunTag(images, u8"<ImageParts 1, part.bmp, 3, 4>");
  EXPECT_EQ(object.effectsOn, 1);
  EXPECT_EQ(PixelAt(effect, 3, 4), Rgb(0, 0, 255));
  EXPECT_EQ(PixelAt(effect, 4, 5), Rgb(0, 0, 255));
  EXPECT_EQ(PixelAt(effect, 2, 4), Rgb(200, 100, 0));
  // The effect copy is what is drawn.
  object.visible = 1;
  CDirectDrawSurface frame;
  MakeSurface(frame, 1024, 768, {0, 0, 0, 255});
  images.Compose(frame);
  EXPECT_EQ(PixelAt(frame, 3, 4), Rgb(0, 0, 255));
  RunTag(images, u8"<ImagePartsDel 1>");
  EXPECT_EQ(object.effectsOn, 0);
  EXPECT_EQ(object.display.partsFile[0], 0);

  // A picture without alpha gets an opaque copy.
  object.surface->Picture().SetHasAlpha(0);
  object.surface->Picture().GetAlphaPlane().Fill(0);
  RunTag(images, u8"<ImageMono 1, ON>");
  EXPECT_EQ(effect.GetAlphaPlane().Row(5)[5], 255);
}

TEST(ComposeTest, NothingOfThePreviousFrameShowsThrough) {
  TestHost host;
  CImageObjects images(&host);
  images.Create(2);
  ImageObject& bg = *images.Object(0);
  MakeSurface(bg.surface->Picture(), 1024, 768, {10, 20, 30, 255});
  bg.visible = 1;
  CDirectDrawSurface frame;
  struct Case {
    int x, hole;
    uint32_t atHole, atEdge;
  };
  const Case cases[] = {
      {0, 0, Rgb(10, 20, 30), Rgb(10, 20, 30)},  // opaque and covering: drawn over the old frame
      {0, 1, 0, Rgb(10, 20, 30)},                // a transparent pixel shows black, not the old frame
      {1, 0, Rgb(10, 20, 30), 0},                // a column left uncovered is black
  };
  for (const Case& c : cases) {
    MakeSurface(frame, 1024, 768, {255, 255, 255, 255});
    bg.x = c.x;
    bg.surface->Picture().GetAlphaPlane().Row(100)[100] = c.hole ? 0 : 255;
    images.Compose(frame);
    EXPECT_EQ(PixelAt(frame, 100 + c.x, 100), c.atHole) << c.x << c.hole;
    EXPECT_EQ(PixelAt(frame, 0, 0), c.atEdge) << c.x << c.hole;
  }
}
